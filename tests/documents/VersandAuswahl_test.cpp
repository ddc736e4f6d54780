// The send choice of the plan screen: which choices it offers, how it stacks
// them with the mail stack apart, where each choice leads in send mode, the
// page the patient-information run finds in front, and how a run that
// raises still ends like every send run.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TBelegVorgang.h"
#include "documents/ArchivModul.h"
#include "documents/FormularAuswahl.h"
#include "documents/VersandAblauf.h"
#include "documents/VersandAuswahl.h"
#include "lib/jximports/system/MessageDlg.h"
#include "patients/TdlgMailStapel.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TSession.h"
#include "platform/os/TIniFile.h"
#include "tests/support/ArchivModulFake.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A call as the doubles note it, with " [Senden]" while send mode is on.
QString Notiz(const QString& Aufruf)
{
    return SendeModus ? Aufruf + S(" [Senden]") : Aufruf;
}

// The document routines record their call and the send mode they saw; the
// standard-care check runs for real when asked; one routine can be told to
// raise.
class VersandSitzung : public RecordingSession {
public:
    QStringList Gerufen;
    bool Regelversorgung = true;
    bool EchteRegelversorgung = false;
    QString Wirft;

    void PraxisKalkulationDrucken(int Kopien) override { Rufen(S("Praxiskalkulation %1").arg(Kopien)); }
    void LaborKalkulationDrucken(int Kopien) override { Rufen(S("Laborkalkulation %1").arg(Kopien)); }
    void AnkaufanfrageDrucken() override { Rufen(S("Ankaufanfrage")); }
    void EinverstaendnisDrucken() override { Rufen(S("Einverstaendnis")); }
    void PlanVergleichZeigen() override { Rufen(S("PlanVergleichZeigen")); }
    void tshZahnkreuzEnter() override { Rufen(S("Zahnkreuz")); }
    bool RegelversorgungPruefen() override
    {
        Rufen(S("RegelversorgungPruefen"));
        return EchteRegelversorgung ? TPlanSitzung::RegelversorgungPruefen() : Regelversorgung;
    }
    void Rufen(const QString& Aufruf)
    {
        Gerufen << Notiz(Aufruf);
        if (Aufruf == Wirft)
            throw Exception(S("Stand-in fehlgeschlagen"));
    }
};

// The cost inquiry's and laboratory order's windows as the factory makes
// them: a form with a help context, the order one also known to the
// appointment handlers.
class FensterDouble : public TForm, public TLaborAuftragDialog {
public:
    void grdTermineColEnter() override {}
};

class VersandAuswahlTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    VersandSitzung* Z = nullptr;
    int Buchung = 0;
    int Antwort = mrCancel;
    // What the choice showed: the captions of its visible buttons, and
    // whether the module's two were enabled.
    QStringList Angeboten;
    bool ModulKnoepfeAn = false;
    QString ModulHinweis;
    // What the windows behind the choices saw.
    QStringList Fenster;
    std::unique_ptr<ArchivModulFake> Modul;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<VersandSitzung>(H);
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        Praxis(true);
        AlleSendeSchalter(true);
        SendeModus = false;
        Z->PatientenInfoLauf = [this](bool Senden) {
            const bool Kreuz = Z->Anzeige.AktiveSeite == TPlanSeite::tshZahnkreuz;
            Z->Gerufen << Notiz(S("PatientenInfo%1 %2")
                                    .arg(Senden ? S("") : S(" gedruckt"))
                                    .arg(Kreuz ? S("Zahnkreuz") : S("Schema")));
        };
        Z->Dialoge.Registrieren(S("TdlgVersandAuswahl"), [this] {
            return std::make_unique<TFensterDialog<TdlgVersandAuswahl>>(
                std::make_unique<TdlgVersandAuswahl>(), [this](TdlgVersandAuswahl& D) {
                    EXPECT_EQ(dlgVersandAuswahl, &D);
                    EXPECT_FALSE(SendeModus);
                    for (QPushButton* K : D.Knoepfe())
                        if (K->isVisibleTo(&D))
                            Angeboten << K->text();
                    if (D.btnStapel->isVisibleTo(&D))
                        Angeboten << D.btnStapel->text();
                    ModulKnoepfeAn = D.BitBtn6->isEnabled() && D.BitBtn7->isEnabled();
                    ModulHinweis = D.BitBtn7->toolTip();
                    return Antwort;
                });
        });
        for (const char* Klasse : {"TdlgKostenAnfrage", "TdlgLaborAuftrag"})
            Z->Dialoge.Registrieren(S(Klasse), [this, Klasse] {
                return std::make_unique<TFensterDialog<FensterDouble>>(
                    std::make_unique<FensterDouble>(), [this, Klasse](FensterDouble& F) {
                        Fenster << Notiz(S("%1 Hilfe %2 Belegart %3%4")
                                             .arg(S(Klasse))
                                             .arg(int(F.HelpContext))
                                             .arg(Z->PendingVoucherKind)
                                             .arg(dlgLaborAuftrag == &F ? S(" offen") : S("")));
                        return int(mrCancel);
                    });
            });
        Z->Dialoge.Registrieren(S("TdlgFormularAuswahl"), [this] {
            return std::make_unique<TFensterDialog<TdlgFormularAuswahl>>(
                std::make_unique<TdlgFormularAuswahl>(*Z), [this](TdlgFormularAuswahl& F) {
                    EXPECT_EQ(dlgFormularAuswahl, &F);
                    Fenster << Notiz(S("TdlgFormularAuswahl Hilfe %1").arg(int(F.HelpContext)));
                    return int(mrCancel);
                });
        });
        Z->Dialoge.Registrieren(S("TdlgMailStapel"), [this] {
            return std::make_unique<TFensterDialog<TdlgMailStapel>>(
                std::make_unique<TdlgMailStapel>(&TSession::Default()), [this](TdlgMailStapel& D) {
                    Fenster << Notiz(S("TdlgMailStapel%1").arg(dlgMailStapel == &D ? S(" offen") : S("")));
                    return int(mrCancel);
                });
        });
    }

    void TearDown() override
    {
        SendeModus = false;
        if (frmMain)
            frmMain->LabCommObject.reset();
        Modul.reset();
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
            Settings.SendPatInfo = Settings.SendAAEE = Settings.SendZahnkreuz = Wert;
    }

    // The module installed: its program in its folder, the machine ini
    // pointing there, the automation double answering.
    void ModulAnschliessen()
    {
        const QString Ordner = Tree.Path(S("tessaly"));
        QDir().mkpath(Ordner);
        QFile F(Ordner + S("/Dramsel.exe"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("MZ");
        F.close();
        TIniFile(KalvorIniFileName()).WriteString(S("TESSALY"), S("PfadTessaly"), Ordner);
        Modul = std::make_unique<ArchivModulFake>();
    }

    void Waehlen(int Wahl)
    {
        Z->Gerufen.clear();
        Z->Dialoge.Aufrufe.clear();
        Fenster.clear();
        Angeboten.clear();
        Antwort = Wahl;
        Z->btnSendenClick();
    }
};

const QStringList AlleKnoepfe{S("&Kostenanfrage als E-Mail"),
                              S("Labor&auftrag als E-Mail"),
                              S("&Laborkalkulation als E-Mail"),
                              S("&Praxiskalkulation als E-Mail"),
                              S("Patienten&information als E-Mail"),
                              S("Lösungsvorschläge als E-Mail"),
                              S("HKP && Zusatzformulare"),
                              S("Ankaufa&nfrage als E-Mail"),
                              S("&Einverständniserklärung als E-Mail"),
                              S("Patienteninformation nach &Tessaly / Dramsel"),
                              S("&Zahnkreuz nach Tessaly / Dramsel"),
                              S("Mail-&Stapel")};

// Step 3 of the send button: 30 + 26 n for the n-th stacked button; the mail
// stack, cancel and help each 30 below the one above when the mail stack
// shows (4 more than the pitch), else cancel 30 and help 60 below the last.
TEST(VersandKnoepfeStapeln, TopsOfTheButtonsTheMailStackCancelHelpAndHeight)
{
    struct Fall {
        const char* Name;
        std::array<bool, VersandKnopfAnzahl> Sichtbar;
        bool Stapel;
        std::array<int, VersandKnopfAnzahl> Oben;
        int Stapeloben, Abbrechen, Hilfe, Hoehe;
    };
    //                      1  2  3  4  5  12 13 10 11 6  7
    const Fall Faelle[] = {
        {"keine Einstellung", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, false,
         {-1, -1, -1, -1, -1, 30, -1, -1, -1, -1, -1}, -1, 60, 90, 154},
        {"alle Einstellungen", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true,
         {30, 56, 82, 108, 134, 160, 186, 212, 238, 264, 290}, 320, 350, 380, 444},
        {"alle ausser den Mail-Einstellungen", {0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1}, false,
         {-1, -1, -1, -1, -1, 30, -1, 56, 82, -1, 108}, -1, 138, 168, 232},
        {"Übergaberegel nimmt Praxiskalkulation und HKP", {1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1}, true,
         {30, 56, 82, -1, 108, 134, -1, 160, 186, 212, 238}, 268, 298, 328, 392},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TVersandKnoepfe K;
        K.Sichtbar = F.Sichtbar;
        K.Stapel = F.Stapel;
        const TVersandStapel St = VersandKnoepfeStapeln(K, 25);
        EXPECT_EQ(St.Oben, F.Oben);
        EXPECT_EQ(St.Stapel, F.Stapeloben);
        EXPECT_EQ(St.Abbrechen, F.Abbrechen);
        EXPECT_EQ(St.Hilfe, F.Hilfe);
        EXPECT_EQ(St.Hoehe, F.Hoehe);
        if (F.Stapel) {
            // 4 pixels more than the pitch of 26 above and below the mail stack.
            int Letzter = -1;
            for (int O : St.Oben)
                Letzter = std::max(Letzter, O);
            EXPECT_EQ(St.Stapel - Letzter, 30);
            EXPECT_EQ(St.Abbrechen - St.Stapel, 30);
        }
    }
}

TEST_F(VersandAuswahlTest, TheFourteenButtonsCarryTheirCaptionsAndResults)
{
    TdlgVersandAuswahl D;
    EXPECT_EQ(D.windowTitle(), S("Versand-Auswahl"));
    EXPECT_EQ(D.Label1->text(), S("Was soll versendet werden ?"));
    EXPECT_EQ(int(D.HelpContext), 44);
    struct Knopf {
        QPushButton* B;
        const char* Name;
        int Ergebnis;
    };
    const Knopf Knoepfe[] = {
        {D.BitBtn1, "BitBtn1", 100},   {D.BitBtn2, "BitBtn2", 200},   {D.BitBtn3, "BitBtn3", 300},
        {D.BitBtn4, "BitBtn4", 400},   {D.BitBtn5, "BitBtn5", 500},   {D.BitBtn12, "BitBtn12", 1200},
        {D.BitBtn13, "BitBtn13", 1300}, {D.BitBtn10, "BitBtn10", 1000}, {D.BitBtn11, "BitBtn11", 1100},
        {D.BitBtn6, "BitBtn6", 600},   {D.BitBtn7, "BitBtn7", 700},   {D.btnStapel, "btnStapel", 800},
        {D.BitBtn8, "BitBtn8", mrCancel},
    };
    QStringList Texte;
    for (const Knopf& K : Knoepfe) {
        SCOPED_TRACE(K.Name);
        EXPECT_EQ(K.B->objectName(), S(K.Name));
        Texte << K.B->text();
        D.SetModalResult(mrNone);
        K.B->click();
        EXPECT_EQ(D.ModalResult(), K.Ergebnis);
    }
    EXPECT_EQ(Texte, AlleKnoepfe + QStringList{S("Abbrechen")});
    // The help button ends nothing.
    EXPECT_EQ(D.BitBtn9->text(), S("&Hilfe"));
    D.SetModalResult(mrNone);
    D.BitBtn9->click();
    EXPECT_EQ(D.ModalResult(), int(mrNone));

    // All on, as the dialog is reviewed.
    RenderCheck::Pin(D);
    TVersandKnoepfe Alle;
    Alle.Sichtbar.fill(true);
    Alle.Stapel = true;
    D.KnoepfeSetzen(Alle);
    D.show();
    EXPECT_EQ(D.btnStapel->y() - D.BitBtn7->y(), 30);
    EXPECT_EQ(D.BitBtn8->y() - D.btnStapel->y(), 30);
    EXPECT_EQ(D.height(), D.BitBtn9->y() + D.BitBtn9->height() + 39);
    const QImage Bild = RenderCheck::Render(D);
    EXPECT_FALSE(RenderCheck::SaveForReview(Bild, S("VersandAuswahl")).isEmpty());
}

// "Patienteninformation nach Tessaly / Dramsel" filled its button to the
// border in the program's own font; in a wider font it was cut off.
TEST_F(VersandAuswahlTest, EveryCaptionFitsItsButtonInTheProgramsFontAndInAWiderOne)
{
    for (int Punkte : {0, 11}) {
        SCOPED_TRACE(Punkte);
        TdlgVersandAuswahl D;
        if (Punkte) {
            QFont Breiter = D.font();
            Breiter.setPointSize(Punkte);
            D.setFont(Breiter);
        }
        TVersandKnoepfe Alle;
        Alle.Sichtbar.fill(true);
        Alle.Stapel = true;
        D.KnoepfeSetzen(Alle);
        D.show();
        for (QPushButton* B : D.findChildren<QPushButton*>()) {
            SCOPED_TRACE(B->text().toStdString());
            EXPECT_GE(B->width(), B->sizeHint().width());
            EXPECT_LE(B->x() + B->width(), D.width());
        }
        EXPECT_GE(D.Label1->width(), D.Label1->sizeHint().width());
    }
}

// Every send setting off: "Lösungsvorschläge als E-Mail" alone, the mail
// stack hidden; each setting brings its own buttons back.
TEST_F(VersandAuswahlTest, EachSettingGovernsItsButtonsAndTheMailStackFollowsTheMailSettings)
{
    AlleSendeSchalter(false);
    Waehlen(mrCancel);
    EXPECT_EQ(Angeboten, QStringList{S("Lösungsvorschläge als E-Mail")});

    struct Fall {
        const char* Name;
        bool* Einstellung;
        QStringList Knoepfe;
    };
    const Fall Faelle[] = {
        {"Kostenanfrage", &Settings.SendKostenanfrage,
         {S("&Kostenanfrage als E-Mail"), S("Lösungsvorschläge als E-Mail"), S("Mail-&Stapel")}},
        {"Laborauftrag", &Settings.SendLaborAuftrag,
         {S("Labor&auftrag als E-Mail"), S("Lösungsvorschläge als E-Mail"), S("Mail-&Stapel")}},
        {"Laborbeleg", &Settings.SendLaborBeleg,
         {S("&Laborkalkulation als E-Mail"), S("Lösungsvorschläge als E-Mail"), S("Mail-&Stapel")}},
        {"Praxisbeleg", &Settings.SendPraxisBeleg,
         {S("&Praxiskalkulation als E-Mail"), S("Lösungsvorschläge als E-Mail"), S("HKP && Zusatzformulare"),
          S("Mail-&Stapel")}},
        {"PatInfo", &Settings.SendPatInfo,
         {S("Patienten&information als E-Mail"), S("Lösungsvorschläge als E-Mail"),
          S("Patienteninformation nach &Tessaly / Dramsel"), S("Mail-&Stapel")}},
        {"AAEE", &Settings.SendAAEE,
         {S("Lösungsvorschläge als E-Mail"), S("Ankaufa&nfrage als E-Mail"),
          S("&Einverständniserklärung als E-Mail")}},
        {"Zahnkreuz", &Settings.SendZahnkreuz,
         {S("Lösungsvorschläge als E-Mail"), S("&Zahnkreuz nach Tessaly / Dramsel")}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        AlleSendeSchalter(false);
        *F.Einstellung = true;
        Waehlen(mrCancel);
        EXPECT_EQ(Angeboten, F.Knoepfe);
    }
    AlleSendeSchalter(true);
    Waehlen(mrCancel);
    EXPECT_EQ(Angeboten, AlleKnoepfe);
}

// "HKP && Zusatzformulare" comes and goes with the practice calculation:
// the booking's practice billing and the hand-over rule of the print side.
TEST_F(VersandAuswahlTest, FormsFollowThePracticeCalculationIncludingTheHandOverRule)
{
    struct Fall {
        const char* Name;
        bool Praxis, DsWin, Regelversorgung, Therapieplan;
        int Ebene;
        bool Angeboten;
    };
    const Fall Faelle[] = {
        {"Praxisabrechnung", true, false, false, false, 2, true},
        {"ohne Praxisabrechnung", false, false, false, false, 2, false},
        {"DS-WIN-Regelversorgung auf Ebene 1", true, true, true, false, 1, false},
        {"DS-WIN-Regelversorgung auf Therapieebene", true, true, true, false, 2, true},
        {"DS-WIN-Therapieplan auf Therapieebene", true, true, false, true, 3, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Praxis(F.Praxis);
        Z->ModusDsWin = F.DsWin;
        Z->StandardCareImported = F.Regelversorgung;
        Z->TherapyPlanImported = F.Therapieplan;
        EbeneSetzen(F.Ebene);
        Waehlen(mrCancel);
        EXPECT_EQ(Angeboten.contains(S("&Praxiskalkulation als E-Mail")), F.Angeboten);
        EXPECT_EQ(Angeboten.contains(S("HKP && Zusatzformulare")), F.Angeboten);
        EXPECT_TRUE(Angeboten.contains(S("Lösungsvorschläge als E-Mail")));
        EXPECT_TRUE(Angeboten.contains(S("Mail-&Stapel")));
    }
}

// Every result reaches its routine with the Part's arguments, in send mode
// around the routine and never after it; cancel and an unknown result do
// nothing.
TEST_F(VersandAuswahlTest, EachChoiceReachesItsRoutineInSendModeAndLeavesSendModeOff)
{
    struct Fall {
        int Wahl;
        QStringList Gerufen;
        QStringList Fenster;
    };
    const Fall Faelle[] = {
        {vwKostenanfrage, {S("Zahnkreuz [Senden]")}, {S("TdlgKostenAnfrage Hilfe 50 Belegart 4 [Senden]")}},
        {vwLaborauftrag, {S("Zahnkreuz [Senden]")}, {S("TdlgLaborAuftrag Hilfe 51 Belegart 8 offen [Senden]")}},
        {vwLaborkalkulation, {S("Laborkalkulation 1 [Senden]")}, {}},
        {vwPraxiskalkulation, {S("Praxiskalkulation 1 [Senden]")}, {}},
        {vwPatienteninformation, {S("PatientenInfo Schema [Senden]")}, {}},
        {vwPatInfoArchivModul, {S("PatientenInfo Schema")}, {}},
        {vwZahnkreuzArchivModul, {S("Zahnkreuz"), S("PatientenInfo Zahnkreuz")}, {}},
        {vwMailStapel, {}, {S("TdlgMailStapel offen")}},
        {vwAnkaufanfrage, {S("Ankaufanfrage [Senden]")}, {}},
        {vwEinverstaendnis, {S("Einverstaendnis [Senden]")}, {}},
        {vwLoesungsvorschlaege, {S("PlanVergleichZeigen [Senden]")}, {}},
        {vwHKPFormulare, {S("RegelversorgungPruefen")}, {S("TdlgFormularAuswahl Hilfe 80 [Senden]")}},
        {mrCancel, {}, {}},
        {900, {}, {}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Wahl);
        Z->PageControl1Change(TPlanSeite::tshZahnschemaPhoto);
        Z->PendingVoucherKind = 0;
        Waehlen(F.Wahl);
        EXPECT_EQ(Z->Gerufen, F.Gerufen);
        EXPECT_EQ(Fenster, F.Fenster);
        EXPECT_EQ(Z->DruckAuswahlErgebnis, F.Wahl);
        EXPECT_EQ(Angeboten, AlleKnoepfe);
        EXPECT_FALSE(SendeModus);
        EXPECT_EQ(dlgVersandAuswahl, nullptr);
        EXPECT_EQ(dlgLaborAuftrag, nullptr);
        EXPECT_EQ(dlgMailStapel, nullptr);
    }
}

// The tooth cross goes to the module only from its own page: from the chart
// page the choice switches there first. The patient information needs a
// chart page in front and gets one.
TEST_F(VersandAuswahlTest, TheToothCrossChoiceSwitchesToItsPageAndThePatientInformationToTheChart)
{
    struct Fall {
        const char* Name;
        TPlanSeite Vorher;
        int Wahl;
        QStringList Gerufen;
        TPlanSeite Nachher;
    };
    const Fall Faelle[] = {
        {"Zahnkreuz vom Schema", TPlanSeite::tshZahnschemaPhoto, vwZahnkreuzArchivModul,
         {S("Zahnkreuz"), S("PatientenInfo Zahnkreuz")}, TPlanSeite::tshZahnkreuz},
        {"Zahnkreuz vom Zahnkreuz", TPlanSeite::tshZahnkreuz, vwZahnkreuzArchivModul,
         {S("PatientenInfo Zahnkreuz")}, TPlanSeite::tshZahnkreuz},
        {"Zahnkreuz von den Bildern", TPlanSeite::tshBilder, vwZahnkreuzArchivModul,
         {S("Zahnkreuz"), S("PatientenInfo Zahnkreuz")}, TPlanSeite::tshZahnkreuz},
        {"Mail vom Zahnkreuz", TPlanSeite::tshZahnkreuz, vwPatienteninformation,
         {S("PatientenInfo Schema [Senden]")}, TPlanSeite::tshZahnschemaPhoto},
        {"Modul vom Zahnkreuz", TPlanSeite::tshZahnkreuz, vwPatInfoArchivModul, {S("PatientenInfo Schema")},
         TPlanSeite::tshZahnschemaPhoto},
        {"Modul vom Schema", TPlanSeite::tshZahnschemaPhoto, vwPatInfoArchivModul, {S("PatientenInfo Schema")},
         TPlanSeite::tshZahnschemaPhoto},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Z->PageControl1Change(F.Vorher);
        Waehlen(F.Wahl);
        EXPECT_EQ(Z->Gerufen, F.Gerufen);
        EXPECT_EQ(Z->Anzeige.AktiveSeite, F.Nachher);
        EXPECT_FALSE(SendeModus);
    }
}

// The patient-information run is reached through the print button's
// handler with the send button as sender: no print choice, an open edit of
// the booking posted, send mode as asked.
TEST_F(VersandAuswahlTest, SendingThePatientInformationRunsThePrintHandlerWithTheSendButton)
{
    for (bool Mail : {true, false}) {
        SCOPED_TRACE(Mail);
        {
            Z->tblBuchung.Edit();
            Z->tblBuchung.FieldByName(S("Arbeitsart")).SetAsString(Mail ? S("Brücke") : S("Prothese"));
        }
        Z->Gerufen.clear();
        Z->Dialoge.Aufrufe.clear();
        SendeModus = !Mail;
        Z->PatInfoSenden(Mail);
        EXPECT_EQ(Z->Gerufen, QStringList{Mail ? S("PatientenInfo Schema [Senden]") : S("PatientenInfo Schema")});
        EXPECT_TRUE(Z->Dialoge.Aufrufe.isEmpty());
        EXPECT_FALSE(InBearbeitung(Z->tblBuchung));
    }
}

// Without standard-care records the check warns; no form choice opens and
// send mode never comes on.
TEST_F(VersandAuswahlTest, FormsWithoutStandardCareWarnAndLeaveSendModeOff)
{
    Z->EchteRegelversorgung = true;
    ExpectQuestion(S("OK"), S("Bitte erfassen Sie zuerst einen Befund und eine gültige Regelversorgung"));
    Waehlen(vwHKPFormulare);
    EXPECT_EQ(Z->Gerufen, QStringList{S("RegelversorgungPruefen")});
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList{S("TdlgVersandAuswahl")});
    EXPECT_TRUE(Fenster.isEmpty());
    EXPECT_FALSE(SendeModus);
    ExpectBeep(TBeepKind::Warning);
}

// Without the module its two hand-overs stay in place but cannot be
// pressed, and say why; with the module they can.
TEST_F(VersandAuswahlTest, TheModulesHandOversAreDisabledWithTheReasonWhileItCannotBeReached)
{
    Waehlen(mrCancel);
    EXPECT_EQ(Angeboten, AlleKnoepfe);
    EXPECT_FALSE(ModulKnoepfeAn);
    EXPECT_EQ(ModulHinweis, ArchivModulNichtGeladenText());
    EXPECT_TRUE(ModulHinweis.startsWith(S("Das Modul Dramsel/Tessaly konnte nicht geladen werden")));

    ModulAnschliessen();
    Waehlen(mrCancel);
    EXPECT_TRUE(ModulKnoepfeAn);
    EXPECT_TRUE(ModulHinweis.isEmpty());
}

// A routine that raises ends the run as every send run ends; the error
// goes on to the screen's edge.
TEST_F(VersandAuswahlTest, ARaisingRoutineLeavesSendModeOffAndTheButtonsRestored)
{
    Z->Wirft = S("Laborkalkulation 1");
    Z->Anzeige.btnDrucken.Enabled = true;
    Z->Dialoge.Registrieren(S("TdlgVersandAuswahl"), [this] {
        return std::make_unique<TSkriptDialog>(vwLaborkalkulation, [this] {
            // As a document run starts: both buttons off.
            Z->Anzeige.btnDrucken.Enabled = false;
            Z->Anzeige.btnSenden.Enabled = false;
        });
    });
    EXPECT_THROW(Z->btnSendenClick(), Exception);
    EXPECT_EQ(Z->Gerufen, QStringList{S("Laborkalkulation 1 [Senden]")});
    EXPECT_FALSE(SendeModus);
    EXPECT_TRUE(Z->Anzeige.btnDrucken.Enabled);
    EXPECT_EQ(Z->Anzeige.btnSenden.Enabled, Z->SendenMoeglich());
    EXPECT_TRUE(Z->Anzeige.btnSenden.Enabled);
}

// On the screen: the print and send buttons' hints, and a raising routine
// shown once at the screen's edge with the buttons usable again.
TEST_F(PlanScreenTest, TheSendButtonShowsARaisingRunsErrorOnceAndIsUsableAgain)
{
    TfrmGzs& F = CreateForm();
    AppendFormBooking(S("Maier, Petra"), S("Krone"));
    TPlanSitzung& Z = *F.Sitzung;
    F.Anwenden();
    EXPECT_EQ(F.btnDrucken->statusTip(), S("Belege / PatientenInfo drucken"));
    EXPECT_EQ(F.btnSenden->statusTip(), S("Belege / PatientenInfo / Zahnkreuz versenden"));
    ASSERT_TRUE(F.btnSenden->isEnabled());
    bool ImSendeModus = false;
    Z.Dialoge.Registrieren(S("TdlgVersandAuswahl"), [] { return std::make_unique<TSkriptDialog>(vwKostenanfrage); });
    Z.Dialoge.Registrieren(S("TdlgKostenAnfrage"), [&] {
        return std::make_unique<TSkriptDialog>(mrCancel, [&] {
            ImSendeModus = SendeModus;
            Z.Anzeige.btnDrucken.Enabled = false;
            Z.Anzeige.btnSenden.Enabled = false;
            throw Exception(S("Kostenanfrage fehlgeschlagen"));
        });
    });
    F.btnSenden->click();
    EXPECT_TRUE(ImSendeModus);
    EXPECT_EQ(MsgTexts(), QStringList{S("Kostenanfrage fehlgeschlagen")});
    EXPECT_FALSE(SendeModus);
    EXPECT_TRUE(F.btnDrucken->isEnabled());
    EXPECT_TRUE(F.btnSenden->isEnabled());
    EXPECT_EQ(Z.Dialoge.Aufrufe, (QStringList{S("TdlgVersandAuswahl"), S("TdlgKostenAnfrage")}));
}

}  // namespace
