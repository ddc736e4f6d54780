// The upgrade passes of departments, technicians, calendar, birthdays, user
// rights, capacity planning and mail.
#include "tests/repair/PassFixture.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Tests what the upgrade passes write into fields that an older table layout lacked. Two tests
// hand Check a list of cases, each with a table, the fields missing from its old layout, the old
// rows, the fields to read back, the expected rows and the start of the pass label. The last test
// builds its old layout by hand, because it needs a table that is upgraded without its pass
// running. Expected rows are cells joined by "|", where "~" is an empty field and numbers carry a
// decimal comma.
class StaffPasses : public PassTest {};

TEST_F(StaffPasses, EachRuleFillsWhatTheNewLayoutBrings)
{
    // These fields are left out of the old table so that the upgrade has to bring them. The rights
    // Goldwaage and Geburtstage are not among them: the old rows must be able to set those two,
    // since some new rights take their value from them.
    const QStringList Rights{"BelegeLoeschen", "BelegeExportImport", "ErloesKonto", "ErloesKontoBearbeiten",
                             "ErloesKontoListen", "ErloesKontoStatistik", "BelegStatistikExport", "ZahnschemaPhoto",
                             "GoldwaageAusgabe", "GoldwaageGuss", "GoldwaageFeilung", "GoldwaageStatis", "Datev",
                             "Zahnkreuz", "ZLJumbos", "Akquise", "AkquiseBearbeiten", "AkquiseStatistiken",
                             "AkquiseListen", "AkquiseExportImport", "Planarbeiten", "PlanarbeitenBearbeiten",
                             "PlanarbeitenListen", "Recall", "Wahlleistungskatalog", "PatientenVerwaltung",
                             "PatientenVerwaltungBearb", "PatientenVerwaltungListe", "Patienteninfo", "Terminverwaltung",
                             "SonstigeModule", "ExterneModule", "SMS", "Tesmira", "LeistungenOnline",
                             "GeburtstageAnzeigen"};
    // The columns of the expected DUSR.DB strings follow this order, not that of Rights, so a name
    // added or moved here means changing both strings. Benutzer comes first so that each result
    // names its row.
    const QStringList Shown{"Benutzer", "BelegeLoeschen", "Datev", "GoldwaageAusgabe", "GoldwaageGuss",
                            "GoldwaageFeilung", "GoldwaageStatis", "Zahnkreuz", "ZLJumbos", "Akquise",
                            "PlanarbeitenListen", "Recall", "Wahlleistungskatalog", "PatientenVerwaltung", "Tesmira",
                            "LeistungenOnline", "GeburtstageAnzeigen"};
    // Some expected values come from the row itself and not from a constant. In GEBURT.DB the new
    // Nummer takes the old Counter, so 17 gives "0|17". In EMAIL.DB Stapel outranks Versand: mail
    // 1 has both set and gets Konto -70 like mail 2, which has only Stapel. Mail 4 sets neither
    // flag and reads back False for both, with Konto -80 like mail 3.
    const std::vector<Case> Cases{
        {"ABTBEZ.DB", {"PraemAbtFakt"}, {{{"Nummer", 1}}}, {"PraemAbtFakt"}, {"1"},
         "Abteilungsbezeichnungs-Upgrade mit "},
        {"DTEZUS.DB",
         {"PraemUmsGesAbt0", "PraemUmsGesAbt1", "PraemUmsGesAbt2", "PraemUmsGesAbt3", "PraemUmsGesAbt4", "PraemUmsGesAbt5",
          "PraemUmsGesAbt6", "PraemUmsGesAbt7", "PraemUmsGesAbt8", "PraemUmsGesAbt9", "PraemUmsGesProd", "PraemUmsAufFakt",
          "PraemANTMonLohn", "PraemAGTMonLohn", "PraemStdGesProd"},
         {{{"Typ", 2}, {"Nummer", "T1"}}},
         {"PraemUmsGesAbt0", "PraemUmsGesAbt9", "PraemUmsGesProd", "PraemUmsAufFakt", "PraemANTMonLohn",
          "PraemAGTMonLohn", "PraemStdGesProd"},
         {"0|0|0|1|0|0|0"},
         "Technikerzusatz-Upgrade mit "},
        {"KALTERM.DB", {"NoDTVis", "AufTerm"}, {{{"DatUser", "U1"}}}, {"NoDTVis", "AufTerm"}, {"False|False"},
         "Kalender-Upgrade mit "},
        {"GEBURT.DB", {"Typ", "Nummer"}, {{{"MonatTag", "0101"}, {"Counter", 17}}}, {"Typ", "Nummer"}, {"0|17"},
         "Geburtstag-Upgrade mit "},
        // The four scale rights follow the scale right the user had.
        {"DUSR.DB",
         Rights,
         {{{"Benutzer", "U1"}, {"Goldwaage", true}, {"Geburtstage", true}},
          {{"Benutzer", "U2"}, {"Goldwaage", false}}},
         Shown,
         {"U1|False|False|True|True|True|True|False|True|True|True|False|False|True|True|True|True",
          "U2|False|False|False|False|False|False|False|True|True|True|False|False|True|True|True|~"},
         "Benutzer-Upgrade mit "},
        // With another right new, the jumbo right is filled.
        {"DUSR.DB", {"ZLJumbos", "Recall"}, {{{"Benutzer", "U1"}}}, {"ZLJumbos", "Recall"}, {"True|False"},
         "Benutzer-Upgrade mit "},
        {"KAPTEZV.DB", {"T1G", "T2G", "T3G", "T4G", "T5G", "T6G", "T7G"}, {{{"TechNummer", "T1"}}}, {"T1G", "T7G"},
         {"0,333333333333333|0,333333333333333"}, "Techniker-Kapazitätsvorgaben-Upgrade mit "},
        {"KAPPLAN.DB", {"TechnikerTyp", "NeuErstellt"}, {{{"Auftrag", "A1"}}}, {"TechnikerTyp", "NeuErstellt"}, {"2|0"},
         "Kapazitäts-Planung-Upgrade mit "},
        {"KAPTERMS.DB", {"ZeitRunter"}, {{{"Bezeichnung", "S1"}}}, {"ZeitRunter"}, {"False"},
         "Kapazitäts-Schemata-Upgrade mit "},
        {"KAPWEG.DB", {"Startzeit"}, {{{"Techniker", "T1"}}, {{"Techniker", "T2"}}}, {"Startzeit"},
         {"08:00:00", "08:00:00"}, "Kapazitäts-Ausfallzeiten-Upgrade mit "},
        {"KAPWEGE.DB", {"Startzeit", "TechnikerTyp"}, {{{"Techniker", "T1"}}}, {"Startzeit", "TechnikerTyp"},
         {"08:00:00|2"}, "Kapazitäts-Planzeiten-Upgrade mit "},
        {"KDNWEGE.DB", {"KundeTyp"}, {{{"Kunde", "K1"}}}, {"KundeTyp"}, {"1"}, "Kapazitäts-Planzeiten-Upgrade mit "},
        // Stacked mail waits in the outbox, also where an older log marked
        // it sent; sent mail goes to the sent folder, everything else to the
        // inbox.
        {"EMAIL.DB",
         {"Konto"},
         {{{"Benutzer", "S"}, {"SitzungNr", 1}, {"MailNr", 1}, {"Versand", true}, {"Stapel", true}},
          {{"Benutzer", "S"}, {"SitzungNr", 1}, {"MailNr", 2}, {"Versand", false}, {"Stapel", true}},
          {{"Benutzer", "S"}, {"SitzungNr", 1}, {"MailNr", 3}, {"Versand", false}, {"Stapel", false}},
          {{"Benutzer", "S"}, {"SitzungNr", 1}, {"MailNr", 4}}},
         {"Versand", "Stapel", "Konto"},
         {"True|True|-70", "False|True|-70", "False|False|-80", "False|False|-80"},
         "E-Mail-Upgrade mit "},
    };
    Check(Cases);
}

// All 36 rights against their rules, one row per right: the table above
// shows only some of them, so a wrong rule for any other went unseen.
TEST_F(StaffPasses, EveryOneOfTheUserRightsGetsTheValueOfItsRule)
{
    // No and Yes are fixed starting values; AsScale copies the old right Goldwaage and AsBirthdays
    // copies Geburtstage.
    enum TRule { No, Yes, AsScale, AsBirthdays };
    const std::pair<const char*, TRule> Rules[] = {
        {"BelegeLoeschen", No},          {"BelegeExportImport", No},      {"ErloesKonto", No},
        {"ErloesKontoBearbeiten", No},   {"ErloesKontoListen", No},       {"ErloesKontoStatistik", No},
        {"BelegStatistikExport", No},    {"ZahnschemaPhoto", No},         {"Datev", No},
        {"GoldwaageAusgabe", AsScale},   {"GoldwaageGuss", AsScale},      {"GoldwaageFeilung", AsScale},
        {"GoldwaageStatis", AsScale},    {"Zahnkreuz", No},               {"ZLJumbos", Yes},
        {"Akquise", Yes},                {"AkquiseBearbeiten", Yes},      {"AkquiseStatistiken", Yes},
        {"AkquiseListen", Yes},          {"AkquiseExportImport", Yes},    {"Planarbeiten", Yes},
        {"PlanarbeitenBearbeiten", Yes}, {"PlanarbeitenListen", Yes},     {"Recall", No},
        {"Wahlleistungskatalog", No},    {"PatientenVerwaltung", Yes},    {"PatientenVerwaltungBearb", Yes},
        {"PatientenVerwaltungListe", Yes}, {"Patienteninfo", Yes},        {"Terminverwaltung", Yes},
        {"SonstigeModule", Yes},         {"ExterneModule", Yes},          {"SMS", Yes},
        {"Tesmira", Yes},                {"LeistungenOnline", Yes},       {"GeburtstageAnzeigen", AsBirthdays},
    };
    // The missing fields, the columns read back and both expected rows are all built from Rules,
    // so an entry lost from it would drop out of the test without any mismatch. The count catches
    // that.
    ASSERT_EQ(std::size(Rules), 36u);
    // U1 had the scale and the birthday rights, U2 had the scale right off
    // and no birthday right at all.
    QStringList Rights, Shown{QStringLiteral("Benutzer")};
    QString U1 = QStringLiteral("U1"), U2 = QStringLiteral("U2");
    // One pass extends the names and both expected rows together, so column n means the same right
    // in all of them and the entries of Rules may stand in any order.
    for (const auto& [Name, Rule] : Rules) {
        Rights << QString::fromLatin1(Name);
        Shown << QString::fromLatin1(Name);
        // U1 has both source rights set, so the two copying rules give True just as Yes does.
        U1 += Rule == No ? QStringLiteral("|False") : QStringLiteral("|True");
        // U2 tells apart what U1 cannot. Across U1 and U2, No gives False and False, Yes gives
        // True and True, AsScale gives True and False, and AsBirthdays gives True and empty,
        // because U2 never set Geburtstage. No two rules share a pair, so a right filled by the
        // wrong one fails in at least one row.
        U2 += Rule == Yes ? QStringLiteral("|True") : Rule == AsBirthdays ? QStringLiteral("|~") : QStringLiteral("|False");
    }
    Check({{"DUSR.DB", Rights,
            {{{"Benutzer", "U1"}, {"Goldwaage", true}, {"Geburtstage", true}},
             {{"Benutzer", "U2"}, {"Goldwaage", false}}},
            Shown, {U1, U2}, "Benutzer-Upgrade mit "}});
}

// The jumbo right has a rule but runs no pass when it alone is new.
TEST_F(StaffPasses, TheJumboRightAloneRunsNoPass)
{
    TFieldDefs Target;
    TIndexDefs Indexes;
    Schema(QStringLiteral("DUSR.DB"), Target, Indexes);
    // The old layout had another field where the new one ends, so only the
    // jumbo right is missing by name.
    TFieldDefs Old;
    // Every other field keeps its name, type and size, so the jumbo right is the only difference
    // up to this point.
    for (const TFieldDef& F : Target)
        if (F.Name != QLatin1String("ZLJumbos"))
            Old.Add(F.Name, F.DataType, F.Size);
    // With one field dropped and one added, the old layout has as many fields as the new one.
    Old.Add(QStringLiteral("AltesRecht"), ftBoolean);
    // The list of missing fields is empty because Old already lacks ZLJumbos.
    MakeOld(QStringLiteral("DUSR.DB"), {}, {{{"Benutzer", "U1"}}}, &Old);
    UpgradeToSchema(QStringLiteral("DUSR.DB"));
    // New fields are those whose name the old table lacks; AltesRecht, which only the old table
    // has, does not count.
    EXPECT_EQ(Up->NewFields, QStringList{"ZLJumbos"});
    // Empty, not True: the same right is filled in the case above where Recall is new as well.
    // Recall exists in this old layout but was never set, and it stays empty too.
    EXPECT_EQ(Values(QStringLiteral("DUSR.DB"), {"ZLJumbos", "Recall"}), QStringList{"~|~"});
    // A pass that runs leaves its "Benutzer-Upgrade mit" label here, so an empty list shows that
    // none started, not merely that no value changed.
    EXPECT_TRUE(Labels.isEmpty()) << Labels.join(QLatin1Char('/')).toStdString();
}

}  // namespace
