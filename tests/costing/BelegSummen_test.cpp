// The voucher totals computed without a window: per cost bearer, with
// discount and VAT, the plan's practice and subsidy amounts, the patient's
// share and the job evaluation.
#include "tests/costing/BelegFixture.h"

#include "costing/BelegSummen.h"
#include "costing/PlanSummen.h"
#include "tests/support/MsgScript.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using Summen = std::vector<std::pair<const char*, double>>;

void SummenPruefen(const TBelegSummen& R, const Summen& Erwartet)
{
    for (const auto& [Feld, Wert] : Erwartet)
        EXPECT_NEAR(R.Wert(Feld), Wert, 1e-9) << Feld;
}

class BelegSummenTest : public BelegTest {
protected:
    void Subvention(const char* RVNummer, double Menge, int PlanungNr = 0)
    {
        BelegTest::Zeile("GZSRVPOS.DB", {{"Referenz", Referenz}, {"PlanungNr", PlanungNr}, {"RVNummer", RVNummer},
                                         {"Menge", Menge}});
    }
    // A line written by hand into the voucher lines.
    void Linie(const BelegWerte& Felder)
    {
        TTempTable& Z = Host->tblBTZeilen;
        Z.Append();
        for (const auto& [Feld, Wert] : Felder)
            Z.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Z.Post();
    }
    void LeereZeilen()
    {
        Host->tblBTZeilen.Close();
        Host->tblBTZeilen.Open();
    }
    // The hand-checked positions as the lines of a voucher of kind 8 with
    // the fields Felder changed; Schweiz stays set for the caller to reset.
    void MusterBeleg(const BelegWerte& Felder, bool Schweiz)
    {
        Beleg({{"BelegTyp", 8}, {"ZuschlagAuf", 0}, {"Zuschlag", 0.0}});
        Beleg(Felder);
        Settings.Schweiz = Schweiz;
        TitelFixMenge = false;
        Session->tblTPos.Close();
        Session->tblTPos.Open();
        MusterPositionen();
        Host->BuildVoucherLines();
    }
};

// Hand-checked from the catalogue listing (VAT 19 %, departments of the
// demonstration laboratory: 0 at 0.95/min +5 % set-up +2 % risk, 1 at
// 1.20/min +10 % +3 %, 3 at 1.10/min +8 % +3 %; variable share 40 %).
//
// Lines: 0010 2 x 9.80 = 19.60 (Kasse, 24 min, dept 0); 1022 98.50 (Kasse, 95 min,
// dept 1); 0211 147.68 (Privat, 95 min, dept 1); M001 2.5 x 48.20 = 120.50 (material
// dept 0); M010 4 x 4.10 = 16.40 (material dept 3); T09 x 3: 0010 fixed 9.81 (12 min,
// dept 0), 1102 RoundMoney(3 x (76.90 x 2)) = 461.40 (420 min, dept 1), M002
// RoundMoney(3 x (1.35 x 3)) = 12.15 (material dept 0), M010 fixed 2 x 4.10 = 8.20
// (material dept 3: nowhere).
TEST_F(BelegSummenTest, HandCheckedVoucherGivesEverySumField)
{
    MusterPositionen();
    Host->BuildVoucherLines();
    Subvention("1.1", 1);  // Festzuschuss 196
    Sitzung->PraxisTabelleOeffnen();
    const double Plan[] = {250.00, 80.50, 12.30, -196.00};
    std::copy(std::begin(Plan), std::end(Plan), Sitzung->PlanSummen);
    const int Fenster = QApplication::topLevelWidgets().size();
    TBelegSummen R(*Host);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), Fenster) << "the hidden use makes no window";
    ExpectNothingAsked();
    EXPECT_EQ(Sitzung->Laeufe, (QStringList{"PraxisSummenBerechnen", "FestzuschussBerechnen"}));

    const double SelbstKosten =
        0.95 * 25.70      // 0010: 24 + RoundMoney(1.2) = 25.20, + RoundMoney(0.504) = 25.70
        + 1.20 * 107.64   // 1022: 95 + 9.50 = 104.50, + RoundMoney(3.135) = 107.64
        + 1.20 * 107.64   // 0211, the same
        + 0.95 * 12.85    // T09/0010: 12 + 0.60 = 12.60, + RoundMoney(0.252) = 12.85
        + 1.20 * 475.86;  // T09/1102: 420 + 42 = 462, + RoundMoney(13.86) = 475.86
    const double Netto = 869.64;
    const double p = Netto * 0.01;
    SummenPruefen(R, {
        {"KassenplanLeistung", 0}, {"KassenplanRabatt", 0}, {"KassenplanMaterial", 0}, {"KassenplanNetto", 0},
        {"KassenplanMwst", 0}, {"KassenplanBrutto", 0}, {"BezKasse", 0},
        {"KasseLeistung", 589.31},        // 19.60 + 98.50 + 9.81 + 461.40
        {"KasseRabatt", 0},
        {"KasseMaterial", 132.65},        // 120.50 + 12.15
        {"KasseNetto", 589.31},
        {"KasseMwst", 111.97},            // RoundMoney(111.9689)
        {"KasseBrutto", 701.28},
        {"KasseNettoLab", 721.96},
        {"KasseMwstLab", 137.17},         // RoundMoney(137.1724)
        {"KasseBruttoLab", 859.13},
        {"PrivatLeistung", 147.68}, {"PrivatRabatt", 0}, {"PrivatMaterial", 0},
        {"PrivatNetto", 147.68},
        {"PrivatMwst", 28.06},            // RoundMoney(28.0592)
        {"PrivatBrutto", 175.74},
        {"PrivatNettoLab", 147.68}, {"PrivatMwstLab", 28.06}, {"PrivatBruttoLab", 175.74},
        {"GesamtLeistung", 736.99}, {"GesamtRabatt", 0}, {"GesamtMaterial", 132.65},
        {"GesamtNetto", 736.99},
        {"GesamtMwst", 140.03},           // RoundMoney(140.0281)
        {"GesamtNettoLab", 869.64},
        {"GesamtMwstLab", 165.23},        // RoundMoney(165.2316)
        {"GesamtBruttoLab", 1034.87},
        {"MaterialBrutto", 157.85},       // RoundMoney(132.65 + 25.2035)
        {"GesamtBrutto", 1034.87},        // 701.28 + 175.74 + 157.85
        {"PraxisKasse", 250.00}, {"PraxisPrivat", 80.50}, {"PraxisMaterial", 12.30},
        {"PraxisGesamt", 342.80},
        {"Festzuschuss", -196.00},
        {"Festzuschuss01", -196.00},      // RoundMoney(196 x -1)
        {"Festzuschuss02", 0}, {"Festzuschuss03", 0}, {"Festzuschuss04", 0}, {"Festzuschuss05", 0},
        {"Festzuschuss06", 0}, {"Festzuschuss07", 0}, {"Festzuschuss08", 0},
        {"FestzuschussGesamt", -196.00},
        {"FestzuschussBonus", 20},        // RoundMoney((60 x 0.02 - 1) x 100)
        {"VersGesamt", 1181.67},          // 1034.87 + 342.80 - 196.00
        {"NettoBetrag", Netto},           // 736.99 + 132.65
        {"GesamtZeit", 10.77},            // RoundMoney(646 / 60)
        {"MaterialKosten", 132.65},
        {"MaterialSelbstKosten", 149.05}, // 120.50 + 16.40 + 12.15
        {"SelbstKosten", SelbstKosten},   // 865.9905, unrounded
        {"Kulanz", 0}, {"Reklamation", 0},
        {"FixKosten", 519.59},            // RoundMoney(865.9905 x 0.6)
        {"VariableKosten", 294.80},       // RoundMoney((869.64 - 132.65) x 0.4)
        {"GesKosten", 963.44},            // 149.05 + 519.59 + 294.80
        {"Gewinn", -93.80},
        {"PrMatkosten", 149.05 / p}, {"PrFixkosten", 519.59 / p}, {"PrVariableKosten", 294.80 / p},
        {"PrKulanz", 0}, {"PrReklamation", 0}, {"PrGesKosten", 963.44 / p}, {"PrGewinn", -93.80 / p},
    });
    EXPECT_NEAR(SelbstKosten, 865.9905, 1e-9);
    EXPECT_EQ(R.ErgebnisText, QStringLiteral("Verlust"));
    EXPECT_FALSE(R.ErgebnisGewinn);
    EXPECT_EQ(R.Note, 6);  // -10.79 % is below every threshold
    EXPECT_EQ(R.ZuschussNummern, QStringList{"1.1"});
    const std::pair<int, double> Minuten[] = {{0, 25.70 + 12.85}, {1, 107.64 * 2 + 475.86}, {2, 0}, {3, 0}};
    for (const auto& [Abt, Wert] : Minuten) {
        ASSERT_TRUE(R.tKalk.FindKey({Abt}));
        EXPECT_NEAR(R.tKalk.FieldByName(QStringLiteral("Minuten")).AsFloat(), Wert, 1e-9) << Abt;
    }
    // The four amounts the costing run copies into the plan sums.
    EXPECT_NEAR(R.Wert("KasseBrutto") + R.Wert("PrivatBrutto") + R.Wert("MaterialBrutto"), R.Wert("GesamtBrutto"), 1e-9);

    // Recalculation starts the departments' minutes afresh.
    R.RecalcTotals();
    ASSERT_TRUE(R.tKalk.FindKey({0}));
    EXPECT_NEAR(R.tKalk.FieldByName(QStringLiteral("Minuten")).AsFloat(), 38.55, 1e-9);
}

struct Variante {
    const char* Name;
    BelegWerte Beleg;
    bool Schweiz;
    Summen Erwartet;
};

TEST_F(BelegSummenTest, VoucherVariantsChangeTheirSums)
{
    const Variante Varianten[] = {
        // Services at +10 %: 0010 10.78, 1022 108.35, 0211 162.45; T09: 10.78 fixed,
        // RoundMoney(3 x 2 x 84.59) = 507.54, 12.15: 530.47 / 3 = 176.82, 530.46: -0.01 onto 0010.
        {"surcharge",
         {{"ZuschlagAuf", 1}, {"Zuschlag", 10.0}},
         false,
         {{"KasseLeistung", 21.56 + 108.35 + 10.77 + 507.54}, {"PrivatLeistung", 162.45}, {"KasseRabatt", 0},
          {"GesamtRabatt", 0}, {"KasseMaterial", 132.65}}},
        // Discount of 10 % on the services only.
        {"discount",
         {{"ZuschlagAuf", 0}, {"Zuschlag", -10.0}},
         false,
         {{"KasseRabatt", -58.93}, {"PrivatRabatt", -14.77}, {"GesamtRabatt", -73.70}, {"KasseNettoLab", 663.03},
          {"KasseMwstLab", 125.98}, {"KasseNetto", 530.38}, {"KasseMwst", 100.77}, {"KasseBrutto", 631.15},
          {"PrivatNetto", 132.91}, {"PrivatMwst", 25.25}, {"PrivatBrutto", 158.16}, {"GesamtNetto", 663.29},
          {"GesamtMwst", 126.03}, {"NettoBetrag", 795.94}, {"MaterialBrutto", 157.85}, {"GesamtBrutto", 947.16}}},
        // Every amount with the opposite sign; a fixed title record through the sign of the line.
        {"credit note",
         {{"BelegTyp", 1}},
         false,
         {{"KasseLeistung", -589.31}, {"PrivatLeistung", -147.68}, {"KasseMaterial", -132.65},
          {"KasseBrutto", -701.28}, {"PrivatBrutto", -175.74}, {"MaterialBrutto", -157.85},
          {"GesamtBrutto", -1034.87}, {"GesamtZeit", -10.77}, {"MaterialSelbstKosten", -149.05},
          {"NettoBetrag", -869.64}}},
        // Every step to 0.05: T09 483.35 / 3 = 161.10, 483.30: -0.05 onto 0010 (9.75).
        {"Schweiz",
         {},
         true,
         {{"KasseLeistung", 19.60 + 98.50 + 9.75 + 461.40}, {"KasseMwst", 111.95}, {"KasseBrutto", 701.20},
          // 147.68 becomes 147.70 in the line amount; its VAT RoundMoney(28.063) = 28.05.
          {"PrivatLeistung", 147.70}, {"PrivatMwst", 28.05}, {"PrivatBrutto", 175.75}, {"MaterialBrutto", 157.85},
          {"GesamtBrutto", 1034.80},
          {"GesamtZeit", 10.75}}},
    };
    for (const Variante& V : Varianten) {
        SCOPED_TRACE(V.Name);
        MusterBeleg(V.Beleg, V.Schweiz);
        TBelegSummen R(*Host);
        SummenPruefen(R, V.Erwartet);
        Settings.Schweiz = false;
    }
}

// The costing run takes only the four gross amounts of the laboratory: it
// gets them without a sum record and without running the plan screen's
// practice sums and subsidy, whose plan sums it writes afterwards itself.
TEST_F(BelegSummenTest, TheCostingRunsLaboratoryTotalsAreTheFullTotalsFourAmounts)
{
    struct Fall {
        const char* Name;
        BelegWerte Beleg;
        bool Schweiz;
        TBelegBrutto Erwartet;
    };
    // The amounts of the hand-checked voucher and its variants above.
    const Fall Faelle[] = {
        {"hand-checked", {}, false, {701.28, 175.74, 157.85, 1034.87}},
        {"discount", {{"ZuschlagAuf", 0}, {"Zuschlag", -10.0}}, false, {631.15, 158.16, 157.85, 947.16}},
        {"credit note", {{"BelegTyp", 1}}, false, {-701.28, -175.74, -157.85, -1034.87}},
        {"Schweiz", {}, true, {701.20, 175.75, 157.85, 1034.80}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        MusterBeleg(F.Beleg, F.Schweiz);
        Sitzung->Laeufe.clear();
        const TBelegBrutto B = TBelegSummen::LaborBrutto(*Host);
        EXPECT_NEAR(B.KasseBrutto, F.Erwartet.KasseBrutto, 1e-9);
        EXPECT_NEAR(B.PrivatBrutto, F.Erwartet.PrivatBrutto, 1e-9);
        EXPECT_NEAR(B.MaterialBrutto, F.Erwartet.MaterialBrutto, 1e-9);
        EXPECT_NEAR(B.GesamtBrutto, F.Erwartet.GesamtBrutto, 1e-9);
        EXPECT_TRUE(Sitzung->Laeufe.isEmpty()) << Sitzung->Laeufe.join(QLatin1Char(',')).toStdString();
        // Every amount the same as the full totals give.
        TBelegSummen R(*Host);
        SummenPruefen(R, {{"KasseBrutto", B.KasseBrutto}, {"PrivatBrutto", B.PrivatBrutto},
                          {"MaterialBrutto", B.MaterialBrutto}, {"GesamtBrutto", B.GesamtBrutto}});
        Settings.Schweiz = false;
    }
}

struct ZeilenFall {
    const char* Name;
    std::vector<BelegWerte> Zeilen;
    Summen Erwartet;
};

TEST_F(BelegSummenTest, LineKindsAddWhereTheirRulesSay)
{
    TTitelPositionSatz Fix;
    Fix.Preis = 10.00;
    Fix.Menge = 2;
    Fix.Zeitwert = 30;
    Fix.FixMenge = true;
    Fix.Abteilung = 0;
    TTitelPositionSatz Skaliert = Fix;
    Skaliert.FixMenge = false;
    Skaliert.Menge = 1;
    const QByteArray Titel = SaetzeSchreiben(std::vector<TTitelPositionSatz>{Fix, Skaliert});
    const ZeilenFall Faelle[] = {
        {"no lines", {}, {{"GesamtBrutto", 0}, {"NettoBetrag", 0}, {"PrGesKosten", 100}, {"PrGewinn", -100},
                          {"PrMatkosten", 0}, {"GesKosten", 0}}},
        // Goodwill and complaint: no service total, only the department cost (0.95 x 25.70).
        {"goodwill and complaint services",
         {{{"Typ", 0}, {"Sonder", 7}, {"Menge", 1.0}, {"Preis", 50.0}, {"Zeitwert", 24.0}, {"Abteilung", 0}},
          {{"Typ", 0}, {"Sonder", 8}, {"Menge", 1.0}, {"Preis", 50.0}, {"Zeitwert", 24.0}, {"Abteilung", 0}}},
         {{"KasseLeistung", 0}, {"PrivatLeistung", 0}, {"Kulanz", 0.95 * 25.70}, {"Reklamation", 0.95 * 25.70},
          {"SelbstKosten", 0}, {"GesamtZeit", 0.80}}},
        // Materials of those groups still count as material costs.
        {"goodwill material",
         {{{"Typ", 1}, {"Sonder", 7}, {"Menge", 2.0}, {"Preis", 5.0}, {"Abteilung", 0}}},
         {{"MaterialKosten", 10}, {"MaterialSelbstKosten", 10}, {"KasseMaterial", 0}, {"PrivatMaterial", 0}}},
        {"material of department 3",
         {{{"Typ", 1}, {"Sonder", 2}, {"Menge", 2.0}, {"Preis", 5.0}, {"Abteilung", 3}}},
         {{"MaterialKosten", 0}, {"MaterialSelbstKosten", 10}, {"PrivatMaterial", 0}}},
        // Quantity -3: the fixed record -(10.00 x 2) = -20.00, the scaled one
        // RoundMoney(-3 x 10.00) = -30.00; time -60 and -90 minutes.
        {"title with negative quantity",
         {{{"Typ", 0}, {"Tech", "TITEL"}, {"Sonder", 2}, {"Menge", -3.0}, {"Preis", 1.0}, {"Titel", Titel}}},
         {{"PrivatLeistung", -50.00}, {"GesamtZeit", -2.50}}},
        // A kind other than service and material is skipped.
        {"other kind", {{{"Typ", 3}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 50.0}, {"Zeitwert", 10.0}}},
         {{"KasseLeistung", 0}, {"GesamtZeit", 0}, {"MaterialSelbstKosten", 0}}},
        // ZuschlagAuf 1 with a surcharge: the prices carry it, no discount.
        {"surcharge on prices leaves the discounts 0",
         {{{"Typ", 0}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 50.0}}},
         {{"KasseRabatt", 0}, {"GesamtRabatt", 0}, {"KasseLeistung", 50}}},
    };
    Beleg({{"ZuschlagAuf", 1}, {"Zuschlag", 10.0}});
    for (const ZeilenFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        LeereZeilen();
        for (const BelegWerte& Z : F.Zeilen)
            Linie(Z);
        TBelegSummen R(*Host);
        SummenPruefen(R, F.Erwartet);
        if (F.Zeilen.empty()) {
            EXPECT_EQ(R.ErgebnisText, QStringLiteral("Verlust"));
        }
    }
}

// Split groups 0 and 1 bill the insurer, 2 to 6 privately, 7 and 8 nobody;
// the department cost of groups 0 to 6 is the laboratory's own, of 7
// goodwill, of 8 a complaint. One service of 50.00 with 24 minutes in
// department 0: 24 + RM(24 x 5 %) = 25.20, + RM(25.20 x 2 %) = 25.70 minutes
// at 0.95 each.
TEST_F(BelegSummenTest, EachSplitGroupBillsAndCostsWhereItsRangeSays)
{
    const double Kosten = 0.95 * 25.70;
    struct Fall {
        int Sonder;
        double Kasse, Privat, Selbst, Kulanz, Reklamation;
    } const Faelle[] = {
        {0, 50, 0, Kosten, 0, 0},  {1, 50, 0, Kosten, 0, 0}, {2, 0, 50, Kosten, 0, 0},
        {5, 0, 50, Kosten, 0, 0},  {6, 0, 50, Kosten, 0, 0}, {7, 0, 0, 0, Kosten, 0},
        {8, 0, 0, 0, 0, Kosten},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Sonder);
        LeereZeilen();
        Linie({{"Typ", 0}, {"Sonder", F.Sonder}, {"Menge", 1.0}, {"Preis", 50.0}, {"Zeitwert", 24.0}, {"Abteilung", 0}});
        TBelegSummen R(*Host);
        SummenPruefen(R, {{"KasseLeistung", F.Kasse}, {"PrivatLeistung", F.Privat}, {"SelbstKosten", F.Selbst},
                          {"Kulanz", F.Kulanz}, {"Reklamation", F.Reklamation}});
    }
}

// One service of 100.00 without time: variable costs RoundMoney(100 x 0.4) = 40,
// profit 60 %. The grade is the first threshold (5, 10, 15, 20, 25) the profit reaches.
TEST_F(BelegSummenTest, ProfitableJobGetsTheFirstGradeItsProfitReaches)
{
    Linie({{"Typ", 0}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 100.0}, {"Zeitwert", 0.0}});
    struct Fall {
        double Kalk1, Kalk2;
        int Note;
    };
    for (const Fall F : {Fall{5, 10, 1}, Fall{70, 10, 2}, Fall{70, 61, 3}}) {
        SetParam(Host->tblParam, "Kalk_1", F.Kalk1);
        SetParam(Host->tblParam, "Kalk_2", F.Kalk2);
        TBelegSummen R(*Host);
        SummenPruefen(R, {{"VariableKosten", 40}, {"Gewinn", 60}, {"PrGewinn", 60}, {"PrGesKosten", 40}});
        EXPECT_EQ(R.Note, F.Note) << F.Kalk1 << " " << F.Kalk2;
        EXPECT_EQ(R.ErgebnisText, QStringLiteral("verbleibender Gewinn"));
        EXPECT_TRUE(R.ErgebnisGewinn);
    }
}

// Goodwill costs above what is billed leave no variable costs below zero
// (unclamped they would be RoundMoney((Netto - Kulanz) x 0.4) < 0), and the
// loss counts the goodwill once.
TEST_F(BelegSummenTest, GoodwillBeyondTheBilledAmountGivesNoNegativeVariableCosts)
{
    Linie({{"Typ", 0}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 20.0}, {"Zeitwert", 0.0}});
    Linie({{"Typ", 0}, {"Sonder", 7}, {"Menge", 1.0}, {"Preis", 50.0}, {"Zeitwert", 240.0}, {"Abteilung", 0}});
    TBelegSummen R(*Host);
    ASSERT_GT(R.Wert("Kulanz"), R.Wert("NettoBetrag") - R.Wert("GesamtMaterial"));
    SummenPruefen(R, {{"VariableKosten", 0}, {"PrVariableKosten", 0}});
    EXPECT_NEAR(R.Wert("GesKosten"), R.Wert("MaterialSelbstKosten") + R.Wert("FixKosten") + R.Wert("Kulanz"), 1e-9);
    EXPECT_NEAR(R.Wert("Gewinn"), R.Wert("NettoBetrag") - R.Wert("GesKosten"), 1e-9);
    EXPECT_FALSE(R.ErgebnisGewinn);
}

// A private voucher (share 0) totalled while the plan screen is not the
// active window keeps its share, and the totals leave it as they found it.
TEST_F(BelegSummenTest, PrivateVoucherKeepsShareZeroOutsideThePlanScreen)
{
    Beleg({{"PatAnteil", 0.0}});
    Host->tblBelege.Post();
    ChartActive = false;
    TBelegSummen R(*Host);
    EXPECT_EQ(Host->tblBelege.State(), dsBrowse);
    EXPECT_EQ(Host->tblBelege.FieldByName(QStringLiteral("PatAnteil")).AsFloat(), 0.0);
    EXPECT_EQ(R.GemerktePatAnteil, 0.0);
}

// More than eight rows: eight labels, but the total covers every row (the
// laboratory's patient information states the plan's full subsidy).
TEST_F(BelegSummenTest, SubsidyRowsBeyondTheEighthCountInTheTotal)
{
    const char* Klassen[] = {"1.1", "1.2", "1.3", "1.4", "1.5", "2.1", "2.2", "2.3", "2.4"};
    // Festzuschuss 196, 176, 68, 64, 36, 480, 560, 640, 720.
    for (int i = 0; i < 9; ++i)
        Subvention(Klassen[i], 1);
    Subvention("2.25", 0);       // no quantity: skipped
    Subvention("2.6", 1, 1);     // another level: not the booking's row
    struct Anteil {
        double Klasse, Bonus;
    };
    for (const Anteil A : {Anteil{50, 0}, Anteil{60, 20}, Anteil{65, 30}, Anteil{100, 100}}) {
        Beleg({{"PatAnteil", A.Klasse}});
        TBelegSummen R(*Host);
        EXPECT_EQ(R.ZuschussAnzahl, 9);
        EXPECT_EQ(R.ZuschussNummern, (QStringList{"1.1", "1.2", "1.3", "1.4", "1.5", "2.1", "2.2", "2.3"}));
        EXPECT_NEAR(R.Wert("Festzuschuss08"), -640, 1e-9);
        EXPECT_NEAR(R.Wert("FestzuschussGesamt"), -(196 + 176 + 68 + 64 + 36 + 480 + 560 + 640 + 720), 1e-9);
        EXPECT_NEAR(R.Wert("FestzuschussBonus"), A.Bonus, 1e-9) << A.Klasse;
    }
}

}  // namespace
