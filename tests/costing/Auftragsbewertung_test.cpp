// The job evaluation page of "Beleg-Summen" created with both pages, as a
// caller that keeps it would: result row, grades, the chart's lines and
// scaling, the target from a grade, re-pricing to the target and restoring
// the list prices, and the unattended pass of a test run.
#include "tests/costing/BelegFixture.h"

#include "core/TfrmMain.h"
#include "costing/TdlgBelegSummen.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"

#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineSeries>
#include <QSlider>
#include <QTabWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

using Punkte = QList<QPointF>;

class AuftragsbewertungTest : public BelegTest {
protected:
    void TearDown() override
    {
        TestRunActive = false;
        BelegTest::TearDown();
    }
    void Linie(const BelegWerte& Felder)
    {
        TTempTable& Z = Host->tblBTZeilen;
        Z.Append();
        for (const auto& [Feld, Wert] : Felder)
            Z.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Z.Post();
    }
    static TTitelPositionSatz Satz(int Liste, const char* Nummer, int Typ, int Abteilung, double Preis, double Menge)
    {
        TTitelPositionSatz R;
        R.Liste = Liste;
        R.Nummer = QLatin1String(Nummer);
        R.Typ = Typ;
        R.Abteilung = Abteilung;
        R.Preis = Preis;
        R.Menge = Menge;
        return R;
    }
    // A deposit article (kind 5) the catalogue lacks.
    static void Pfandartikel()
    {
        TTable A;
        A.SetDatabaseName(QStringLiteral("VozevaRaved"));
        A.SetTableName(QStringLiteral("ARTIKEL.DB"));
        A.Open();
        A.Append();
        const BelegWerte Werte = {{"Liste", 5}, {"Nummer", "P001"}, {"Bezeichnung", "Pfand Artikulator"},
                                  {"Abteilung", 0}, {"Kenner", 5}, {"Zeitwert", 0.0}, {"Preis0", 25.00},
                                  {"Preis1", 25.00}, {"Preis2", 25.00}};
        for (const auto& [Feld, Wert] : Werte)
            A.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        A.Post();
    }
    // The voucher line whose LNummer is Nummer.
    TTempTable& ZeileMit(const char* Nummer)
    {
        TTempTable& Z = Host->tblBTZeilen;
        for (Z.First(); !Z.Eof(); Z.Next())
            if (Z.FieldByName(QStringLiteral("LNummer")).AsString() == QLatin1String(Nummer))
                return Z;
        ADD_FAILURE() << "no line " << Nummer;
        return Z;
    }
    double Preis(const char* Nummer) { return ZeileMit(Nummer).FieldByName(QStringLiteral("Preis")).AsFloat(); }
    static QColor Schrift(const QWidget* W) { return W->palette().color(QPalette::WindowText); }
};

TEST_F(AuftragsbewertungTest, EmptyVoucherIsALossOnTheInitialScale)
{
    TdlgBelegSummen D(*Host);
    ASSERT_EQ(D.tbSummen->count(), 2);
    EXPECT_NEAR(D.Summen().Wert("PrGesKosten"), 100, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("PrGewinn"), -100, 1e-9);
    EXPECT_EQ(D.lblErgebnis->text(), QStringLiteral("Verlust"));
    EXPECT_EQ(Schrift(D.lblErgebnis), ColorToQColor(clRed));
    EXPECT_EQ(D.Anzeige(QStringLiteral("PrGewinn")), QStringLiteral("-100,00 %"));
    EXPECT_EQ(D.Anzeige(QStringLiteral("PrGesKosten")), QStringLiteral("100,00 %"));
    EXPECT_TRUE(D.NotenKnopf(6)->Down());
    D.show();
    // Nothing to scale to: the axes keep their designed maximum.
    EXPECT_EQ(D.AchseUmsatz->max(), 1000);
    EXPECT_EQ(D.TrackBar1->maximum(), 1000);
    D.hide();
    ExpectNothingAsked();
}

// One service of 100.00 and material m (department 0): variable costs
// RoundMoney(100 x 0.4) = 40, profit 60, so PrGewinn = 60 x 100 / (100 + m).
TEST_F(AuftragsbewertungTest, GradeButtonFollowsTheThresholdsTheProfitReaches)
{
    struct Fall {
        const char* Name;
        double Material;
        double Kalk[5];
        double PrGewinn;
        int Note;
    };
    const Fall Faelle[] = {
        {"demonstration thresholds", 0, {5, 10, 15, 20, 25}, 60, 1},
        {"first threshold too high", 0, {70, 65, 10, 5, 0}, 60, 3},
        {"equal to the fifth threshold", 0, {90, 80, 70, 65, 60}, 60, 5},
        {"none reached", 0, {90, 80, 70, 65, 60.5}, 60, 6},
        {"material halves the share", 100, {40, 35, 30, 25, 20}, 30, 3},
        {"material lowers it to 15 %", 300, {40, 35, 30, 25, 20}, 15, 6},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Host->tblBTZeilen.Close();
        Host->tblBTZeilen.Open();
        Linie({{"Typ", 0}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 100.0}, {"Zeitwert", 0.0}});
        if (F.Material > 0)
            Linie({{"Typ", 1}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", F.Material}, {"Abteilung", 0}});
        for (int i = 0; i < 5; ++i)
            SetParam(Host->tblParam, QStringLiteral("Kalk_%1").arg(i + 1).toLatin1().constData(), F.Kalk[i]);
        TdlgBelegSummen D(*Host);
        EXPECT_NEAR(D.Summen().Wert("PrGewinn"), F.PrGewinn, 1e-9);
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(D.NotenKnopf(n)->Down(), n == F.Note) << n;
        EXPECT_EQ(D.lblErgebnis->text(), QStringLiteral("verbleibender Gewinn"));
        EXPECT_EQ(Schrift(D.lblErgebnis), ColorToQColor(clGreen));
    }
}

// The hand-checked voucher of the totals: NettoBetrag 869.64, SelbstKosten
// 865.9905, MaterialSelbstKosten 149.05, GesamtMaterial 132.65, variable share 40 %.
TEST_F(AuftragsbewertungTest, ShowScalesToTheTargetAndTheTrackBarDrawsTheLines)
{
    MusterPositionen();
    Host->BuildVoucherLines();
    TdlgBelegSummen D(*Host);
    D.show();
    // n = 870: track bar and both axes up to 1740, the bar at 870; the
    // target stays as computed while the dialog positions the bar.
    EXPECT_EQ(D.TrackBar1->maximum(), 1740);
    EXPECT_EQ(D.TrackBar1->value(), 870);
    EXPECT_EQ(D.AchseUmsatz->max(), 1740);
    EXPECT_EQ(D.AchseKosten->max(), 1740);
    EXPECT_NEAR(D.Summen().Wert("NettoBetrag"), 869.64, 1e-9);
    // F = RoundMoney(865.9905 x 0.6) = 519.59; W = RoundMoney((1740 - 132.65) x 0.4) = 642.94;
    // the cost line starts at 149.05 + 519.59 = 668.64.
    EXPECT_EQ(D.Series1->points(), (Punkte{{0, 0}, {1740, 1740}}));
    EXPECT_EQ(D.Series2->points(), (Punkte{{0, 668.64}, {132.65, 668.64}, {1740, 668.64 + 642.94}}));
    EXPECT_EQ(D.Series3->points(), (Punkte{{870, 0}, {870, 1740}}));
    EXPECT_EQ(D.Series2->name(), QStringLiteral("VK"));
    EXPECT_EQ(D.Series3->name(), QStringLiteral("BreakEven"));

    // The user's target: variable costs RoundMoney((1000 - 132.65) x 0.4) = 346.94,
    // costs 149.05 + 519.59 + 346.94 = 1015.58, a loss of 15.58.
    D.TrackBar1->setValue(1000);
    EXPECT_NEAR(D.Summen().Wert("NettoBetrag"), 1000, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("GesKosten"), 1015.58, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("Gewinn"), -15.58, 1e-9);
    EXPECT_EQ(D.Anzeige(QStringLiteral("NettoBetrag")), QStringLiteral("1.000,00"));
    EXPECT_EQ(D.Series3->points(), (Punkte{{1000, 0}, {1000, 1740}}));
    EXPECT_EQ(D.Series2->points(), (Punkte{{0, 668.64}, {132.65, 668.64}, {1740, 668.64 + 642.94}}));
    EXPECT_EQ(Host->tblBTZeilen.State(), dsBrowse) << "the track bar changes no line";
    D.hide();
}

TEST_F(AuftragsbewertungTest, ShowScalesANegativeTargetByItsAmountAndOnlyWithBothPages)
{
    Linie({{"Typ", 0}, {"Sonder", 0}, {"Menge", -1.0}, {"Preis", 100.0}, {"Zeitwert", 0.0}});
    {
        TdlgBelegSummen D(*Host);
        D.show();
        EXPECT_EQ(D.AchseUmsatz->max(), 200);
        EXPECT_EQ(D.TrackBar1->value(), 100);
        D.hide();
    }
    TdlgBelegSummen Ohne(*Host);
    Ohne.AuftragsbewertungEntfernen();
    Ohne.show();
    EXPECT_EQ(Ohne.AchseUmsatz->max(), 1000);
    Ohne.hide();
    TdlgBelegSummen Verdeckt(*Host);
    Verdeckt.pnlVorkalkulation->hide();
    Verdeckt.show();
    EXPECT_EQ(Verdeckt.AchseUmsatz->max(), 1000);
    Verdeckt.hide();
}

// Grade 3 of the demonstration thresholds (Kalk_3 = 15): a = 85, the target
// RoundMoney((149.05 + 519.59) x 100 / 85) = RoundMoney(786.6353) = 786.64.
// At that target the variable costs are RoundMoney((786.64 - 132.65) x 0.4) =
// 261.60 and the job still loses 143.60, so grade 6 ends up pressed.
TEST_F(AuftragsbewertungTest, GradeButtonSetsTheTargetFromItsThreshold)
{
    MusterPositionen();
    Host->BuildVoucherLines();
    TdlgBelegSummen D(*Host);
    D.NotenKnopf(3)->Click();
    EXPECT_NEAR(D.Summen().Wert("NettoBetrag"), 786.64, 1e-9);
    EXPECT_EQ(D.TrackBar1->value(), 787);
    EXPECT_EQ(D.AchseUmsatz->max(), 1574);
    EXPECT_NEAR(D.Summen().Wert("VariableKosten"), 261.60, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("Gewinn"), -143.60, 1e-9);
    EXPECT_TRUE(D.NotenKnopf(6)->Down());
    EXPECT_EQ(D.tSum().State(), dsBrowse);

    // A threshold of 100 % leaves no share: the target stays.
    SetParam(Host->tblParam, "Kalk_2", 100.0);
    D.NotenKnopf(2)->Click();
    EXPECT_NEAR(D.Summen().Wert("NettoBetrag"), 786.64, 1e-9);
    ExpectNothingAsked();
}

// A hand-made voucher: services 2 x 10.00 (group 0) and 2 x 5.05 (group 3),
// goodwill 30.00 (7), complaint 40.00 (8), material 50.00, and a title of
// group 2 with a service record 19.90, material 2 x 5.00 (department 0) and a
// deposit 7.00. Services without material: 20.00 + 10.10 + 19.90 = 50.00;
// material 50.00 + 10.00 = 60.00.
TEST_F(AuftragsbewertungTest, BerechnenScalesTheServicesOfGroupsZeroToSixToTheTarget)
{
    const QByteArray Titel = SaetzeSchreiben(std::vector<TTitelPositionSatz>{
        Satz(1, "1102", 0, 1, 19.90, 1), Satz(5, "M002", 1, 0, 5.00, 2), Satz(5, "P001", 5, 0, 7.00, 1)});
    Linie({{"Typ", 0}, {"Sonder", 0}, {"Menge", 2.0}, {"Preis", 10.00}, {"LNummer", "A"}});
    Linie({{"Typ", 0}, {"Sonder", 3}, {"Menge", 2.0}, {"Preis", 5.05}, {"LNummer", "B"}});
    Linie({{"Typ", 0}, {"Sonder", 7}, {"Menge", 1.0}, {"Preis", 30.00}, {"LNummer", "C"}});
    Linie({{"Typ", 0}, {"Sonder", 8}, {"Menge", 1.0}, {"Preis", 40.00}, {"LNummer", "D"}});
    Linie({{"Typ", 1}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 50.00}, {"LNummer", "E"}, {"Abteilung", 0}});
    Linie({{"Typ", 0}, {"Sonder", 2}, {"Menge", 1.0}, {"Preis", 36.90}, {"LNummer", "T"}, {"Tech", "TITEL"},
           {"Titel", Titel}});
    TdlgBelegSummen D(*Host);
    ASSERT_NEAR(D.Summen().Wert("NettoBetrag"), 110.00, 1e-9);
    // Target 135.00: old = 135 - 60 = 75, new = 50, f = 1.5.
    D.TrackBar1->setMaximum(2000);
    D.TrackBar1->setValue(135);
    D.SpeedButton1->Click();

    // RoundMoney per record: 10.00 x 1.5 = 15.00; 5.05 x 1.5 = 7.575 -> 7.58;
    // title service 19.90 x 1.5 = 29.85; material, deposit, groups 7 and 8 stay.
    const std::pair<const char*, double> Preise[] = {{"A", 15.00}, {"B", 7.58}, {"C", 30.00}, {"D", 40.00},
                                                     {"E", 50.00}};
    for (const auto& [Nummer, Wert] : Preise)
        EXPECT_NEAR(Preis(Nummer), Wert, 1e-9) << Nummer;
    TTempTable& T = ZeileMit("T");
    const std::vector<TTitelPositionSatz> R = TitelSaetzeLesen(BlobFeld("Titel"));
    ASSERT_EQ(R.size(), 3u);
    EXPECT_NEAR(R[0].Preis, 29.85, 1e-9);
    EXPECT_NEAR(R[1].Preis, 5.00, 1e-9);
    EXPECT_NEAR(R[2].Preis, 7.00, 1e-9);
    // The title's line price counts the charged records only: 29.85 + 2 x 5.00.
    EXPECT_NEAR(T.FieldByName(QStringLiteral("Preis")).AsFloat(), 39.85, 1e-9);
    // Totals read again: 30.00 + 15.16 + 29.85 + 60.00 = 135.01, rescaled.
    EXPECT_NEAR(D.Summen().Wert("NettoBetrag"), 135.01, 1e-9);
    EXPECT_EQ(D.TrackBar1->value(), 135);
    EXPECT_EQ(D.AchseUmsatz->max(), 270);

    // At the target already: nothing is re-priced again.
    D.SpeedButton1->Click();
    EXPECT_NEAR(Preis("B"), 7.58, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("NettoBetrag"), 135.01, 1e-9);
    ExpectNothingAsked();
}

// Price groups of the catalogue: 0010 group 3 = 10.98, M002 group 1 = 1.40,
// 1102 group 2 = 83.05.
TEST_F(AuftragsbewertungTest, ZuruecksetzenRestoresListPricesOfEachLinesPriceGroup)
{
    Pfandartikel();
    const QByteArray Rest = QByteArray("\x01\x02\x03\x04\x05", 5);
    const QByteArray Titel = SaetzeSchreiben(std::vector<TTitelPositionSatz>{
                                 Satz(1, "1102", 0, 1, 1.00, 1), Satz(1, "X999", 0, 0, 12.34, 1),
                                 Satz(5, "P001", 5, 0, 0.00, 1)}) +
                             Rest;
    Linie({{"Typ", 0}, {"Sonder", 7}, {"Menge", 1.0}, {"Preis", 1.00}, {"Liste", 1}, {"LNummer", "0010"},
           {"PrGruppe", 3}});
    Linie({{"Typ", 1}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 0.00}, {"Liste", 5}, {"LNummer", "M002"},
           {"PrGruppe", 1}});
    Linie({{"Typ", 0}, {"Sonder", 0}, {"Menge", 1.0}, {"Preis", 5.55}, {"Liste", 1}, {"LNummer", "9999"},
           {"PrGruppe", 0}});
    Linie({{"Typ", 0}, {"Sonder", 2}, {"Menge", 1.0}, {"Preis", 13.34}, {"Liste", 99}, {"LNummer", "T"},
           {"Tech", "TITEL"}, {"PrGruppe", 2}, {"Titel", Titel}});
    TdlgBelegSummen D(*Host);
    D.SpeedButton2->Click();

    const std::pair<const char*, double> Preise[] = {{"0010", 10.98}, {"M002", 1.40}, {"9999", 5.55}};
    for (const auto& [Nummer, Wert] : Preise)
        EXPECT_NEAR(Preis(Nummer), Wert, 1e-9) << Nummer;
    TTempTable& T = ZeileMit("T");
    const QByteArray Neu = BlobFeld("Titel");
    ASSERT_EQ(Neu.size(), Titel.size());
    EXPECT_EQ(Neu.right(Rest.size()), Rest) << "an incomplete last record stays as it was";
    const std::vector<TTitelPositionSatz> R = TitelSaetzeLesen(Neu);
    EXPECT_NEAR(R[0].Preis, 83.05, 1e-9);
    EXPECT_NEAR(R[1].Preis, 12.34, 1e-9) << "a record whose article is missing keeps its price";
    EXPECT_NEAR(R[2].Preis, 25.00, 1e-9);
    // 83.05 + 12.34; the deposit is not charged.
    EXPECT_NEAR(T.FieldByName(QStringLiteral("Preis")).AsFloat(), 95.39, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("PrivatLeistung"), 95.39, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("KasseLeistung"), 5.55, 1e-9);
}

// A title of a service, a deposit and a material of department 3, none of
// fixed quantity: the line fill prices it 76.90 (the service only), and so
// does "Zurücksetzen"; summing every record would give 76.90 + 25.00 + 8.20.
TEST_F(AuftragsbewertungTest, ZuruecksetzenPricesATitleLineAsTheLineFillDoes)
{
    Pfandartikel();
    Zeile("TITEL.DB", {{"Nummer", "T10"}, {"Bezeichnung", "Titel mit Pfand"}, {"Privat", 0}});
    const BelegWerte T10[] = {
        {{"Liste", 1}, {"Nummer", "1102"}, {"Menge", 1.0}, {"FunAest", 0}, {"FixMenge", false}},
        {{"Liste", 5}, {"Nummer", "P001"}, {"Menge", 1.0}, {"FunAest", 0}, {"FixMenge", false}},
        {{"Liste", 5}, {"Nummer", "M010"}, {"Menge", 2.0}, {"FunAest", 0}, {"FixMenge", false}},
    };
    for (BelegWerte W : T10) {
        W.push_back({"Referenz", "T10"});
        Zeile("TIZEIL.DB", W);
    }
    Position(99, "T10", 0, 2, 0);
    Host->BuildVoucherLines();
    ASSERT_NEAR(Preis("T10"), 76.90, 1e-9);
    TdlgBelegSummen D(*Host);
    D.SpeedButton2->Click();
    EXPECT_NEAR(Preis("T10"), 76.90, 1e-9);
    EXPECT_NEAR(D.Summen().Wert("KasseLeistung"), 153.80, 1e-9);
}

TEST_F(AuftragsbewertungTest, TestRunPassesTheDialogOnceAsCancel)
{
    TestRunActive = true;
    TdlgBelegSummen D(*Host);
    int Schliessen = 0;
    QObject::connect(&D, &QDialog::finished, [&](int) { ++Schliessen; });
    EXPECT_EQ(D.ShowModal(), mrCancel);
    QCoreApplication::processEvents();
    EXPECT_EQ(Schliessen, 1);
    ExpectNothingAsked();
}

TEST_F(AuftragsbewertungTest, JobEvaluationPageIsSavedForReview)
{
    MusterPositionen();
    Host->BuildVoucherLines();
    TdlgBelegSummen D(*Host);
    D.resize(1000, 760);
    D.show();
    D.tbSummen->setCurrentIndex(1);
    const QString Ordner = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("costing_screens"));
    QDir().mkpath(Ordner);
    EXPECT_TRUE(D.grab().save(Ordner + QStringLiteral("/beleg_summen_auftragsbewertung.png")));
    D.hide();
}

}  // namespace
