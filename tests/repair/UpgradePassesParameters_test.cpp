// The upgrade passes of the parameter tables: every parameter the new layout
// brings gets its starting value.
#include "tests/repair/PassFixture.h"

#include "core/ExecutableName.h"
#include "platform/engine/TField.h"
#include "repair/UpgradePasses.h"

#include <gtest/gtest.h>

namespace {

class ParameterPasses : public PassTest {
protected:
    void TearDown() override
    {
        SetExecutableName(SavedName);
        PassTest::TearDown();
    }
    QString SavedName = ExecutableFileName();

    static QStringList RuleFields(const char* Table)
    {
        for (const TPassDefinition& D : PassDefinitions())
            if (D.Table == QLatin1String(Table)) {
                QStringList Names;
                for (const TPassRule& R : D.Rules)
                    Names << R.Field;
                return Names;
            }
        return {};
    }
};

// A parameter table of a layout before all of them: each form of rule with
// its value, and no parameter left without one.
TEST_F(ParameterPasses, EveryNewParameterGetsItsStartingValue)
{
    const QStringList New = RuleFields("DPARAM.DB");
    ASSERT_GT(New.size(), 100);
    const std::vector<Case> Cases{
        {"DPARAM.DB",
         New,
         {{{"AuftragNummer", 1}, {"KDForderung", 30}}},
         {"PLZBPFaktor", "PraxisPunktwert", "StundenJeTag", "EffJahreszins", "LeiMengenVorgabe", "TitelDruckFlag",
          "AuftragDruckAF", "KdStbListe", "PlzKalkulation", "MitKdNr", "MitKopieNr", "KLadeParity", "KLadeBaud",
          "MaxFeilVerlust", "MitTresor", "BelegLinkMat", "LaborBelegName", "RechnungsText", "MatNachwTextOhne",
          "FussPatinfo", "PatAntText", "AnschriftText", "NettoText"},
         {"1|1|8|0|0|0|2|30|False|0|1|2|6|0|True|False|Laborbeleg|Auftragsbestätigung &|Dieser Beleg wurde maschinell "
          "erstellt und ist auch ohne Unterschrift gültig.|Eine Service-Leistung Ihres Meisterlabors|Investitionssumme "
          "für Ihr Wohlbefinden|Meister-Labor|~"},
         "Parameter-Upgrade mit "},
        {"DPARAM2.DB",
         RuleFields("DPARAM2.DB"),
         {{{"Nummer", 1}}},
         RuleFields("DPARAM2.DB"),
         {"0|1|1|0|0|0|24|Eine Service-Leistung Ihrer Zahnarztpraxis|False|0|0|0|0|0|0"},
         "Parameter-Upgrade mit "},
        {"DPARAM2.DB", {"PatEinlesen"}, {{{"Nummer", 1}, {"BefundVorgabe", -1}, {"GarantieMonate", 12}}},
         {"BefundVorgabe", "GarantieMonate", "PatEinlesen"}, {"0|12|0"}, "Parameter-Upgrade mit "},
    };
    Check(Cases);

    // Nothing the pass fills is left empty (the net text is cleared on purpose).
    const QStringList After = Values(QStringLiteral("DPARAM.DB"), New);
    ASSERT_EQ(After.size(), 1);
    const QStringList Cells = After[0].split(QLatin1Char('|'));
    for (int i = 0; i < New.size(); ++i)
        EXPECT_TRUE(New[i] == QLatin1String("NettoText") || Cells[i] != QLatin1String("~")) << New[i].toStdString();
}

// The switches and choices that start at 0 when the upgrade brings them, as
// the parameter layout lists them: every one of them, not only those the
// pass happens to know.
TEST_F(ParameterPasses, EverySwitchThatStartsAtZeroGetsIt)
{
    const QStringList Nullen{
        "MitKdNr",          "MitZeitwert",       "EingabeKasse",      "EingabeListe",       "EingabePrKasse",
        "EingabePrPrivat",  "Arbeitszettel",     "PrivatOhnePreis",   "AuftragArbSchSort",  "EingabeMetall",
        "AufTermineTrennen", "KeinRabattAufUmsatz", "PlanLeiAuto",    "KassenSchublade",    "KLadeCom",
        "KLadeStop",        "Menge0NichtPruefen", "KapLookAnsicht1",  "KapLookAnsicht2",    "KapLookAnsicht3",
        "LaborBelegDrucken", "RechnungsBasis",   "GoldboxBuchungWenn", "GoldboxGussWenn",   "GoldboxFeilungWenn",
        "GoldboxRueckgabeWenn", "VerlustBasis",  "ArbschMitSplitpos", "PatHistBeleg",       "PatHistAuftrag",
        "PatHistAufFix",    "KapPlanVergangeneZeiten", "Bundesland",  "EingabeDatum",       "KapPlanSplitPrio"};
    ASSERT_EQ(Nullen.size(), 35);
    Check({{"DPARAM.DB", Nullen, {{{"AuftragNummer", 1}}}, Nullen, {QStringList(Nullen.size(), QStringLiteral("0")).join('|')},
            "Parameter-Upgrade mit "}});
}

// Values that are there stay unless they are no valid setting; the address
// text names the edition the program runs as.
TEST_F(ParameterPasses, ExistingParametersKeepTheirValuesAndTheAddressNamesTheEdition)
{
    const std::vector<Case> Cases{
        {"DPARAM.DB",
         {"Bundesland"},
         {{{"AuftragNummer", 1}, {"StundenJeTag", 7.5}, {"TitelDruckFlag", -3}, {"AnschriftText", "Labor Süd"},
           {"KdStbListe", 4}, {"KDForderung", 30}},
          {{"AuftragNummer", 2}, {"StundenJeTag", -1.0}, {"PLZBPFaktor", 0.5}, {"KDForderung", 30}},
          {{"AuftragNummer", 3}}},
         {"StundenJeTag", "TitelDruckFlag", "AnschriftText", "KdStbListe", "PLZBPFaktor", "Bundesland"},
         {"7,5|0|Labor Süd|4|1|0", "8|0|Meister-Labor|30|0,5|0", "8|0|Meister-Labor|~|1|0"},
         "Parameter-Upgrade mit "},
    };
    Check(Cases);

    SetExecutableName(QStringLiteral("QUORBEL.EXE"));
    MakeOld(QStringLiteral("DPARAM.DB"), {"Bundesland"}, {{{"AuftragNummer", 1}}});
    UpgradeToSchema(QStringLiteral("DPARAM.DB"));
    EXPECT_EQ(Values(QStringLiteral("DPARAM.DB"), {"AnschriftText"}), QStringList{"Praxis"});
}

// A net text declared shorter than the new one runs the pass although no
// field is new: a text that speaks of "netto" goes, any other stays.
TEST_F(ParameterPasses, AShortNetTextRunsThePassAndClearsANetText)
{
    TFieldDefs Layout;
    TIndexDefs Indexes;
    Schema(QStringLiteral("DPARAM.DB"), Layout, Indexes);
    TFieldDefs Short;
    for (const TFieldDef& F : Layout)
        Short.Add(F.Name, F.DataType, F.Name == QLatin1String("NettoText") ? 30 : F.Size);
    struct {
        const char* Text;
        const char* After;  // NettoText|TitelDruckFlag
    } Cases[] = {
        {"zzgl. NeTTo-Betrag", "~|0"},
        {"Brutto", "Brutto|0"},
    };
    for (const auto& C : Cases) {
        MakeOld(QStringLiteral("DPARAM.DB"), {},
                {{{"AuftragNummer", 1}, {"NettoText", QString::fromUtf8(C.Text)}, {"TitelDruckFlag", -2}}}, &Short);
        Labels.clear();
        UpgradeToSchema(QStringLiteral("DPARAM.DB"));
        EXPECT_TRUE(Up->NewFields.isEmpty());
        EXPECT_TRUE(Labels.contains(QStringLiteral("Parameter-Upgrade mit 1 Datensätzen"))) << C.Text;
        EXPECT_EQ(Values(QStringLiteral("DPARAM.DB"), {"NettoText", "TitelDruckFlag"}), QStringList{C.After}) << C.Text;
    }

    // Without any net text in the old layout the pass runs as well.
    MakeOld(QStringLiteral("DPARAM.DB"), {"NettoText"}, {{{"AuftragNummer", 1}, {"TitelDruckFlag", -2}}});
    UpgradeToSchema(QStringLiteral("DPARAM.DB"));
    EXPECT_EQ(Values(QStringLiteral("DPARAM.DB"), {"TitelDruckFlag"}), QStringList{"0"});
}

// A net text already of the full 60 characters is the user's own: a later
// rebuild for another new field keeps it, "netto" or not.
TEST_F(ParameterPasses, ANetTextOfFullLengthIsKeptByALaterRebuild)
{
    TFieldDefs Layout;
    TIndexDefs Indexes;
    Schema(QStringLiteral("DPARAM.DB"), Layout, Indexes);
    const int At = Layout.IndexOf(QStringLiteral("NettoText"));
    ASSERT_GE(At, 0);
    ASSERT_EQ(Layout[At].Size, 60);
    // The layout before the newest field: the rebuild brings it at the end.
    const QString Neuestes = Layout[Layout.Count() - 1].Name;
    ASSERT_NE(Neuestes, QStringLiteral("NettoText"));
    MakeOld(QStringLiteral("DPARAM.DB"), {Neuestes},
            {{{"AuftragNummer", 1}, {"NettoText", QStringLiteral("zzgl. Netto-Betrag")}}});
    UpgradeToSchema(QStringLiteral("DPARAM.DB"));
    EXPECT_EQ(Up->NewFields, QStringList{Neuestes});
    // The pass ran (the new field has its starting value) and left the text.
    const QStringList Nachher = Values(QStringLiteral("DPARAM.DB"), QStringList{QStringLiteral("NettoText"), Neuestes});
    ASSERT_EQ(Nachher.size(), 1);
    EXPECT_EQ(Nachher[0].section(QLatin1Char('|'), 0, 0), QStringLiteral("zzgl. Netto-Betrag"));
    EXPECT_NE(Nachher[0].section(QLatin1Char('|'), 1), QStringLiteral("~")) << Neuestes.toStdString();
}

}  // namespace
