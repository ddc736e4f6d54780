// The costing run's sums on a copy of the demonstration data folder: what
// each step of the run leaves in tSu.DB and on the screen, the practice
// window's protocol, the subsidy and patient share, the instalment, the
// term list and the handlers of the financing and share controls.
//
// The laboratory expansion and the voucher lines are recorded, not run: the
// run's own work is what it does around them. The voucher totals come from
// the session's seam as fixed amounts.
#include "tests/programsupport/PlanFixture.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/PlanSummen.h"
#include "costing/PraxisPositionen.h"
#include "costing/TfrmZaPos.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/TdlgKredit.h"
#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The session with the real costing run; the laboratory expansion and the
// voucher lines are recorded, the voucher totals answer fixed amounts.
class SummenSession : public RecordingSession {
public:
    TBelegBrutto Brutto{100.10, 20.20, 30.30, 150.60};
    int Laeufe = 0;
    void SummenBerechnen() override
    {
        ++Laeufe;
        TPlanSitzung::SummenBerechnen();
    }
    void LaborPositionenBerechnen() override
    {
        if (Calls)
            *Calls << (PositionenBehalten ? QStringLiteral("LaborPositionenBerechnen(behalten)")
                                          : QStringLiteral("LaborPositionenBerechnen"));
        if (Failing.contains(QStringLiteral("LaborPositionenBerechnen")))
            throw Exception(QStringLiteral("Stand-in fehlgeschlagen"));
    }
    void BelegZeilenBauen() override
    {
        if (Calls)
            *Calls << QStringLiteral("BelegZeilenBauen");
    }
    TBelegBrutto BelegSummenBerechnen() override
    {
        if (Calls)
            *Calls << QStringLiteral("BelegSummenBerechnen");
        if (MittenImLauf)
            MittenImLauf();
        return Brutto;
    }
    std::function<void()> MittenImLauf;
};

// The practice window as the run opens it: records what it sees.
class ZaPosDouble : public TZaPosDialog {
public:
    struct Protokoll {
        QStringList Gezeigt;  // caption|filter|print button visible
        int Erzeugt = 0, Freigegeben = 0;
        bool Werfen = false;
    };
    ZaPosDouble(Protokoll& P, TTempTable& T) : Log(P), ZaPos(T) { ++Log.Erzeugt; }
    ~ZaPosDouble() override { ++Log.Freigegeben; }
    QString Caption() const override { return Text; }
    void SetCaption(const QString& T) override { Text = T; }
    void DruckenVerbergen() override { Drucken = false; }
    int ShowModal() override
    {
        Log.Gezeigt << QStringLiteral("%1|%2|%3").arg(Text, ZaPos.Filtered() ? ZaPos.Filter() : QString()).arg(Drucken);
        if (Log.Werfen)
            throw Exception(QStringLiteral("Fenster fehlgeschlagen"));
        return mrOk;
    }
    Protokoll& Log;
    TTempTable& ZaPos;
    QString Text = QStringLiteral("Abrechnungspositionen");
    bool Drucken = true;
};

class PlanSummenTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    SummenSession* S = nullptr;
    int Buchung = 0;
    ZaPosDouble::Protokoll Fenster;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        S = &EigeneSitzungOeffnen<SummenSession>(H);
        Settings.DatenPfad = DataDir();
        H->tblBelege.Append();
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(50);
        H->tblBelege.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(0);
        H->tblBelege.Post();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
        Schalter(true, true, 0);
        S->Dialoge.Registrieren(QStringLiteral("TfrmZaPos"),
                                [this] { return std::make_unique<ZaPosDouble>(Fenster, S->tblTZaPos); });
        ZaPosTabelle();
        Calls.clear();
    }

    // The booking's laboratory and practice boxes and its practice fee.
    void Schalter(bool Labor, bool Praxis, double Honorar)
    {
        TTable& B = S->tblBuchung;
        B.Edit();
        B.FieldByName(QStringLiteral("Labor")).SetAsBoolean(Labor);
        B.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(Praxis);
        B.FieldByName(QStringLiteral("ZaHonorar")).SetAsFloat(Honorar);
        B.Post();
    }

    void Beleg(const char* Feld, const QVariant& Wert)
    {
        H->tblBelege.Edit();
        H->tblBelege.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        H->tblBelege.Post();
    }

    // tSu.DB's practice positions as the practice expansion leaves them:
    // the fields the sums read.
    void ZaPosTabelle()
    {
        TTempTable& T = S->tblTZaPos;
        TZaPosFelderAnlegen(T);
        if (!T.Active())
            T.Open();
    }

    // A practice position as the practice expansion leaves it.
    void ZaPos(int Ebene, const QString& Nummer, int Kenner, double Kasse, double Privat, double Abzug = 0)
    {
        TTempTable& T = S->tblTZaPos;
        T.Append();
        T.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
        T.FieldByName(QStringLiteral("Liste")).SetAsInteger(1);
        T.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        T.FieldByName(QStringLiteral("KoTr")).SetAsInteger(0);
        T.FieldByName(QStringLiteral("Abdingung")).SetAsInteger(0);
        T.FieldByName(QStringLiteral("Kenner")).SetAsInteger(Kenner);
        T.FieldByName(QStringLiteral("WertKasse")).SetAsFloat(Kasse);
        T.FieldByName(QStringLiteral("WertPrivat")).SetAsFloat(Privat);
        T.FieldByName(QStringLiteral("WertAbzug")).SetAsFloat(Abzug);
        T.Post();
    }

    void Zuschuss(const QString& Nummer, double Menge, int PlanungNr = 0)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSRVPOS.DB"));
        T.Open();
        T.Append();
        T.FieldByName(QStringLiteral("Referenz")).SetValue(
            S->tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).Value());
        T.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(PlanungNr);
        T.FieldByName(QStringLiteral("RVNummer")).SetAsString(Nummer);
        T.FieldByName(QStringLiteral("Menge")).SetAsFloat(Menge);
        T.FieldByName(QStringLiteral("Manuell")).SetAsBoolean(true);
        T.Post();
    }

    void Allowance(const QString& Nummer, double Betrag)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSRV.DB"));
        T.Open();
        if (T.FindKey({Nummer}))
            T.Edit();
        else
            T.Append();
        T.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        T.FieldByName(QStringLiteral("Festzuschuss")).SetAsFloat(Betrag);
        T.Post();
    }

    void BelegReferenzSetzen(int Referenz)
    {
        TTable& B = S->tblBuchung;
        B.Edit();
        B.FieldByName(QStringLiteral("BelegReferenz")).SetAsInteger(Referenz);
        B.Post();
    }

    double Su(const char* Feld)
    {
        S->TtblSummen.First();
        return S->TtblSummen.FieldByName(QLatin1String(Feld)).AsFloat();
    }
};

}  // namespace

TEST_F(PlanSummenTest, TheChartIsActiveForTheRunsBelow)
{
    ASSERT_TRUE(S->Schema && S->Schema->Active());
}

// Steps 1 to 14 on level 2 with both boxes: the expansion with the positions
// kept, the voucher lines, the laboratory amounts of the totals, the
// practice sums and the share; the stale mark and the screen come back.
TEST_F(PlanSummenTest, ARunFillsTheSumsFromTheTotalsThePracticePositionsAndTheSubsidy)
{
    BelegReferenzSetzen(Buchung);
    ZaPos(2, QStringLiteral("13"), 0, 40.00, 5.50, -3.00);  // Abzug not summed
    ZaPos(2, QStringLiteral("98H"), 0, 0, 12.25);
    ZaPos(2, QStringLiteral("MAT"), 1, 7.10, 1.00);
    ZaPos(3, QStringLiteral("13"), 0, 999, 999);  // another level
    Allowance(QStringLiteral("9.1"), 100.00);
    Zuschuss(QStringLiteral("9.1"), 1);
    S->Anzeige.btnSumme.RoteSchrift = true;

    S->SummenBerechnen();

    EXPECT_EQ(Calls, (QStringList{"LaborPositionenBerechnen(behalten)", "BelegZeilenBauen", "BelegSummenBerechnen"}));
    EXPECT_FALSE(S->PositionenBehalten);
    EXPECT_DOUBLE_EQ(Su("LaborKasse"), 100.10);
    EXPECT_DOUBLE_EQ(Su("LaborPrivat"), 20.20);
    EXPECT_DOUBLE_EQ(Su("LaborMat"), 30.30);
    EXPECT_DOUBLE_EQ(Su("LaborGesamt"), 150.60);
    EXPECT_DOUBLE_EQ(Su("PraxisKasse"), 40.00);
    EXPECT_DOUBLE_EQ(Su("PraxisPrivat"), 5.50 + 12.25);
    EXPECT_DOUBLE_EQ(Su("PraxisMat"), 8.10);
    // 40.00 + 17.75 + 8.10 = 65.85
    EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), 65.85);
    // 100.00 × -2 × 0.01 × 50 = -100.00
    EXPECT_DOUBLE_EQ(Su("Festzuschuss"), -100.00);
    // 150.60 + 65.85 - 100.00 = 116.45
    EXPECT_DOUBLE_EQ(Su("PatAnteil"), 116.45);
    EXPECT_DOUBLE_EQ(Su("LaborKassePrivat"), 120.30);
    EXPECT_DOUBLE_EQ(Su("PraxisKassePrivat"), 57.75);
    EXPECT_DOUBLE_EQ(Su("Gesamt"), 216.45);
    EXPECT_DOUBLE_EQ(S->tblBuchung.FieldByName(QStringLiteral("ZaHonorar")).AsFloat(), 65.85);
    EXPECT_FALSE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    EXPECT_FALSE(S->Anzeige.Sanduhr);
    EXPECT_TRUE(Fenster.Gezeigt.isEmpty()) << "no window outside the button's run";
    EXPECT_EQ(Fenster.Erzeugt, Fenster.Freigegeben);
    EXPECT_FALSE(S->tblTZaPos.Filtered());
    ExpectNothingAsked();
}

// The switches of the run, each on a fresh sums record.
TEST_F(PlanSummenTest, TheBoxesAndTheLevelDecideWhatIsComputed)
{
    ZaPos(2, QStringLiteral("13"), 0, 40.00, 0);

    // Neither box: nothing but the stale mark.
    Schalter(false, false, 12.00);
    S->Anzeige.stRate.Caption = QStringLiteral("alt");
    S->Anzeige.btnSumme.RoteSchrift = true;
    S->SummenBerechnen();
    EXPECT_TRUE(Calls.isEmpty()) << Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(S->TtblSummen.IsEmpty());
    EXPECT_EQ(S->Anzeige.stRate.Caption, QStringLiteral("alt"));
    EXPECT_FALSE(S->Anzeige.btnSumme.RoteSchrift);

    // Practice only: the voucher lines are rebuilt, the laboratory stays 0.
    Schalter(false, true, 12.00);
    S->SummenBerechnen();
    EXPECT_EQ(Calls, (QStringList{"LaborPositionenBerechnen(behalten)", "BelegZeilenBauen"}));
    EXPECT_DOUBLE_EQ(Su("LaborGesamt"), 0);
    EXPECT_DOUBLE_EQ(Su("LaborKasse"), 0);
    EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), 40.00);

    // Laboratory only: the fee typed into the header is the practice total.
    Schalter(true, false, 12.00);
    S->SummenBerechnen();
    EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), 12.00);
    EXPECT_DOUBLE_EQ(Su("LaborGesamt"), 150.60);

    // Practice checked, but its positions sum to zero: the sums show the
    // computed zero, the booking keeps its fee.
    S->tblTZaPos.First();
    S->tblTZaPos.Delete();
    Schalter(true, true, 12.00);
    S->SummenBerechnen();
    EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), 0);
    EXPECT_DOUBLE_EQ(S->tblBuchung.FieldByName(QStringLiteral("ZaHonorar")).AsFloat(), 12.00);

    // Level 0: no practice sums, the fee shows although practice is checked.
    ZaPos(0, QStringLiteral("13"), 0, 40.00, 0);
    EbeneSetzen(0);
    Schalter(true, true, 12.00);
    S->SummenBerechnen();
    EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), 12.00);
}

// The run needs the photographic chart active: without it nothing is
// computed and the screen stays as it was. Practice sums come from the
// positions on the therapy levels up to 99; the findings level 100 shows
// the typed fee like level 0.
TEST_F(PlanSummenTest, AnInactiveChartComputesNothingAndTheFindingsLevelHundredHasNoPracticeSums)
{
    Schalter(true, true, 12.00);
    S->Schema->SetActive(false);
    S->Anzeige.stRate.Caption = QStringLiteral("alt");
    S->SummenBerechnen();
    EXPECT_TRUE(Calls.isEmpty()) << Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(S->TtblSummen.IsEmpty());
    EXPECT_EQ(S->Anzeige.stRate.Caption, QStringLiteral("alt"));
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    S->Schema->SetActive(true);

    const struct {
        int Ebene;
        double PraxisGesamt;
    } Faelle[] = {{1, 40.00}, {99, 40.00}, {100, 12.00}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Ebene);
        ZaPos(F.Ebene, QStringLiteral("13"), 0, 40.00, 0);
        EbeneSetzen(F.Ebene);
        Schalter(true, true, 12.00);
        S->SummenBerechnen();
        EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), F.PraxisGesamt);
    }
}

// The practice window comes once, for the button's run, on levels 1 to 99;
// it is captioned with the level's text, sees its level's rows only and
// shows its print button.
TEST_F(PlanSummenTest, ThePracticeWindowShowsOnceForTheButtonsRunOnPlanLevels)
{
    S->Anzeige.cbPlanungNr.Items = {QStringLiteral("Regelversorgung\t1"), QStringLiteral("1.Therapieplan\t2")};
    S->btnSummeClick();
    EXPECT_EQ(Fenster.Gezeigt, QStringList{QStringLiteral("Abrechnungspositionen (1.Therapieplan)|PlanungNr=2|1")});
    EXPECT_EQ(Calls, (QStringList{"LaborPositionenBerechnen(behalten)", "BelegZeilenBauen", "BelegZeilenBauen",
                                  "BelegSummenBerechnen"}));
    EXPECT_EQ(Fenster.Erzeugt, 1) << "the practice sums build no hidden window";
    EXPECT_EQ(Fenster.Erzeugt, Fenster.Freigegeben);
    EXPECT_FALSE(S->ZaPosFensterZeigen);
    EXPECT_FALSE(S->tblTZaPos.Filtered());
    EXPECT_TRUE(S->tblTZaPos.Filter().isEmpty());

    Fenster.Gezeigt.clear();
    S->SummenBerechnen();
    EXPECT_TRUE(Fenster.Gezeigt.isEmpty());

    EbeneSetzen(0);
    S->btnSummeClick();
    EXPECT_TRUE(Fenster.Gezeigt.isEmpty());
    EbeneSetzen(100);
    S->btnSummeClick();
    EXPECT_TRUE(Fenster.Gezeigt.isEmpty());
}

// A run not started by the button shows no practice window, so it builds
// none (the real window, behind a counter): the positions come out of the
// run as they went in, unfiltered, the cursor where the practice sums' walk
// leaves it. The button's run builds the one window it shows.
TEST_F(PlanSummenTest, ARunWithoutTheButtonBuildsNoPracticeWindowAndLeavesThePositionsAsTheyWere)
{
    int Gebaut = 0;
    S->Dialoge.Registrieren(QStringLiteral("TfrmZaPos"), [this, &Gebaut] {
        ++Gebaut;
        return std::make_unique<TFensterDialog<TfrmZaPos>>(std::make_unique<TfrmZaPos>(*S),
                                                           [](TfrmZaPos&) { return int(mrOk); });
    });
    ZaPos(2, QStringLiteral("13"), 0, 40.00, 5.50);
    ZaPos(3, QStringLiteral("13"), 0, 999, 999);
    ZaPos(2, QStringLiteral("98H"), 0, 0, 12.25);
    TTempTable& T = S->tblTZaPos;
    auto Zeilen = [&T] {
        QStringList Z;
        for (T.First(); !T.Eof(); T.Next())
            Z << QStringLiteral("%1|%2|%3|%4")
                     .arg(T.FieldByName(QStringLiteral("PlanungNr")).AsString(),
                          T.FieldByName(QStringLiteral("Nummer")).AsString(),
                          T.FieldByName(QStringLiteral("WertKasse")).AsString(),
                          T.FieldByName(QStringLiteral("WertPrivat")).AsString());
        return Z;
    };
    const QStringList Vorher = Zeilen();
    const QString Index = T.IndexFieldNames() + T.IndexName();
    T.First();

    S->SummenBerechnen();

    EXPECT_EQ(Gebaut, 0);
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());
    EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), 57.75);
    EXPECT_FALSE(T.Filtered());
    EXPECT_TRUE(T.Filter().isEmpty());
    EXPECT_EQ(T.IndexFieldNames() + T.IndexName(), Index);
    EXPECT_TRUE(T.Eof());
    EXPECT_EQ(T.FieldByName(QStringLiteral("PlanungNr")).AsInteger(), 3) << "on the last row of the walk";
    EXPECT_EQ(Zeilen(), Vorher);

    S->btnSummeClick();
    EXPECT_EQ(Gebaut, 1);
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList{QStringLiteral("TfrmZaPos")});
    EXPECT_FALSE(T.Filtered());
}

TEST_F(PlanSummenTest, AFailingWindowStillReleasesItAndGivesTheScreenBack)
{
    Fenster.Werfen = true;
    S->Anzeige.btnSumme.RoteSchrift = true;
    EXPECT_THROW(S->btnSummeClick(), Exception);
    EXPECT_EQ(Fenster.Gezeigt.size(), 1);
    EXPECT_EQ(Fenster.Erzeugt, Fenster.Freigegeben);
    EXPECT_FALSE(S->ZaPosFensterZeigen);
    EXPECT_FALSE(S->PositionenBehalten);
    EXPECT_FALSE(S->SummenLaufen);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    EXPECT_FALSE(S->Anzeige.Sanduhr);
    EXPECT_FALSE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_FALSE(S->tblTZaPos.Filtered());

    // The expansion failing resets the positions flag too.
    Fenster.Werfen = false;
    S->Failing << QStringLiteral("LaborPositionenBerechnen");
    EXPECT_THROW(S->SummenBerechnen(), Exception);
    EXPECT_FALSE(S->PositionenBehalten);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
}

// A run asked for while one lets messages run is answered by that run.
TEST_F(PlanSummenTest, ARunStartedInsideARunReturnsAtOnce)
{
    int Innen = -1;
    S->Dialoge.Registrieren(QStringLiteral("TfrmZaPos"), [this, &Innen] {
        auto D = std::make_unique<TSkriptDialog>(mrOk, [this, &Innen] {
            const QStringList Vorher = Calls;
            S->SummenBerechnen();
            Innen = int(Calls.size() - Vorher.size());
        });
        return D;
    });
    S->btnSummeClick();
    EXPECT_EQ(Innen, 0);
}

// Subsidy: the rows' allowances summed, each rounded, then scaled by the
// share; the patient's share never below 0.
TEST_F(PlanSummenTest, TheSubsidyAndThePatientShare)
{
    BelegReferenzSetzen(Buchung);
    Allowance(QStringLiteral("9.1"), 100.00);
    Allowance(QStringLiteral("9.2"), 55.55);
    Zuschuss(QStringLiteral("9.1"), 1);
    Zuschuss(QStringLiteral("9.2"), 2);
    Zuschuss(QStringLiteral("9.2"), 5, 2);          // another level's row: not the booking's
    Zuschuss(QStringLiteral("7.7"), 3, 0);          // no allowance: counts 0
    Beleg("PatAnteil", 65);
    Schalter(false, false, 0);
    S->TtblSummen.Open();
    S->TtblSummen.Edit();
    S->TtblSummen.FieldByName(QStringLiteral("LaborGesamt")).SetAsFloat(500);
    S->TtblSummen.FieldByName(QStringLiteral("PraxisGesamt")).SetAsFloat(300);
    S->TtblSummen.Post();

    S->FestzuschussBerechnen();
    // 1 × 100.00 + RM(2 × 55.55) = 211.10; RM(211.10 × -2 × 0.01 × 65) = -274.43
    EXPECT_DOUBLE_EQ(Su("Festzuschuss"), -274.43);
    // 500 + 300 - 274.43 = 525.57
    EXPECT_DOUBLE_EQ(Su("PatAnteil"), 525.57);

    Allowance(QStringLiteral("9.1"), 740.00);
    S->FestzuschussBerechnen();
    // (740 + 111.10) × -1.3 = -1106.43; 800 - 1106.43 is below 0
    EXPECT_DOUBLE_EQ(Su("Festzuschuss"), -1106.43);
    EXPECT_DOUBLE_EQ(Su("PatAnteil"), 0);
    EXPECT_FALSE(S->tblPRV.Active()) << "the subsidy rows are closed again";
}

// One rule for the subsidy: rows are summed before the share scales them.
// A window that rounds each row's scaled amount would differ by a cent.
TEST_F(PlanSummenTest, TheStoredSubsidyScalesTheSumNotEachRow)
{
    BelegReferenzSetzen(Buchung);
    Allowance(QStringLiteral("9.3"), 0.05);
    Allowance(QStringLiteral("9.4"), 0.05);
    Zuschuss(QStringLiteral("9.3"), 1);
    Zuschuss(QStringLiteral("9.4"), 1);
    Beleg("PatAnteil", 65);
    S->FestzuschussBerechnen();
    // RM(0.10 × -1.3) = -0.13; per row RM(RM(0.05) × 65 × 0.02) = 0.07, twice 0.14
    EXPECT_DOUBLE_EQ(Su("Festzuschuss"), -0.13);
    EXPECT_DOUBLE_EQ(FestzuschussZeile(1, 0.05, 65), 0.07);
    // A row as the allowance window shows it: its unit amount at the share
    // first, RM(65 × 55.55 × 0.02 = 72.215) = 72.22, times 2 = 144.44, a cent
    // above the stored RM(111.10 × 1.3) = 144.43.
    EXPECT_DOUBLE_EQ(FestzuschussZeile(2, 55.55, 65), 144.44);
}

// The subsidy rounds half a cent away from zero, so a stored subsidy on a
// half cent is the larger one and the patient pays the cent less. Shares
// 65 and 75 put an allowance ending in 5 (or 1) on a half cent; 50 and 100
// never do. The laboratory amount of 100.00 shows the subsidy in the share.
TEST_F(PlanSummenTest, ASubsidyOnAHalfCentRoundsAwayFromZero)
{
    struct Fall {
        double Anteil, Zuschuss, Festzuschuss, PatAnteil;
        const char* Warum;
    } const Faelle[] = {
        {65, 55.55, -72.22, 27.78, "55.55 x 1.3 = 72.215"},
        {65, 0.05, -0.07, 99.93, "0.05 x 1.3 = 0.065"},
        {65, 0.15, -0.20, 99.80, "0.15 x 1.3 = 0.195"},
        {75, 0.01, -0.02, 99.98, "0.01 x 1.5 = 0.015"},
        {75, 33.33, -50.00, 50.00, "33.33 x 1.5 = 49.995"},
        {65, 55.54, -72.20, 27.80, "55.54 x 1.3 = 72.202: below the half"},
        {65, 55.56, -72.23, 27.77, "55.56 x 1.3 = 72.228: above the half"},
        {50, 55.55, -55.55, 44.45, "share 50: the allowance itself"},
        {100, 55.55, -111.10, 0, "share 100: twice, above the laboratory amount"},
        {50, 100.50, -100.50, 0, "share 50: half a euro above the laboratory amount"},
    };
    BelegReferenzSetzen(Buchung);
    Zuschuss(QStringLiteral("9.5"), 1);
    Schalter(false, false, 0);
    S->TtblSummen.Open();
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Warum);
        Allowance(QStringLiteral("9.5"), F.Zuschuss);
        Beleg("PatAnteil", F.Anteil);
        S->TtblSummen.Edit();
        S->TtblSummen.FieldByName(QStringLiteral("LaborGesamt")).SetAsFloat(100);
        S->TtblSummen.FieldByName(QStringLiteral("PraxisGesamt")).SetAsFloat(0);
        S->TtblSummen.Post();
        S->FestzuschussBerechnen();
        EXPECT_DOUBLE_EQ(Su("Festzuschuss"), F.Festzuschuss);
        EXPECT_DOUBLE_EQ(Su("PatAnteil"), F.PatAnteil);
    }
}

TEST_F(PlanSummenTest, TheInstalmentOverTheVouchersTerm)
{
    struct Fall {
        int Laufzeit;
        double Betrag, Rate;
        const char* Warum;
    } const Faelle[] = {
        // q = 1 + 5/1200; 1000 × q^12 × (q - 1) / (q^12 - 1) = 85.6075 → 85.61
        {12, 1000, 85.61, "rate 5 percent"},
        // q = 1 + 7.1/1200; 1234.56 × q^24 × (q - 1) / (q^24 - 1) = 55.3304 → 55.33
        {24, 1234.56, 55.33, "rate 7.1 percent"},
        {6, 1000, 166.67, "rate 0: 1000 / 6 = 166.666…"},
        {112, 1000, 83.33, "subsidised 12 months at the rate of 112 (0): 1000 / 12"},
        {36, 1000, 0, "a term the table does not hold"},
        {100, 1000, 1000, "100 is 0 subsidised months: the amount itself"},
        {12, 0, 0, "nothing to finance"},
    };
    for (const Fall& F : Faelle) {
        Beleg("Laufzeit", F.Laufzeit);
        EXPECT_DOUBLE_EQ(S->RateBerechnen(F.Betrag), F.Rate) << F.Warum;
    }
    // The subsidised term uses the rate stored for it, not that of 12.
    GzsDB->tblKredit.FindKey({112});
    GzsDB->tblKredit.Edit();
    GzsDB->tblKredit.FieldByName(QStringLiteral("Effektiv")).SetAsFloat(5);
    GzsDB->tblKredit.Post();
    Beleg("Laufzeit", 112);
    EXPECT_DOUBLE_EQ(S->RateBerechnen(2500), 214.02);  // 2500 × annuity(5 %, 12) = 214.0187
}

// Step 13: the rate shows after a run with a term; with term 0 the panel
// stays empty and the last instalment is kept.
TEST_F(PlanSummenTest, TheRunShowsTheInstalmentOnlyWithATerm)
{
    Schalter(true, false, 0);
    Beleg("Laufzeit", 6);
    Beleg("EffJahreszins", 3.5);
    S->SummenBerechnen();
    // PatAnteil 150.60 / 6 = 25.10
    EXPECT_DOUBLE_EQ(S->RatenBetrag, 25.10);
    EXPECT_DOUBLE_EQ(S->RatenLaufzeit, 6);
    EXPECT_EQ(S->Anzeige.stRate.Caption, QStringLiteral("mtl. 25,10"));
    EXPECT_DOUBLE_EQ(H->tblBelege.FieldByName(QStringLiteral("EffJahreszins")).AsFloat(), 0);

    // The voucher keeps the interest the rate was computed with, for the
    // patient information that prints both.
    GzsDB->tblKredit.FindKey({112});
    GzsDB->tblKredit.Edit();
    GzsDB->tblKredit.FieldByName(QStringLiteral("Effektiv")).SetAsFloat(5);
    GzsDB->tblKredit.Post();
    Beleg("Laufzeit", 112);
    S->SummenBerechnen();
    EXPECT_DOUBLE_EQ(H->tblBelege.FieldByName(QStringLiteral("EffJahreszins")).AsFloat(), 5);
    EXPECT_DOUBLE_EQ(S->RatenBetrag, 12.89);  // 150.60 × annuity(5 %, 12) = 12.8924
    // A term missing from the list computes no rate and prints no interest.
    Beleg("Laufzeit", 7);
    S->SummenBerechnen();
    EXPECT_DOUBLE_EQ(H->tblBelege.FieldByName(QStringLiteral("EffJahreszins")).AsFloat(), 0);
    Beleg("Laufzeit", 6);
    S->SummenBerechnen();

    Beleg("Laufzeit", 0);
    S->SummenBerechnen();
    EXPECT_TRUE(S->Anzeige.stRate.Caption.isEmpty());
    EXPECT_DOUBLE_EQ(S->RatenBetrag, 25.10);
    EXPECT_DOUBLE_EQ(S->RatenLaufzeit, 6);
}

TEST_F(PlanSummenTest, TheTermListOfTheDemonstrationTable)
{
    S->LaufzeitenFuellen();
    EXPECT_EQ(S->Anzeige.luLaufzeit.Items,
              (QStringList{"Keine\t0", "6 Monate\t6", "12 Monate\t12", "24 Monate\t24", "12 Mon.sub.\t112"}));
    GzsDB->tblKredit.Append();
    GzsDB->tblKredit.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(1);
    GzsDB->tblKredit.Post();
    EXPECT_EQ(TPlanSummen(*S).Laufzeiten().value(1), QStringLiteral("1 Monat\t1"));
}

TEST_F(PlanSummenTest, TheFinancingHandlersEachEndInOneRun)
{
    S->luLaufzeitCloseUp(12);
    EXPECT_EQ(S->Laeufe, 1);
    EXPECT_EQ(H->tblBelege.FieldByName(QStringLiteral("Laufzeit")).AsInteger(), 12);
    EXPECT_TRUE(S->Anzeige.luLaufzeitWeiter);

    S->Laeufe = 0;
    S->Dialoge.Registrieren(QStringLiteral("TdlgKredit"), [this] {
        return std::make_unique<TSkriptDialog>(mrOk, [] {
            GzsDB->tblKredit.Append();
            GzsDB->tblKredit.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(48);
            GzsDB->tblKredit.Post();
        });
    });
    S->btnKreditClick();
    EXPECT_EQ(S->Laeufe, 1);
    EXPECT_TRUE(S->Anzeige.luLaufzeit.Items.contains(QStringLiteral("48 Monate\t48")));

    S->Laeufe = 0;
    S->cbKasseCloseUp(false);
    EXPECT_EQ(S->Laeufe, 0);
    S->cbKasseCloseUp(true);
    EXPECT_EQ(S->Laeufe, 1);
    EXPECT_TRUE(S->Anzeige.cbKasseWeiter);
}

namespace {

// The stored terms, through a cursor of their own.
QStringList GespeicherteLaufzeiten()
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GzsKredit.db"));
    T.Open();
    QStringList L;
    for (T.First(); !T.Eof(); T.Next())
        L << T.FieldByName(QStringLiteral("Laufzeit")).AsString();
    return L;
}

}  // namespace

// The terms dialog on the plan screen's instalment command: a row whose term
// is still 0 is not stored by "OK", nor by the term list refilled after it;
// a store refused for another reason than a term already there keeps the
// dialog open with the reason, and its cancel stores nothing.
TEST_F(PlanSummenTest, TheTermsDialogStoresNoTermOfZeroAndStaysOpenWhenAStoreFails)
{
    const QStringList Vorher = GespeicherteLaufzeiten();
    auto Dialog = [this](std::function<int(TdlgKredit&)> Schritte) {
        S->Dialoge.Registrieren(QStringLiteral("TdlgKredit"), [Schritte] {
            return std::make_unique<TFensterDialog<TdlgKredit>>(std::make_unique<TdlgKredit>(), Schritte);
        });
    };
    TTable& K = GzsDB->tblKredit;

    Dialog([&K](TdlgKredit& D) {
        K.Append();
        K.FieldByName(QStringLiteral("Effektiv")).SetAsFloat(3);
        D.btnOk->click();
        return D.ModalResult();
    });
    S->btnKreditClick();
    EXPECT_EQ(GespeicherteLaufzeiten(), Vorher);

    bool BliebOffen = false;
    const auto AltesBeforePost = K.BeforePost;
    Dialog([&](TdlgKredit& D) {
        D.show();
        K.BeforePost = [](TDataSet&) { DatabaseError(QStringLiteral("Der Datenträger ist voll.")); };
        K.Append();
        K.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(60);
        D.btnOk->click();
        BliebOffen = D.ModalResult() == mrNone;
        K.BeforePost = AltesBeforePost;
        // The row kept for correction is asked about; "Nein" drops it.
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        D.btnCancel->click();
        return D.ModalResult();
    });
    S->btnKreditClick();
    K.BeforePost = AltesBeforePost;
    EXPECT_TRUE(BliebOffen);
    EXPECT_TRUE(MsgTexts().join(QStringLiteral("|")).contains(QStringLiteral("Der Datenträger ist voll.")))
        << MsgTexts().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(GespeicherteLaufzeiten(), Vorher);
}

// A term typed into the grid and left by Esc, "Abbrechen" or the close box:
// each way is "Abbrechen", so the term list refilled after it stores nothing,
// a term of 0 as little as another. Each way asks about the typed row first
// (Esc dropped it without a word); "Nein" drops it.
TEST_F(PlanSummenTest, EveryWayOutOfTheTermsDialogButOkStoresNoTypedTerm)
{
    const QStringList Vorher = GespeicherteLaufzeiten();
    for (const char* Weg : {"Esc", "Abbrechen", "Schließfeld"}) {
        for (const char* Laufzeit : {"0", "48"}) {
            SCOPED_TRACE(std::string(Weg) + " " + Laufzeit);
            int Ergebnis = mrNone;
            S->Dialoge.Registrieren(QStringLiteral("TdlgKredit"), [&] {
                return std::make_unique<TFensterDialog<TdlgKredit>>(std::make_unique<TdlgKredit>(), [&](TdlgKredit& D) {
                    D.show();
                    QApplication::setActiveWindow(&D);
                    TDBGrid* G = D.grdKredit;
                    G->setFocus();
                    QTest::keyClick(G, Qt::Key_Insert);
                    G->setCurrentIndex(G->model()->index(G->Model().CurrentRow(), 0));
                    QTest::keyClick(G, Qt::Key_F2);
                    QWidget* Zelle = QApplication::focusWidget();
                    if (Zelle && Zelle != G) {
                        QTest::keyClicks(Zelle, QLatin1String(Laufzeit));
                        QTest::keyClick(Zelle, Qt::Key_Tab);
                    }
                    EXPECT_NE(GzsDB->tblKredit.State(), dsBrowse);
                    const QString W = QLatin1String(Weg);
                    // A typed row is asked about on the way out; "Nein" drops it.
                    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
                    if (W == QLatin1String("Esc"))
                        QTest::keyClick(G, Qt::Key_Escape);
                    else if (W == QLatin1String("Abbrechen"))
                        QTest::mouseClick(D.btnCancel, Qt::LeftButton);
                    else
                        D.close();
                    Ergebnis = D.ModalResult();
                    return Ergebnis;
                });
            });
            S->btnKreditClick();
            EXPECT_EQ(Ergebnis, mrCancel);
            EXPECT_EQ(GzsDB->tblKredit.State(), dsBrowse);
            EXPECT_EQ(GespeicherteLaufzeiten(), Vorher);
            EXPECT_EQ(MsgTexts().size(), 1);
            TestResponder().Reset();
        }
    }
}

// Esc on a term typed into the grid, its cell still open or left: the
// dialog asks as "Abbrechen" and the close box do. "Abbrechen" keeps the
// dialog and the term, "Ja" stores it.
TEST_F(PlanSummenTest, EscOnATypedTermAsksLikeTheOtherWaysOut)
{
    for (const bool ZelleOffen : {true, false}) {
        SCOPED_TRACE(ZelleOffen);
        TTable& K = GzsDB->tblKredit;
        if (K.FindKey({72})) {
            K.Delete();
        }
        bool BliebOffen = false;
        int Ergebnis = mrNone;
        S->Dialoge.Registrieren(QStringLiteral("TdlgKredit"), [&] {
            return std::make_unique<TFensterDialog<TdlgKredit>>(std::make_unique<TdlgKredit>(), [&](TdlgKredit& D) {
                D.show();
                QApplication::setActiveWindow(&D);
                TDBGrid* G = D.grdKredit;
                G->setFocus();
                QTest::keyClick(G, Qt::Key_Insert);
                G->setCurrentIndex(G->model()->index(G->Model().CurrentRow(), 0));
                QTest::keyClick(G, Qt::Key_F2);
                QWidget* Zelle = QApplication::focusWidget();
                EXPECT_TRUE(Zelle && Zelle != G);
                if (Zelle && Zelle != G) {
                    QTest::keyClicks(Zelle, QStringLiteral("72"));
                    if (!ZelleOffen)
                        QTest::keyClick(Zelle, Qt::Key_Tab);
                }
                ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                BliebOffen = D.isVisible();
                ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(G),
                                Qt::Key_Escape);
                Ergebnis = D.ModalResult();
                return Ergebnis;
            });
        });
        S->btnKreditClick();
        EXPECT_TRUE(BliebOffen);
        EXPECT_EQ(MsgTexts().size(), 2);
        EXPECT_TRUE(GespeicherteLaufzeiten().contains(QStringLiteral("72")))
            << GespeicherteLaufzeiten().join(QLatin1Char(' ')).toStdString();
        TestResponder().Reset();
    }
}

TEST_F(PlanSummenTest, ATypedShareIsCheckedAndOfferedToTheShareList)
{
    auto Anteile = [this] {
        int N = 0;
        TTable& K = S->tblKassAnt;
        if (!K.Active())
            K.Open();
        for (K.First(); !K.Eof(); K.Next())
            ++N;
        return N;
    };
    const int Vorher = Anteile();

    Beleg("PatAnteil", QVariant());
    try {
        S->cbKasseAfterUpdateField();
        ADD_FAILURE() << "an empty share must raise";
    } catch (const Exception& E) {
        EXPECT_EQ(QString::fromUtf8(E.what()), QStringLiteral("Der Kassenanteil sollte nicht nichts sein!"));
    }
    EXPECT_EQ(S->Laeufe, 0);

    S->Anzeige.cbKasse.DropDownCount = 9;
    Beleg("PatAnteil", 57);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Möchten Sie den neuen Kassenanteil auch\r     in der Datenbank speichern ?"));
    S->cbKasseAfterUpdateField();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Anteile(), Vorher + 1);
    EXPECT_EQ(S->Anzeige.cbKasse.DropDownCount, 10);
    EXPECT_EQ(S->Laeufe, 1);

    // Known now: no question; the list stops growing at 10.
    S->cbKasseAfterUpdateField();
    EXPECT_EQ(S->Laeufe, 2);

    Beleg("PatAnteil", 58);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Kassenanteil"));
    S->cbKasseAfterUpdateField();
    EXPECT_EQ(S->Anzeige.cbKasse.DropDownCount, 10);

    Beleg("PatAnteil", 59);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Kassenanteil"));
    S->cbKasseAfterUpdateField();
    EXPECT_EQ(Anteile(), Vorher + 2);
    EXPECT_EQ(S->Laeufe, 4);
}

// The terms dialog: OK keeps a pending term above 0, never a term 0, and a
// term the table already holds is refused with the table's message.
TEST_F(PlanSummenTest, TheTermsDialogPostsOnlyARealTerm)
{
    TTable& K = GzsDB->tblKredit;
    {
        TdlgKredit D;
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Finanzierungs-Daten bearbeiten"));
        EXPECT_EQ(int(D.HelpContext), 28);
        K.Append();
        K.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(0);
        D.btnOkClick();
        EXPECT_EQ(D.ModalResult(), mrOk);
        EXPECT_EQ(K.State(), dsBrowse) << "a term 0 is dropped, not left for the term list's refill to post";
        EXPECT_FALSE(K.FindKey({0}));
    }
    {
        TdlgKredit D;
        K.Append();
        K.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(60);
        K.FieldByName(QStringLiteral("Effektiv")).SetAsFloat(8.5);
        D.btnOkClick();
        EXPECT_TRUE(K.FindKey({60}));
    }
    {
        TdlgKredit D;
        K.Append();
        K.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(12);
        D.btnOkClick();
        EXPECT_EQ(D.ModalResult(), mrOk);
        EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Eintrag bereits vorhanden !")});
    }
}

// The terms dialog's keys: Enter leaves a button for the next control but is
// the grid's own inside it, Ctrl+Down and Ctrl+Up move the focus, Esc
// cancels.
TEST_F(PlanSummenTest, TheTermsDialogsKeys)
{
    TdlgKredit D;
    D.show();
    QApplication::setActiveWindow(&D);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    D.btnOk->setFocus();
    QTest::keyClick(D.btnOk, Qt::Key_Return);
    EXPECT_EQ(D.ModalResult(), mrNone) << "Enter moves on, it does not press the button";
    EXPECT_EQ(QApplication::focusWidget(), D.btnCancel);
    QTest::keyClick(D.btnCancel, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), D.btnOk);
    QTest::keyClick(D.btnOk, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), D.btnCancel);
    D.grdKredit->setFocus();
    QTest::keyClick(D.grdKredit, Qt::Key_Return);
    QWidget* Fokus = QApplication::focusWidget();
    EXPECT_TRUE(Fokus == D.grdKredit || D.grdKredit->isAncestorOf(Fokus))
        << (Fokus ? Fokus->metaObject()->className() : "keiner");
    EXPECT_EQ(D.ModalResult(), mrNone) << "Enter in the grid does not close the dialog";
    QTest::keyClick(D.grdKredit, Qt::Key_Escape);
    EXPECT_EQ(D.ModalResult(), mrCancel);
}

// The run prices catalogue and plan as they stood at one commit: while it
// runs, another station cannot commit into a shared table the run has read,
// and once the run is over it can.
TEST_F(PlanSummenTest, WhileTheRunRunsNoOtherStationCommitsIntoTheSharedTablesItReadAndAfterwardsOneCan)
{
    BelegReferenzSetzen(Buchung);
    ZaPos(2, QStringLiteral("13"), 0, 40.00, 5.50);
    const QString Tabelle = H->tblBelege.TableName();
    // Python's SQLite asks for the file's exclusive lock without waiting and
    // gives it back at once, writing nothing.
    auto AndereStation = [&] {
        return QString::fromUtf8(RunPython(QStringLiteral("import os, sqlite3, sys\n"
                                                          "d, t = sys.argv[1], sys.argv[2].upper()\n"
                                                          "f = [n for n in os.listdir(d) if n.upper() in (t, t + '.DB')][0]\n"
                                                          "c = sqlite3.connect(os.path.join(d, f), timeout=0, isolation_level=None)\n"
                                                          "try:\n"
                                                          "    c.execute('BEGIN EXCLUSIVE')\n"
                                                          "    c.execute('ROLLBACK')\n"
                                                          "    print('commits')\n"
                                                          "except sqlite3.OperationalError:\n"
                                                          "    print('waits')\n"),
                                           {DataDir(), Tabelle}))
            .trimmed()
            .toStdString();
    };
    std::string ImLauf;
    S->MittenImLauf = [&] {
        // The voucher as the run reads it.
        H->tblBelege.Refresh();
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).AsFloat();
        ImLauf = AndereStation();
    };

    S->SummenBerechnen();
    S->MittenImLauf = nullptr;

    EXPECT_EQ(ImLauf, "waits");
    EXPECT_EQ(AndereStation(), "commits");
    EXPECT_DOUBLE_EQ(Su("PraxisGesamt"), 45.50);
}
