// The print choice of the plan screen: which documents it offers, how it
// stacks them, where each choice leads, and the plan comparison's return to
// the level shown before.
#include "tests/programsupport/PlanFixture.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "documents/DruckAblauf.h"
#include "documents/DruckAuswahl.h"
#include "documents/FormularAuswahl.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "tests/support/MsgScript.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The documents' routines record their call; the standard-care check and
// the plan comparison run for real when asked.
class AuswahlSitzung : public RecordingSession {
public:
    QStringList Gerufen;
    bool Regelversorgung = true;
    bool EchteRegelversorgung = false, EchterPlanVergleich = false;

    void PraxisKalkulationDrucken(int Kopien) override { Gerufen << S("Praxiskalkulation %1").arg(Kopien); }
    void LaborKalkulationDrucken(int Kopien) override { Gerufen << S("Laborkalkulation %1").arg(Kopien); }
    void AnkaufanfrageDrucken() override { Gerufen << S("Ankaufanfrage"); }
    void EinverstaendnisDrucken() override { Gerufen << S("Einverstaendnis"); }
    void tshZahnkreuzEnter() override { Gerufen << S("Zahnkreuz"); }
    bool RegelversorgungPruefen() override
    {
        Gerufen << S("RegelversorgungPruefen");
        return EchteRegelversorgung ? TPlanSitzung::RegelversorgungPruefen() : Regelversorgung;
    }
    void PlanVergleichZeigen() override
    {
        Gerufen << S("PlanVergleichZeigen");
        if (EchterPlanVergleich)
            TPlanSitzung::PlanVergleichZeigen();
    }
};

class DruckAuswahlTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    AuswahlSitzung* Z = nullptr;
    int Buchung = 0;
    int Antwort = mrCancel;
    // What the dialog showed: the captions of the visible buttons.
    QStringList Angeboten;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<AuswahlSitzung>(H);
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        Praxis(true);
        Z->PatientenInfoLauf = [this](bool Senden) {
            Z->Gerufen << (Senden ? S("PatientenInfo gesendet") : S("PatientenInfo"));
        };
        DruckDialogeRegistrieren(Z->Dialoge, *Z, nullptr);
        Z->Dialoge.Registrieren(S("TdlgDruckAuswahl"), [this] {
            return std::make_unique<TFensterDialog<TdlgDruckAuswahl>>(
                std::make_unique<TdlgDruckAuswahl>(), [this](TdlgDruckAuswahl& D) {
                    EXPECT_EQ(dlgDruckAuswahl, &D);
                    EXPECT_FALSE(SendeModus);
                    for (QPushButton* K : D.Knoepfe())
                        if (K->isVisibleTo(&D))
                            Angeboten << K->text();
                    return Antwort;
                });
        });
        Settings.DruckAnzahl[0] = 3;
        SendeModus = false;
    }

    void TearDown() override
    {
        SendeModus = false;
        PlanSessionTest::TearDown();
    }

    void Praxis(bool Wert)
    {
        Z->tblBuchung.Edit();
        Z->tblBuchung.FieldByName(S("Praxis")).SetAsBoolean(Wert);
        Z->tblBuchung.Post();
    }

    static void AlleSendeSchalter(bool Wert)
    {
        Settings.SendKostenanfrage = Settings.SendLaborAuftrag = Settings.SendLaborBeleg = Settings.SendPraxisBeleg =
            Settings.SendPatInfo = Settings.SendAAEE = Wert;
    }
};

const QStringList AlleKnoepfe{S("&Kostenanfrage"),          S("Labor&auftrag"),  S("&Laborkalkulation"),
                              S("&Praxiskalkulation"),      S("Patienten&information"), S("Lösungsvorschläge"),
                              S("HKP && Zusatzformulare"),  S("Ankaufa&nfrage"), S("&Einverständniserklärung")};

// Step 3 of the print button: 30 + 26 n for the n-th visible button, cancel
// and help below them, the dialog's height from the help button.
TEST(DruckKnoepfeStapeln, TopsOfTheVisibleButtonsCancelHelpAndHeight)
{
    struct Fall {
        const char* Name;
        TDruckKnoepfe Sichtbar;
        std::array<int, DruckKnopfAnzahl> Oben;
        int Abbrechen, Hilfe, Hoehe;
    };
    const Fall Faelle[] = {
        {"nur Lösungsvorschläge", {false, false, false, false, false, true, false, false, false},
         {-1, -1, -1, -1, -1, 30, -1, -1, -1}, 60, 90, 154},
        {"alle", {true, true, true, true, true, true, true, true, true},
         {30, 56, 82, 108, 134, 160, 186, 212, 238}, 268, 298, 362},
        {"Übergaberegel", {true, true, true, false, true, true, false, true, true},
         {30, 56, 82, -1, 108, 134, -1, 160, 186}, 216, 246, 310},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        const TDruckStapel St = DruckKnoepfeStapeln(F.Sichtbar, 25);
        EXPECT_EQ(St.Oben, F.Oben);
        EXPECT_EQ(St.Abbrechen, F.Abbrechen);
        EXPECT_EQ(St.Hilfe, F.Hilfe);
        EXPECT_EQ(St.Hoehe, F.Hoehe);
    }
}

TEST_F(DruckAuswahlTest, TheDialogCarriesItsCaptionsAndStacksOnlyTheVisibleButtons)
{
    TdlgDruckAuswahl D;
    EXPECT_EQ(D.windowTitle(), S("Druck-Auswahl"));
    EXPECT_EQ(D.Label1->text(), S("Was soll gedruckt werden ?"));
    EXPECT_EQ(int(D.HelpContext), 44);
    QStringList Texte;
    for (QPushButton* K : D.Knoepfe())
        Texte << K->text();
    EXPECT_EQ(Texte, AlleKnoepfe);
    EXPECT_EQ(D.BitBtn6->text(), S("Abbrechen"));

    // Every send setting off: "Lösungsvorschläge" alone at 30, cancel at 60, help at 90.
    AlleSendeSchalter(false);
    D.KnoepfeSetzen(TDruckAblauf(*Z).Sichtbar());
    for (QPushButton* K : D.Knoepfe())
        EXPECT_EQ(K->isVisibleTo(&D), K == D.BitBtn10) << K->objectName().toStdString();
    EXPECT_EQ(D.BitBtn10->y(), 30);
    EXPECT_EQ(D.BitBtn6->y(), 60);
    EXPECT_EQ(D.BitBtn7->y(), 90);
    EXPECT_EQ(D.height(), 90 + D.BitBtn7->height() + 39);

    // A button's click ends the dialog with its result.
    D.BitBtn8->click();
    EXPECT_EQ(D.ModalResult(), int(dwAnkaufanfrage));
}

// The practice calculation and "HKP && Zusatzformulare" show together: by the
// setting, the booking's practice billing and the hand-over rule.
TEST_F(DruckAuswahlTest, PracticeCalculationAndFormsFollowSettingBookingAndHandOver)
{
    struct Fall {
        const char* Name;
        bool Setting, Praxis, DsWin, Regelversorgung, Therapieplan;
        int Ebene;
        bool Angeboten;
    };
    const Fall Faelle[] = {
        {"alles an", true, true, false, false, false, 2, true},
        {"Einstellung aus", false, true, false, false, false, 2, false},
        {"ohne Praxisabrechnung", true, false, false, false, false, 2, false},
        {"DS-WIN-Regelversorgung auf Ebene 1", true, true, true, true, false, 1, false},
        {"DS-WIN-Regelversorgung auf Therapieebene", true, true, true, true, false, 2, true},
        {"DS-WIN-Therapieplan auf Therapieebene", true, true, true, false, true, 3, false},
        {"DS-WIN-Therapieplan auf Ebene 1", true, true, true, false, true, 1, true},
        {"Importmarken ohne DS-WIN", true, true, false, true, true, 1, true},
        {"DS-WIN ohne Importmarken", true, true, true, false, false, 1, true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Settings.SendPraxisBeleg = F.Setting;
        Praxis(F.Praxis);
        Z->ModusDsWin = F.DsWin;
        Z->StandardCareImported = F.Regelversorgung;
        Z->TherapyPlanImported = F.Therapieplan;
        EbeneSetzen(F.Ebene);
        const TDruckKnoepfe K = TDruckAblauf(*Z).Sichtbar();
        EXPECT_EQ(K[3], F.Angeboten);
        EXPECT_EQ(K[6], F.Angeboten);
        EXPECT_TRUE(K[5]);
    }
}

TEST_F(DruckAuswahlTest, EachSettingGovernsItsOwnButton)
{
    AlleSendeSchalter(true);
    EXPECT_EQ(TDruckAblauf(*Z).Sichtbar(), (TDruckKnoepfe{true, true, true, true, true, true, true, true, true}));
    Settings.SendKostenanfrage = false;
    Settings.SendLaborBeleg = false;
    Settings.SendAAEE = false;
    EXPECT_EQ(TDruckAblauf(*Z).Sichtbar(),
              (TDruckKnoepfe{false, true, false, true, true, true, true, false, false}));
}

// Every modal result reaches its routine; the calculations get the copies of
// class 0, the kinds of later Parts are reached through their windows.
TEST_F(DruckAuswahlTest, EachChoiceReachesItsRoutine)
{
    struct Fall {
        int Wahl;
        QStringList Gerufen;
        QStringList Fenster;
    };
    const Fall Faelle[] = {
        {dwKostenanfrage, {S("Zahnkreuz")}, {S("TdlgKostenAnfrage")}},
        {dwLaborauftrag, {S("Zahnkreuz")}, {S("TdlgLaborAuftrag")}},
        {dwLaborkalkulation, {S("Laborkalkulation 3")}, {}},
        {dwPraxiskalkulation, {S("Praxiskalkulation 3")}, {}},
        {dwPatienteninformation, {S("PatientenInfo")}, {}},
        {dwLoesungsvorschlaege, {S("PlanVergleichZeigen")}, {}},
        {dwHKPFormulare, {S("RegelversorgungPruefen")}, {S("TdlgFormularAuswahl")}},
        {dwAnkaufanfrage, {S("Ankaufanfrage")}, {}},
        {dwEinverstaendnis, {S("Einverstaendnis")}, {}},
        {mrCancel, {}, {}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Wahl);
        Z->Gerufen.clear();
        Z->Dialoge.Aufrufe.clear();
        Angeboten.clear();
        Antwort = F.Wahl;
        SendeModus = true;  // left over from a send: the choice clears it
        int Hilfe = -1;
        Z->Dialoge.Registrieren(S("TdlgFormularAuswahl"), [&] {
            auto D = std::make_unique<TdlgFormularAuswahl>(*Z);
            return std::make_unique<TFensterDialog<TdlgFormularAuswahl>>(std::move(D), [&](TdlgFormularAuswahl& F_) {
                Hilfe = F_.HelpContext;
                EXPECT_EQ(dlgFormularAuswahl, &F_);
                return int(mrCancel);
            });
        });
        Z->btnDruckenClick();
        EXPECT_EQ(Z->Gerufen, F.Gerufen);
        EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList{S("TdlgDruckAuswahl")} + F.Fenster);
        EXPECT_EQ(Z->DruckAuswahlErgebnis, F.Wahl);
        EXPECT_EQ(Angeboten, AlleKnoepfe);
        EXPECT_FALSE(SendeModus);
        EXPECT_EQ(Hilfe, F.Wahl == dwHKPFormulare ? 79 : -1);
        EXPECT_EQ(dlgDruckAuswahl, nullptr);
    }
}

// The send button goes straight to the patient information, without the
// choice; an open edit of the booking is posted first.
TEST_F(DruckAuswahlTest, TheSendButtonSkipsTheChoiceAndAnEditIsPostedFirst)
{
    {
        Z->tblBuchung.Edit();
        Z->tblBuchung.FieldByName(S("Arbeitsart")).SetAsString(S("Brücke"));
    }
    SendeModus = true;
    Z->btnDruckenClick(true);
    EXPECT_EQ(Z->Gerufen, QStringList{S("PatientenInfo gesendet")});
    EXPECT_TRUE(Z->Dialoge.Aufrufe.isEmpty());
    EXPECT_TRUE(SendeModus);
    EXPECT_FALSE(InBearbeitung(Z->tblBuchung));
    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("BUCHUNG.DB"));
    B.Open();
    ASSERT_TRUE(B.FindKey({Buchung}));
    EXPECT_EQ(B.FieldByName(S("Arbeitsart")).AsString(), S("Brücke"));
}

// Without plan records on the standard-care level the warning shows and no
// form choice opens.
TEST_F(DruckAuswahlTest, FormsWithoutStandardCareWarnAndOpenNoFormChoice)
{
    Z->EchteRegelversorgung = true;
    Antwort = dwHKPFormulare;
    ExpectQuestion(S("OK"), S("Bitte erfassen Sie zuerst einen Befund und eine gültige Regelversorgung"));
    Z->btnDruckenClick();
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList{S("TdlgDruckAuswahl")});
    ExpectBeep(TBeepKind::Warning);
}

// The comparison leaves the booking on another level: the chart goes back to
// the level shown before, drawn anew, with the sums recomputed.
TEST_F(DruckAuswahlTest, ThePlanComparisonReturnsToTheFormerLevelWithNewSums)
{
    Z->EchterPlanVergleich = true;
    int Hilfe = 0;
    Z->Dialoge.Registrieren(S("TfrmPlanVergleich"), [&] {
        return std::make_unique<TSkriptDialog>(mrOk, [&] {
            Calls.clear();
            EbeneSetzen(4);
            Hilfe = SendeModus ? 78 : 77;
        });
    });
    Antwort = dwLoesungsvorschlaege;
    Calls.clear();
    Z->btnDruckenClick();
    EXPECT_EQ(Z->Dialoge.Aufrufe, (QStringList{S("TdlgDruckAuswahl"), S("TfrmPlanVergleich")}));
    EXPECT_EQ(Z->AktuelleEbene(), 2);
    EXPECT_FALSE(InBearbeitung(Z->tblBuchung));
    EXPECT_TRUE(Calls.contains(S("ZahnschemaNeuZeichnen")));
    EXPECT_TRUE(Calls.contains(S("SummenBerechnen")));
    EXPECT_EQ(Hilfe, 77);

    // On the same level nothing is redrawn; the findings level stores its
    // supplement as the others do, so that it comes back whole.
    EbeneSetzen(0);
    Z->Dialoge.Registrieren(S("TfrmPlanVergleich"), [&] { return std::make_unique<TSkriptDialog>(mrOk); });
    Calls.clear();
    Z->PlanVergleichZeigen();
    EXPECT_EQ(Z->AktuelleEbene(), 0);
    EXPECT_TRUE(Calls.contains(S("BuchZusSpeichern")));
    EXPECT_FALSE(Calls.contains(S("SummenBerechnen")));
    EbeneSetzen(3);
    Calls.clear();
    Z->PlanVergleichZeigen();
    EXPECT_TRUE(Calls.contains(S("BuchZusSpeichern")));
}

// The comparison window opens on the help topic of printing, or of sending
// while the send choice runs.
TEST_F(DruckAuswahlTest, ThePlanComparisonOpensOnTheHelpOfPrintingOrOfSending)
{
    Z->EchterPlanVergleich = true;
    int Hilfe = 0;
    Z->Dialoge.Registrieren(S("TfrmPlanVergleich"), [&] {
        return std::make_unique<TFensterDialog<TForm>>(std::make_unique<TForm>(), [&](TForm& F) {
            Hilfe = int(F.HelpContext);
            return mrOk;
        });
    });
    for (const bool Senden : {false, true}) {
        SCOPED_TRACE(Senden ? "sending" : "printing");
        SendeModus = Senden;
        Hilfe = 0;
        Z->PlanVergleichZeigen();
        EXPECT_EQ(Hilfe, Senden ? 78 : 77);
    }
    SendeModus = false;
}

}  // namespace
