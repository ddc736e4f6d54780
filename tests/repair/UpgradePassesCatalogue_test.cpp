// The upgrade passes of the planning catalogue, the chart, the bookings with
// their plans and the patients.
#include "tests/repair/PassFixture.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Runs the upgrade passes of the catalogue, chart, booking and patient tables on old rows and
// compares what the new fields hold afterwards. One list of cases goes through Check; separate
// tests cover where a symbol's priority comes from, which groups get the defect mark, and the pass
// inside a laboratory's own folder. Rules that look things up read GZSBEFUND.DB and GZSSYMBOLE.DB,
// so these are filled before the upgrade starts. The laboratory test opens a second database on
// the same session and drives its own TDataUpgrade.
class CataloguePasses : public PassTest {};

// Names the 32 copy-tooth fields, quadrant digit first and tooth digit second: KpZahn11 to
// KpZahn18, then 21 to 28, 31 to 38 and 41 to 48. Numbers such as 19 or 20 do not occur.
QStringList KpZahn()
{
    QStringList Names;
    for (int Q = 1; Q <= 4; ++Q)
        for (int T = 1; T <= 8; ++T)
            Names << QStringLiteral("KpZahn") + QString::number(Q * 10 + T);
    return Names;
}

TEST_F(CataloguePasses, EachRuleFillsWhatTheNewLayoutBrings)
{
    // Serves twice in the GZSJUMSYM.DB case: as the fields the old layout lacks and as the fields
    // read back. Its order is therefore also the order of the expected values, and a change here
    // shifts them. DefektSymbol is read in addition, since the old layout already has it and the
    // pass still fills it.
    const QStringList JumSymNew{"PlanungExport", "DrawAs",   "DrawLegende", "LinkSymbol", "LinkDraufsicht",
                                "Primaerteil",   "Prio",     "Defekt",      "ExportFlag"};
    // Several tables appear twice with different fields missing, because what is new decides what
    // a rule may touch. In GZSPLANUNG.DB a PlanungNr of 0 that the old row already had stays 0,
    // while a PlanungNr that is new starts at 1. The same goes for the copy teeth of GZSJUMBO.DB:
    // new ones follow the valid teeth, existing ones stay as they are.
    const std::vector<Case> Cases{
        // The first row of each default name becomes the default.
        {"GZSKOTR.DB",
         {"Vorgabe"},
         {{{"Counter", 1}, {"Kostentraeger", "Kasse BEL II"}},
          {{"Counter", 2}, {"Kostentraeger", "Kasse BEL II"}},
          {{"Counter", 3}, {"Kostentraeger", "Privat BEB 97"}},
          {{"Counter", 4}, {"Kostentraeger", "GOZ"}},
          {{"Counter", 5}, {"Kostentraeger", "Privat BEB 97"}}},
         {"Vorgabe"},
         {"True", "False", "True", "False", "False"},
         "GZS-Kostenträger-Upgrade mit "},
        {"ZAGZSKOTR.DB",
         {"Vorgabe"},
         {{{"Counter", 1}, {"Kostentraeger", "BEMA"}},
          {{"Counter", 2}, {"Kostentraeger", "GOZ"}},
          {{"Counter", 3}, {"Kostentraeger", "GOZ"}},
          {{"Counter", 4}, {"Kostentraeger", "Kasse BEL II"}}},
         {"Vorgabe"},
         {"True", "True", "False", "False"},
         "GZS-Praxis-Kostenträger-Upgrade mit "},
        {"GZSJUMZEIL.DB", {"NotFlag", "Teleskop", "MaxMengeAuf"}, {{{"Counter", 1}}}, {"NotFlag", "Teleskop", "MaxMengeAuf"},
         {"0|0|0"}, "GZS-Jumbozeilen-Upgrade mit "},
        {"ZAGZSJUMZEIL.DB", {"NotFlag", "Teleskop", "MaxMengeAuf"}, {{{"Counter", 1}}},
         {"NotFlag", "Teleskop", "MaxMengeAuf"}, {"0|0|0"}, "Za-GZS-Jumbozeilen-Upgrade mit "},
        // The teeth to copy to start as the teeth the jumbo is valid for.
        {"GZSJUMBO.DB",
         QStringList{"TeleskopFlag"} + KpZahn(),
         {{{"Counter", 1}, {"Zahn11", true}, {"Zahn12", false}, {"Zahn48", true}}},
         {"TeleskopFlag", "KpZahn11", "KpZahn12", "KpZahn21", "KpZahn48"},
         {"0|True|False|~|True"},
         "GZS-Jumbo-Upgrade mit "},
        // A jumbo whose copy teeth are set keeps all of them, nulls included.
        {"GZSJUMBO.DB",
         {"TeleskopFlag"},
         {{{"Counter", 1}, {"Zahn11", true}, {"Zahn12", true}, {"KpZahn11", false}}},
         {"TeleskopFlag", "KpZahn11", "KpZahn12"},
         {"0|False|~"},
         "GZS-Jumbo-Upgrade mit "},
        {"GZSTRANSLATE.DB", {"ValidFor"}, {{{"Planung", "K"}}}, {"ValidFor"}, {"0"}, "GZS-Translate-Upgrade mit "},
        {"GZSOCZ.DB", {"ValidFor", "ValidPlan"}, {{{"OCREF", 1}}}, {"ValidFor", "ValidPlan"}, {"0|0"},
         "GZS-VezIruduZeilen-Upgrade mit "},
        {"GZSPLANUNG.DB",
         {"Punktwert", "Teleskop", "TeleskopPrivat"},
         {{{"Buchung", 1}, {"PlanungNr", 0}, {"Zahn", 11}, {"Planung", 1}, {"Jumbo", 1}}},
         {"Counter", "PlanungNr", "Punktwert", "Teleskop", "TeleskopPrivat"},
         {"1|0|0|0|0"},
         "GZS-Planungs-Upgrade mit "},
        // Plan rows are copied by name, their counters kept.
        {"GZSPLANUNG.DB", {"PlanungNr"},
         {{{"Buchung", 1}, {"Zahn", 11}, {"Planung", 1}, {"Jumbo", 1}, {"Counter", 5}},
          {{"Buchung", 1}, {"Zahn", 12}, {"Planung", 1}, {"Jumbo", 1}, {"Counter", 9}}},
         {"Counter", "PlanungNr"}, {"5|1", "9|1"}, "GZS-Planungs-Upgrade mit "},
        {"GZSPLANWAHL.DB", {"PlanungNr"}, {{{"Buchung", 1}, {"Jumbo", 1}, {"Zahn", 11}}}, {"PlanungNr"}, {"1"},
         "GZS-Planungswahl-Upgrade mit "},
        {"ZAGZSPLANWAHL.DB", {"PlanungNr"}, {{{"Buchung", 1}, {"Jumbo", 1}, {"Zahn", 11}}}, {"PlanungNr"}, {"1"},
         "Za-GZS-Planungswahl-Upgrade mit "},
        {"GZSMATERIAL.DB", {"PlanungNr", "Manuell"}, {{{"BuchungsNr", 1}, {"Nummer", "M"}}}, {"PlanungNr", "Manuell"},
         {"1|0"}, "GZS-Material-Upgrade mit "},
        {"GZSGRUPPE.DB", {"ImportWahlJeZahn"}, {{{"Counter", 1}}}, {"ImportWahlJeZahn"}, {"0"}, "GzsGruppe-Upgrade mit "},
        {"GZSBEFUND.DB", {"HKPSymbol"}, {{{"Counter", 1}, {"Symbol", "X1"}}, {{"Counter", 2}}}, {"HKPSymbol"},
         {"X1", "~"}, "GzsBefund-Upgrade mit "},
        // Export code from the charged finding of the same symbol, drawing
        // kind by symbol, links to itself, priority of its top view.
        {"GZSJUMSYM.DB",
         JumSymNew,
         {{{"Counter", -3}, {"Gruppe", 0}, {"Planung", "Z"}},
          {{"Counter", 77}, {"Gruppe", 12}, {"Planung", "K"}},
          {{"Counter", 78}, {"Gruppe", 5}, {"Planung", "Q"}}},
         QStringList{"Counter"} + JumSymNew + QStringList{"DefektSymbol"},
         {"-3|~|1|True|-3|-3|False|1|0|False|1", "77|KX|1|True|77|77|False|5|0|False|1",
          "78|~|0|True|78|78|False|1|0|False|~"},
         "GZS-JumSym-Upgrade mit ",
         [this] {
             // Symbol 77 has Planung "K", which matches the charged finding and yields the export
             // code "KX". Symbol 78 matches "Q", but that finding is not charged, so its code
             // stays null.
             Fill(QStringLiteral("GZSBEFUND.DB"), {{{"Counter", 1}, {"Berechnet", true}, {"Symbol", "K"}, {"Planung", "KX"}},
                                                    {{"Counter", 2}, {"Berechnet", false}, {"Symbol", "Q"}, {"Planung", "QX"}}});
             // Only symbol 77 has a picture and takes its priority 5. The other two symbols have
             // none and get 1.
             Fill(QStringLiteral("GZSSYMBOLE.DB"), {{{"JumSym", 77}, {"Zahn", 11}, {"Prio", 5}}});
         }},
        {"GZSKREUZ.DB", {"PlanungNr"}, {{{"Buchung", 1}}}, {"PlanungNr"}, {"1"}, "GzsKreuz-Upgrade mit "},
        // Only a booking with both chart pictures has graphics; the
        // pictures of a booking that is no typical work are gone already.
        {"BUCHUNG.DB",
         {"GrafikVorhanden", "PlanungNr", "LaborTyp", "LaborNr", "PlanungRV", "Interims", "Intermediat", "Unfall",
          "Unbrauchbar", "Versorgungsleiden", "Alter", "NEM", "Direktauszahlung", "FremdNr"},
         {{{"Buchungs-Nr", 1}, {"TypischeArbeit", 1}, {"Zahnschema", QByteArray("abc")},
           {"ZahnschemaPhoto", QByteArray("def")}, {"Patienten-Nr", "P-77"}},
          {{"Buchungs-Nr", 2}, {"TypischeArbeit", 1}, {"Zahnschema", QByteArray("abc")}},
          {{"Buchungs-Nr", 3}, {"TypischeArbeit", 0}, {"Zahnschema", QByteArray("abc")},
           {"ZahnschemaPhoto", QByteArray("def")}}},
         {"GrafikVorhanden", "PlanungNr", "LaborTyp", "Interims", "NEM", "Direktauszahlung", "FremdNr"},
         {"True|1|19|0|0|0|P-77", "False|1|19|0|0|0|~", "False|1|19|0|0|0|~"},
         "Buchungs-Upgrade mit "},
        {"PATIENT.DB",
         {"FzsGekippt", "FzsGedreht", "FzsOkVerschachtelt", "FzsVerlaengert", "FzsSteilstand", "FzsVerkuerzt", "FzsLueckig",
          "FzsVorgestellt", "FzsZurueckgestellt", "FzsUkVerschachtelt", "FzsAlteProthesen", "KasseTyp", "VersStatusErg"},
         {{{"Name", "Muster"}, {"VersStatus1", 3}}},
         {"FzsGekippt", "FzsAlteProthesen", "KasseTyp", "VersStatusErg"},
         {"0|0|6|3"},
         "Patient-Upgrade mit "},
    };
    Check(Cases);
}

// The priority is that of the symbol picture of the top view the symbol
// links to, which need not be the symbol itself.
TEST_F(CataloguePasses, ThePriorityComesFromTheSymbolPictureOfTheLinkedTopView)
{
    // Only Prio is new, so the links are those of the old rows. Symbol 77 links to 80 and gets 9,
    // not the 5 of its own picture. Symbol 81 links to 82, which has no picture, and gets 1
    // instead of its own 4.
    Check({{"GZSJUMSYM.DB",
            {"Prio"},
            {{{"Counter", 77}, {"Gruppe", 12}, {"LinkDraufsicht", 80}},
             {{"Counter", 80}, {"Gruppe", 12}, {"LinkDraufsicht", 80}},
             {{"Counter", 81}, {"Gruppe", 12}, {"LinkDraufsicht", 82}}},
            {"Counter", "LinkDraufsicht", "Prio"},
            {"77|80|9", "80|80|9", "81|82|1"},
            "GZS-JumSym-Upgrade mit ",
            [this] {
                Fill(QStringLiteral("GZSSYMBOLE.DB"),
                     {{{"JumSym", 77}, {"Zahn", 11}, {"Prio", 5}}, {{"JumSym", 80}, {"Zahn", 11}, {"Prio", 9}},
                      {{"JumSym", 81}, {"Zahn", 11}, {"Prio", 4}}});
            }}});
}

// In a laboratory's folder the export code is left alone, and the priority
// comes from the symbol pictures of the main data folder.
// The defect mark goes to the symbols of the groups 0, 12 and 16 only.
TEST_F(CataloguePasses, TheDefectMarkGoesToTheSymbolsOfGroupsZeroTwelveAndSixteen)
{
    // Groups 15 and 17 lie on either side of 16 and catch a rule that works with a range. The last
    // row has no group at all, and an empty group must not pass for group 0.
    MakeOld(QStringLiteral("GZSJUMSYM.DB"), {"Defekt"},
            {{{"Counter", 1}, {"Gruppe", 0}}, {{"Counter", 2}, {"Gruppe", 12}}, {{"Counter", 3}, {"Gruppe", 16}},
             {{"Counter", 4}, {"Gruppe", 15}}, {{"Counter", 5}, {"Gruppe", 17}}, {{"Counter", 6}}});
    UpgradeToSchema(QStringLiteral("GZSJUMSYM.DB"));
    EXPECT_FALSE(Up->Failed);
    EXPECT_EQ(Values(QStringLiteral("GZSJUMSYM.DB"), {"Counter", "DefektSymbol"}),
              (QStringList{"1|1", "2|1", "3|1", "4|~", "5|~", "6|~"}));
}

// Does by hand, for a second database, what the other tests leave to MakeOld and UpgradeToSchema:
// build the old layout, add a row, upgrade and read back.
TEST_F(CataloguePasses, ALaboratoryPassLeavesTheExportCodeAndReadsThePrioritiesOfTheMainFolder)
{
    // This picture goes into the main folder before the laboratory's folder exists. The laboratory
    // gets no pictures of its own here, so a priority of 5 can only come from the main folder.
    Fill(QStringLiteral("GZSSYMBOLE.DB"), {{{"JumSym", 77}, {"Zahn", 11}, {"Prio", 5}}});
    const QString Folder = QDir(Tree.DataDir()).filePath(QStringLiteral("Labor3"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    TDatabase Lab(&Session);
    // The tables below find this database through the session by this name, so the names have to
    // agree.
    Lab.SetDatabaseName(QStringLiteral("Labor3"));
    Lab.SetDirectory(Folder);
    Lab.Open();
    TFieldDefs Target;
    TIndexDefs Indexes;
    Schema(QStringLiteral("GZSJUMSYM.DB"), Target, Indexes);
    TFieldDefs Old;
    for (const TFieldDef& F : Target)
        if (F.Name != QLatin1String("PlanungExport") && F.Name != QLatin1String("Prio"))
            Old.Add(F.Name, F.DataType, F.Size);
    TIndexDefs OldIndexes;
    // An index over a field that the old layout lacks could not be created, so such indexes are
    // left out along with the fields.
    for (const TIndexDef& I : Indexes)
        if (!I.Fields.contains(QLatin1String("PlanungExport")) && !I.Fields.contains(QLatin1String("Prio")))
            OldIndexes.Add(I.Name, I.Fields, I.Options);
    Lab.CreateTable(QStringLiteral("GZSJUMSYM.DB"), Old, OldIndexes);
    {
        // The block ends the life of this table object before the upgrade, which has to replace
        // the table and needs it closed.
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Labor3"));
        T.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
        T.Open();
        // The values go in by position, so they depend on the field order of the old layout, which
        // follows the schema with the two fields taken out.
        T.AppendRecord({77, 12, 1, QStringLiteral("K")});
    }
    TDataUpgrade LabUp(Lab);
    // Both settings have to be in place before the upgrade call: the first marks the pass as a
    // laboratory's, the second tells it where the main data lies.
    LabUp.LabPass = true;
    LabUp.MainDataPath = Tree.DataDir();
    LabUp.UpgradeTableData(QStringLiteral("GZSJUMSYM.DB"), Target, Indexes);
    EXPECT_FALSE(LabUp.Failed);
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Labor3"));
    T.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
    T.Open();
    EXPECT_TRUE(T.FieldByName(QStringLiteral("PlanungExport")).IsNull());
    // A symbol without a picture would get 1, so the 5 shows that the lookup reached the main
    // folder.
    EXPECT_EQ(T.FieldByName(QStringLiteral("Prio")).AsInteger(), 5);
    // The table is closed before the database it belongs to.
    T.Close();
    Lab.Close();
}

}  // namespace
