// The cost inquiry and the laboratory order as windows on the demonstration
// data: print with the printer dialog of class 5, send with the order file
// and the mail, the chart commands around a print, the appointment controls
// and the new tooth shade. The report engine and the mail composer are
// recording doubles here; the real runs of the reports are in
// AuftragsBerichte_test.cpp.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/DruckFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TdlgBelegSummen.h"
#include "documents/ArchivSeiten.h"
#include "documents/DruckAblauf.h"
#include "documents/DruckAuswahl.h"
#include "documents/KostenAnfrage.h"
#include "documents/LaborAuftrag.h"
#include "lib/jximports/controls/JXKalender.h"
#include "lib/jximports/controls/JXUpDown.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanCursor.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

struct Auftrag {
    QString Bericht, Selektion, Export, Ausgabe, Drucker;
    std::map<int, QString> Formeln;
    int Kopien = 0;
};

// The order writer recorded: its ini name, the pending values it found,
// and an answer or a failure as the test asks.
class AuftragsSitzung : public RecordingSession {
public:
    QStringList Geschrieben;
    QString Handy, EMail;
    int Factoring = -1, Belegart = -1;
    bool Scheitern = false, Werfen = false;
    bool AuftragSchreiben(const QString& IniDatei, QStringList&) override
    {
        Geschrieben << IniDatei;
        Handy = PendingRecallHandy;
        EMail = PendingRecallEMail;
        Factoring = PendingFactoringPartner;
        Belegart = PendingVoucherKind;
        if (Werfen)
            throw Exception(S("Der Auftrag konnte nicht geschrieben werden"));
        return !Scheitern;
    }
};

class AuftragsDialogeTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    AuftragsSitzung* Z = nullptr;
    int Buchung = 0;
    RecordedEngine R;
    std::vector<Auftrag> Auftraege;
    std::vector<TMailSendRequest> Mails;
    bool DsWinVorher = false;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<AuftragsSitzung>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.FieldByName(S("AufNummer")).SetAsString(S("A-2026-900"));
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke 14-16"), 0, 2);
        H->tblBelege.Edit();
        DsWinVorher = DsWinVorhanden;
        DsWinVorhanden = false;

        Settings.ProgramPath = Tree.ProgramDir();
        Settings.AuftragPfad = Tree.Path(S("Auftrag"));
        Settings.PostAusPfad = Tree.Path(S("PostAus"));
        QDir().mkpath(Settings.AuftragPfad);
        QDir().mkpath(Settings.PostAusPfad);
        QDir().mkpath(Tree.ProgramDir());
        ASSERT_TRUE(BerichtsAttrappen(Tree.ProgramDir(), {"KostenAnfrage.rpt", "LaborAuftrag.rpt"}));
        AufzeichnendeDruckobjekte(R, [this] {
            Auftraege.push_back({QFileInfo(R.ReportName).fileName(), R.Selection.value_or(QString()),
                                 R.ExportFile, R.Output, R.PrinterName, R.Formulas, R.Copies});
        });
        SetMailComposerHook([this](const TMailSendRequest& M) {
            Mails.push_back(M);
            return true;
        });
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Drucker[5] = 3;
        Settings.DruckAnzahl[5] = 2;
        Settings.Vorschau[5] = false;
        Settings.Querdruck[5] = false;
        SendeModus = false;
        KostenAnfrageText.clear();
        if (!H->tblTTermine.Active())
            H->tblTTermine.Open();
        Calls.clear();
        H->Calls.clear();
    }

    void TearDown() override
    {
        DruckerDialogAusfuehren = nullptr;
        SetMailComposerHook({});
        SendeModus = false;
        DsWinVorhanden = DsWinVorher;
        dlgLaborAuftrag = nullptr;
        SetClockForTests(0);
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    // The printer dialog answers with the second printer and three copies.
    void DruckerWaehlen(bool Ok)
    {
        DruckerDialogAusfuehren = [Ok](TQVPrinterDialog& D) {
            if (Ok) {
                D.SetIndex(1);
                D.SetCopies(3);
            }
            return Ok;
        };
    }

    void Termin(const char* Text, TDateTime KundeAus)
    {
        TTempTable& T = H->tblTTermine;
        T.Append();
        T.FieldByName(S("Bemerkung")).SetAsString(S(Text));
        if (KundeAus > 0)
            T.FieldByName(S("KundeAus")).SetAsDateTime(KundeAus);
        T.Post();
    }

    TDateTime KundeAus() const { return H->tblTTermine.FieldByName(S("KundeAus")).AsDateTime(); }
};

// ---------------------------------------------------------------------------
// Print

TEST_F(AuftragsDialogeTest, ACancelledPrinterDialogPrintsNothingAndKeepsTheClass5Printer)
{
    DruckerWaehlen(false);
    TdlgKostenAnfrage D(*Z);
    D.btnDruckenClick();
    EXPECT_TRUE(Auftraege.empty());
    EXPECT_EQ(Settings.Drucker[5], 3);
    EXPECT_EQ(D.ModalResult(), 0);
    EXPECT_FALSE(Z->DruckGrafikBuchungen && Z->DruckGrafikBuchungen->contains(QString::number(Buchung)));
}

TEST_F(AuftragsDialogeTest, ThePrintGoesToTheChosenPrinterWithItsCopiesAndTheSettingComesBack)
{
    DruckerWaehlen(true);
    TdlgKostenAnfrage D(*Z);
    D.chbGesStd->setChecked(true);
    D.btnDruckenClick();
    ASSERT_EQ(Auftraege.size(), 1u);
    const Auftrag& A = Auftraege.front();
    EXPECT_EQ(A.Bericht, S("KostenAnfrage.rpt"));
    EXPECT_EQ(A.Selektion, S("{buchung.Buchungs-Nr}=") + QString::number(Buchung));
    EXPECT_EQ(A.Drucker, ThreePrinters().Names().at(1));
    EXPECT_EQ(A.Kopien, 3);
    ASSERT_FALSE(A.Formeln.empty());
    EXPECT_TRUE(A.Formeln.begin()->second.contains(S("GesStd:= True;"))) << A.Formeln.begin()->second.toStdString();
    EXPECT_TRUE(A.Export.isEmpty());
    EXPECT_EQ(Settings.Drucker[5], 3);
    EXPECT_EQ(D.ModalResult(), mrOk);
    // The chart picture is stored for the report.
    EXPECT_TRUE(Z->tblBuchung.FieldByName(S("GrafikVorhanden")).AsBoolean());
    ASSERT_TRUE(Z->DruckGrafikBuchungen);
    EXPECT_TRUE(Z->DruckGrafikBuchungen->contains(QString::number(Buchung)));
    // The voucher took the booking's patient and kind of work.
    EXPECT_EQ(H->tblBelege.FieldByName(S("Patient")).AsString(), S("Maier, Petra"));
    EXPECT_EQ(H->tblBelege.FieldByName(S("Arbeitsart")).AsString(), S("Brücke 14-16"));
}

// Header and footer print only with the class's setting and a header
// graphic in the parameters: both dialogs tell the report so.
TEST_F(AuftragsDialogeTest, HeaderAndFooterNeedTheSettingAndTheHeaderGraphic)
{
    const struct {
        bool KoFu;
        const char* Kopf;
        const char* Erwartet;
    } Faelle[] = {{true, nullptr, "False"}, {false, "BMkopf", "False"}, {true, "", "False"}, {true, "BMkopf", "True"}};
    DruckerWaehlen(true);
    for (const auto& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.KoFu << " " << (F.Kopf ? F.Kopf : "null"));
        Settings.KoFu[5] = F.KoFu;
        H->tblParam.Edit();
        if (F.Kopf)
            H->tblParam.FieldByName(S("Kopf")).SetValue(QByteArray(F.Kopf));
        else
            H->tblParam.FieldByName(S("Kopf")).Clear();
        H->tblParam.Post();
        Auftraege.clear();
        TdlgKostenAnfrage D(*Z);
        D.btnDruckenClick();
        ASSERT_EQ(Auftraege.size(), 1u);
        const QString Formel = Auftraege.front().Formeln.begin()->second;
        EXPECT_TRUE(Formel.contains(S("KoFuFlag:= ") + S(F.Erwartet) + S(";"))) << Formel.toStdString();
    }
}

// The archive copy of a printed order needs DS-WIN present and the archive
// switch on; either alone leaves the archive alone.
TEST_F(AuftragsDialogeTest, TheArchiveCopyNeedsDsWinAndTheArchiveSwitch)
{
    Settings.DsWinPfad = Tree.Path(S("dswin"));
    const struct {
        bool DsWin;
        int Schalter;
        bool Archiv;
    } Faelle[] = {{true, 0, false}, {false, 1, false}, {true, 1, true}};
    DruckerWaehlen(true);
    for (const auto& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.DsWin << " " << F.Schalter);
        DsWinVorhanden = F.DsWin;
        TIniFile(IniFileName(0)).WriteString(S("Vorgaben"), S("DSWIN_ARCHIV"), QString::number(F.Schalter));
        QuensilWerteSetzen(QString(), QString());
        TestResponder().Reset();
        TdlgKostenAnfrage D(*Z);
        D.btnDruckenClick();
        EXPECT_EQ(QuensilZielordner(), F.Archiv ? Tree.Path(S("dswin/Kalvor/A-2026-900")) : QString());
        EXPECT_EQ(QuensilDateistamm(), F.Archiv ? S("KA") : QString());
    }
}

// The appointments wait for the plan's save: the print reads them as the
// screen holds them and stores nothing.
TEST_F(AuftragsDialogeTest, TheOrderPrintsWithoutStoringItsAppointments)
{
    DruckerWaehlen(true);
    TdlgLaborAuftrag D(*Z);
    D.edtHandy->setText(S("0171 \"privat\""));
    D.btnDruckenClick();
    EXPECT_EQ(H->Calls, QStringList());
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege.front().Bericht, S("LaborAuftrag.rpt"));
    // Bereich, PatHandy, PatEMail, Factoring in the formula slots.
    const auto& F = Auftraege.front().Formeln;
    QStringList Texte;
    for (const auto& [Nr, Text] : F)
        Texte << Text;
    EXPECT_TRUE(Texte.contains(S("PatHandy=\"0171 \"\"privat\"\"\""))) << Texte.join(S(" | ")).toStdString();
    EXPECT_TRUE(Texte.contains(S("Factoring=\"\"")));
}

// ---------------------------------------------------------------------------
// Send

TEST_F(AuftragsDialogeTest, TheSendWritesTheOrderFileAndMailsTheReportWithTheCostInquiryText)
{
    SendeModus = true;
    Z->PendingVoucherKind = 4;
    TdlgKostenAnfrage D(*Z);
    EXPECT_TRUE(D.btnSenden->isVisibleTo(&D));
    EXPECT_FALSE(D.btnDrucken->isVisibleTo(&D));
    D.chbMatAu->setChecked(true);
    D.btnSendenClick();
    EXPECT_EQ(Z->Geschrieben, QStringList{QDir(Settings.AuftragPfad).filePath(S("Auftrag.ini"))});
    EXPECT_EQ(Z->Belegart, 4);
    ASSERT_EQ(Mails.size(), 1u);
    EXPECT_EQ(Mails.front().ReportFile, S("KostenAnfrage.rpt"));
    EXPECT_EQ(Mails.front().Copies, 1);
    EXPECT_EQ(Mails.front().DocKind, 5);
    EXPECT_EQ(Mails.front().ExportFile, QDir(Settings.PostAusPfad).filePath(S("KostenAnfrage.rpt")));
    EXPECT_EQ(KostenAnfrageText,
              S("Mit der Bitte um Kostenangebot beiliegender Arbeit\r\nin den Materialien: Gold"));
    EXPECT_FALSE(SendeModus);
    EXPECT_EQ(D.ModalResult(), mrOk);
}

// The subject was built from an empty voucher ("Kostenanfrage Nr. - vom
// 30.12.1899"): the host now tells the print which voucher it stands on.
TEST_F(AuftragsDialogeTest, TheInquiryMailIsSubjectedWithTheOrderNumberAndDateOfTheVoucher)
{
    TTable& Beleg = H->tblBelege;
    if (!InBearbeitung(Beleg))
        Beleg.Edit();
    Beleg.FieldByName(S("AufNummer")).SetAsString(S("202600000417"));
    Beleg.FieldByName(S("BelegDatum")).SetAsDateTime(EncodeDate(2026, 3, 9));
    Beleg.FieldByName(S("Patient")).SetAsString(S("Maier, Petra"));
    Beleg.Post();
    SendeModus = true;
    TdlgKostenAnfrage D(*Z);
    D.btnSenden->click();
    ASSERT_EQ(Mails.size(), 1u);
    EXPECT_EQ(Mails.front().Choice.Subject, S("Kostenanfrage Nr. 2026-00000417 vom 09.03.2026. Patient: Maier, Petra"));
}

TEST_F(AuftragsDialogeTest, TheOrderLeavesRecallAndFactoringForTheWriter)
{
    SendeModus = true;
    Z->PendingVoucherKind = 8;
    TdlgLaborAuftrag D(*Z);
    D.chbPatRecall->setChecked(true);
    D.edtHandy->setText(S("0171 2345678"));
    D.edtEMail->setText(S("petra@example.org"));
    D.chbFactoring->setChecked(true);
    D.chbFactPrivat->setChecked(true);
    D.chbFactTeil->setChecked(true);
    D.btnSendenClick();
    EXPECT_EQ(H->Calls, QStringList());
    EXPECT_EQ(Z->Handy, S("0171 2345678"));
    EXPECT_EQ(Z->EMail, S("petra@example.org"));
    EXPECT_EQ(Z->Factoring, 6);
    EXPECT_EQ(Z->Belegart, 8);
    ASSERT_EQ(Mails.size(), 1u);
    EXPECT_EQ(Mails.front().ReportFile, S("LaborAuftrag.rpt"));
    EXPECT_TRUE(Mails.front().Formulas.contains(S("\"Privat (mit Patienten-Teilzahlung)\"")));
    EXPECT_FALSE(SendeModus);
}

// What the user ticks or chooses is what the laboratory gets: each box of
// the cost inquiry sets its own variable alone, each button of the order's
// three groups sets its group's number.
TEST_F(AuftragsDialogeTest, EveryTickedBoxAndChosenButtonReachesWhatIsSent)
{
    using Box = QCheckBox* TdlgKostenAnfrage::*;
    const std::pair<const char*, Box> Boxen[] = {
        {"GesMax", &TdlgKostenAnfrage::chbGesMax}, {"GesStd", &TdlgKostenAnfrage::chbGesStd},
        {"GesMin", &TdlgKostenAnfrage::chbGesMin}, {"MatKe", &TdlgKostenAnfrage::chbMatKe},
        {"MatKs", &TdlgKostenAnfrage::chbMatKs},   {"MatAu", &TdlgKostenAnfrage::chbMatAu},
        {"MatGa", &TdlgKostenAnfrage::chbMatGa},   {"MatAg", &TdlgKostenAnfrage::chbMatAg},
        {"MatTi", &TdlgKostenAnfrage::chbMatTi},   {"VerTeil", &TdlgKostenAnfrage::chbVerTeil},
        {"VerVoll", &TdlgKostenAnfrage::chbVerVoll}};
    for (const auto& [Name, Feld] : Boxen) {
        SCOPED_TRACE(Name);
        Mails.clear();
        SendeModus = true;
        TdlgKostenAnfrage D(*Z);
        D.show();
        // On the box itself: a box the layout stretches takes clicks only there.
        QTest::mouseClick(D.*Feld, Qt::LeftButton, {}, QPoint(6, (D.*Feld)->height() / 2));
        D.btnSenden->click();
        ASSERT_EQ(Mails.size(), 1u);
        const QString Formeln = Mails.front().Formulas.join(QLatin1Char('\n'));
        for (const auto& [Anderer, Unbenutzt] : Boxen)
            EXPECT_TRUE(Formeln.contains(S(Anderer) + S(":= ") + (S(Anderer) == S(Name) ? S("True;") : S("False;"))))
                << Anderer << "\n" << Formeln.toStdString();
    }

    using Gruppe = TRadioGruppe* TdlgLaborAuftrag::*;
    const std::tuple<const char*, Gruppe, int> Knoepfe[] = {
        {"ParamGes", &TdlgLaborAuftrag::rgpGes, 2}, {"ParamMat", &TdlgLaborAuftrag::rgpMat, 5},
        {"ParamMat", &TdlgLaborAuftrag::rgpMat, 3}, {"ParamVer", &TdlgLaborAuftrag::rgpVer, 2},
        {"ParamVer", &TdlgLaborAuftrag::rgpVer, 1}};
    for (const auto& [Name, Feld, Index] : Knoepfe) {
        SCOPED_TRACE(std::string(Name) + " " + std::to_string(Index));
        Mails.clear();
        SendeModus = true;
        TdlgLaborAuftrag D(*Z);
        D.show();
        QRadioButton* Knopf = (D.*Feld)->Knoepfe[Index];
        QTest::mouseClick(Knopf, Qt::LeftButton, {}, QPoint(6, Knopf->height() / 2));
        D.btnSenden->click();
        ASSERT_EQ(Mails.size(), 1u);
        const QString Formeln = Mails.front().Formulas.join(QLatin1Char('\n'));
        EXPECT_TRUE(Formeln.contains(S(Name) + S(":= ") + QString::number(Index) + S(";"))) << Formeln.toStdString();
    }
    SendeModus = false;
}

// Mailing the report without its container would send the laboratory an
// order it cannot read in: a failed write now stops the mail.
TEST_F(AuftragsDialogeTest, AFailedOrderWriteMailsNothingAndEndsSendMode)
{
    for (const bool Werfen : {false, true}) {
        SCOPED_TRACE(Werfen ? "writer raised" : "writer reported failure");
        Mails.clear();
        SendeModus = true;
        Z->Scheitern = !Werfen;
        Z->Werfen = Werfen;
        TdlgLaborAuftrag D(*Z);
        D.btnSenden->click();
        if (Werfen) {
            EXPECT_TRUE(MsgTexts().join(S("|")).contains(S("Der Auftrag konnte nicht geschrieben werden")));
        }
        EXPECT_TRUE(Mails.empty());
        EXPECT_TRUE(Auftraege.empty());
        EXPECT_FALSE(SendeModus);
        EXPECT_EQ(D.ModalResult(), 0);
    }
}

// ---------------------------------------------------------------------------
// Chart commands

TEST_F(AuftragsDialogeTest, ThePrintSetsTheChartCommandsOfItsChoiceAndClosingRestoresThem)
{
    DruckerWaehlen(true);
    Z->Schema->SetActive(true);
    ASSERT_FALSE(Z->ProthetikFreistellen);
    ASSERT_FALSE(Z->GeschiebeAusblenden);
    struct Fall {
        int Wahl;
        bool Prothetik, Ausgeblendet;
    };
    for (const Fall& F : {Fall{daPlanung, false, true}, Fall{daProthetik, true, true}, Fall{daKonstruktion, false, false}}) {
        SCOPED_TRACE(F.Wahl);
        TdlgLaborAuftrag D(*Z);
        D.rgpAusdruck->SetItemIndex(F.Wahl);
        D.btnDruckenClick();
        EXPECT_EQ(Z->ProthetikFreistellen, F.Prothetik);
        EXPECT_EQ(Z->GeschiebeAusblenden, F.Ausgeblendet);
        D.CloseForm();
        EXPECT_FALSE(Z->ProthetikFreistellen);
        EXPECT_FALSE(Z->GeschiebeAusblenden);
    }
    // The cost inquiry shows the construction drawing, whatever was set before.
    Z->cmGeschiebeausblendenClick();
    ASSERT_TRUE(Z->GeschiebeAusblenden);
    TdlgKostenAnfrage K(*Z);
    K.btnDruckenClick();
    EXPECT_FALSE(Z->GeschiebeAusblenden);
    K.CloseForm();
    EXPECT_TRUE(Z->GeschiebeAusblenden);
}

TEST_F(AuftragsDialogeTest, WithoutThePhotographicChartTheOrderLeavesTheCommandsAlone)
{
    DruckerWaehlen(true);
    Z->Schema->SetActive(false);
    TdlgLaborAuftrag D(*Z);
    D.rgpAusdruck->SetItemIndex(daProthetik);
    D.btnDruckenClick();
    EXPECT_FALSE(Z->ProthetikFreistellen);
    EXPECT_FALSE(Z->GeschiebeAusblenden);
}

// ---------------------------------------------------------------------------
// Appointments

// A click on one arrow of the pair, where the user clicks.
void Pfeil(TJXUpDown* U, TJXUDButtonType Knopf)
{
    QTest::mouseClick(U, Qt::LeftButton, Qt::NoModifier, U->ButtonRect(Knopf).center());
}

TEST_F(AuftragsDialogeTest, CalendarAndUpDownsSetTheCurrentAppointment)
{
    SetClockForTests(EncodeDate(2026, 12, 13) + EncodeTime(9, 0, 0, 0));
    Termin("Gerüstanprobe", 0);
    TdlgLaborAuftrag D(*Z);
    dlgLaborAuftrag = &D;
    D.show();
    EXPECT_EQ(D.edtTermineZeit->text(), S("12:00 Uhr"));
    EXPECT_EQ(D.edtTermineKal->text(), S("Dez. / 2026"));
    EXPECT_EQ(KundeAus(), 0);   // creation moves no appointment

    // The four arrow pairs: range, wrap, no arrow keys, no border, upright.
    struct {
        TJXUpDown* U;
        int Min, Max;
    } Paare[] = {{D.updTermineMon, 1, 12}, {D.updTermineJahr, TerminJahrMin, TerminJahrMax()},
                 {D.updTermineStd, 0, 23}, {D.updTermineMin, 0, 59}};
    for (const auto& P : Paare) {
        SCOPED_TRACE(P.Max);
        EXPECT_EQ(P.U->Min(), P.Min);
        EXPECT_EQ(P.U->Max(), P.Max);
        EXPECT_EQ(P.U->Increment(), 1);
        EXPECT_TRUE(P.U->Wrap());
        EXPECT_FALSE(P.U->ArrowKeys());
        EXPECT_FALSE(P.U->AutoSize());
        EXPECT_FALSE(P.U->Thousands());
        EXPECT_EQ(P.U->BorderStyle(), TUDBorderStyle::bsNone);
        EXPECT_EQ(P.U->Orientation(), orVertical);
        EXPECT_TRUE(P.U->isVisible());
        EXPECT_GT(P.U->ButtonRect(btPrev).height(), 3);
    }

    D.kalTermineClick(EncodeDate(2027, 1, 14));
    EXPECT_EQ(TerminText(KundeAus()), S("14.01.2027 12:00"));
    EXPECT_TRUE(Z->PlanUngespeichert());
    EXPECT_EQ(D.edtTermineKal->text(), S("Jan. / 2027"));

    Pfeil(D.updTermineStd, btNext);
    EXPECT_EQ(TerminText(KundeAus()), S("14.01.2027 13:00"));
    Pfeil(D.updTermineMin, btPrev);   // wraps from 0 to 59
    EXPECT_EQ(TerminText(KundeAus()), S("14.01.2027 13:59"));
    EXPECT_EQ(D.edtTermineZeit->text(), S("13:59 Uhr"));
    // The arrow keys are the dialog's, not the pair's.
    QTest::keyClick(D.updTermineMin, Qt::Key_Up);
    EXPECT_EQ(D.updTermineMin->Position(), 59);

    // Month and year move the calendar to day 1, not the appointment.
    Pfeil(D.updTermineMon, btNext);
    EXPECT_EQ(D.edtTermineKal->text(), S("Feb. / 2027"));
    EXPECT_EQ(D.kalTermine->_Datum(), EncodeDate(2027, 2, 1));
    EXPECT_EQ(TerminText(KundeAus()), S("14.01.2027 13:59"));
    D.updTermineJahr->SetPosition(std::int16_t(TerminJahrMax()));
    Pfeil(D.updTermineJahr, btNext);
    EXPECT_EQ(D.updTermineJahr->Position(), 1998);
    EXPECT_EQ(D.edtTermineKal->text(), S("Feb. / 1998"));
    Pfeil(D.updTermineJahr, btPrev);
    EXPECT_EQ(D.updTermineJahr->Position(), 2046);
    EXPECT_EQ(D.edtTermineKal->text(), S("Feb. / 2046"));
}

TEST_F(AuftragsDialogeTest, TheAppointmentTableMovesTheControlsToItsCurrentRow)
{
    SetClockForTests(EncodeDate(2026, 12, 13));
    Termin("Rohbrand", EncodeDate(2027, 3, 5) + EncodeTime(14, 45, 0, 0));
    Termin("Alt", EncodeDate(1990, 7, 2) + EncodeTime(8, 30, 0, 0));
    TdlgLaborAuftrag D(*Z);
    dlgLaborAuftrag = &D;
    H->tblTTermine.First();   // the host's scroll handler reaches the dialog
    EXPECT_EQ(D.updTermineMon->Position(), 3);
    EXPECT_EQ(D.updTermineJahr->Position(), 2027);
    EXPECT_EQ(D.updTermineStd->Position(), 14);
    EXPECT_EQ(D.updTermineMin->Position(), 45);
    EXPECT_EQ(D.edtTermineKal->text(), S("März / 2027"));
    EXPECT_EQ(D.edtTermineZeit->text(), S("14:45 Uhr"));
    EXPECT_EQ(D.kalTermine->_Datum(), EncodeDate(2027, 3, 5));
    // The synchronisation changed nothing of the row.
    EXPECT_EQ(TerminText(KundeAus()), S("05.03.2027 14:45"));

    // A year below the range: the up-down stays at its bound, the calendar
    // shows the appointment's own date.
    H->tblTTermine.Last();
    EXPECT_EQ(D.updTermineJahr->Position(), 1998);
    EXPECT_EQ(D.edtTermineKal->text(), S("Juli / 1998"));
    EXPECT_EQ(D.kalTermine->_Datum(), EncodeDate(1990, 7, 2));
    EXPECT_EQ(TerminText(KundeAus()), S("02.07.1990 08:30"));
}

// The order's own calendar: a day of the neighbouring month shows its number
// before a click on it takes that date; the calendar takes no keys.
TEST_F(AuftragsDialogeTest, TheCalendarShowsTheNeighbouringMonthsDaysItsClickTakes)
{
    SetClockForTests(EncodeDate(2026, 12, 13) + EncodeTime(9, 0, 0, 0));
    Termin("Gerüstanprobe", 0);
    TdlgLaborAuftrag D(*Z);
    dlgLaborAuftrag = &D;
    D.show();
    TJXKalender& K = *D.kalTermine;
    EXPECT_FALSE(K.TabStop());
    EXPECT_FALSE(K._ZeigeKalenderWoche());
    EXPECT_EQ(K.Cell(0, 0).Text, S("Montag"));

    // 1 January 2027 stands in December's last row, with its number.
    QPoint Zelle(-1, -1);
    for (int Zeile = 1; Zeile < K.RowCount(); ++Zeile)
        for (int Spalte = K.FixedCols(); Spalte < K.ColCount(); ++Spalte)
            if (K.Cell(Spalte, Zeile).Datum == EncodeDate(2027, 1, 1))
                Zelle = {Spalte, Zeile};
    ASSERT_NE(Zelle.x(), -1);
    EXPECT_EQ(K.Cell(Zelle.x(), Zelle.y()).Text, S("1"));
    const QPoint Mitte = K.CellRect(Zelle.x(), Zelle.y()).center();
    QTest::mousePress(&K, Qt::LeftButton, Qt::NoModifier, Mitte);
    QTest::mouseRelease(&K, Qt::LeftButton, Qt::NoModifier, Mitte);
    EXPECT_EQ(TerminText(KundeAus()), S("01.01.2027 12:00"));
    EXPECT_EQ(D.edtTermineKal->text(), S("Jan. / 2027"));

    // Page Down would move the calendar a month on: the key is discarded.
    K.setFocus();
    QTest::keyClick(&K, Qt::Key_PageDown);
    EXPECT_EQ(K._Datum(), EncodeDate(2027, 1, 1));
    EXPECT_EQ(TerminText(KundeAus()), S("01.01.2027 12:00"));
}

// The grid's "Termin" is edited in the masked date edit over the cell, its
// "Bezeichnung" in the list of TerBesch.db over the cell.
TEST_F(AuftragsDialogeTest, TheDateEditRefusesAnIncompleteDateWithAMessageAndTakesAComplete)
{
    SetClockForTests(EncodeDate(2026, 12, 13));
    Termin("Fertigstellung", 0);
    {
        TTable& B = H->tblTerBesch;
        if (!B.Active())
            B.Open();
        B.Append();
        B.FieldByName(S("Beschreibung")).SetAsString(S("Zahnfarbbestimmung"));
        B.Post();
    }
    TdlgLaborAuftrag D(*Z);
    dlgLaborAuftrag = &D;
    D.show();
    QApplication::setActiveWindow(&D);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    TDBGrid& G = *D.grdTermine;
    auto Zelle = [&](int Spalte) { return G.Model().index(G.Model().CurrentRow(), Spalte); };
    auto Bearbeiten = [&](int Spalte) {
        G.setFocus();
        G.setCurrentIndex(Zelle(Spalte));
        QTest::keyClick(&G, Qt::Key_F2);
    };

    Bearbeiten(2);
    ASSERT_TRUE(D.edtTermineKundeAus->isVisible());
    EXPECT_EQ(D.edtTermineKundeAus->geometry(), G.visualRect(Zelle(2)));
    EXPECT_FALSE(D.lcbTerBesch->isVisible());
    QTest::keyClicks(D.edtTermineKundeAus, S("040127"));
    QTest::keyClick(D.edtTermineKundeAus, Qt::Key_Return);
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().front().contains(S("ist kein gültiges Datum mit Uhrzeit")));
    EXPECT_EQ(KundeAus(), 0);
    EXPECT_TRUE(D.edtTermineKundeAus->isVisible());

    D.edtTermineKundeAus->setCursorPosition(0);
    QTest::keyClicks(D.edtTermineKundeAus, S("050120271030"));
    QTest::keyClick(D.edtTermineKundeAus, Qt::Key_Return);
    EXPECT_EQ(TerminText(KundeAus()), S("05.01.2027 10:30"));
    EXPECT_FALSE(D.edtTermineKundeAus->isVisible());
    EXPECT_EQ(D.updTermineStd->Position(), 10);
    EXPECT_TRUE(Z->PlanUngespeichert());

    // An empty mask leaves the date as it was.
    Bearbeiten(2);
    ASSERT_TRUE(D.edtTermineKundeAus->isVisible());
    D.edtTermineKundeAus->clear();
    QTest::keyClick(D.edtTermineKundeAus, Qt::Key_Return);
    EXPECT_FALSE(D.edtTermineKundeAus->isVisible());
    EXPECT_EQ(TerminText(KundeAus()), S("05.01.2027 10:30"));

    // The description comes from the list.
    const int Index = D.lcbTerBesch->findText(S("Zahnfarbbestimmung"));
    ASSERT_GE(Index, 0);
    const QString Eintrag = D.lcbTerBesch->itemText(Index);
    Bearbeiten(1);
    ASSERT_TRUE(D.lcbTerBesch->isVisible());
    EXPECT_EQ(D.lcbTerBesch->currentText(), S("Fertigstellung"));
    D.lcbTerBesch->setCurrentIndex(Index);
    QTest::keyClick(D.lcbTerBesch, Qt::Key_Return);
    if (InBearbeitung(H->tblTTermine))
        H->tblTTermine.Post();
    EXPECT_EQ(H->tblTTermine.FieldByName(S("Bemerkung")).AsString(), Eintrag);
    EXPECT_FALSE(D.lcbTerBesch->isVisible());

    // Del in the grid clears the chosen field alone.
    G.setCurrentIndex(Zelle(2));
    QTest::keyClick(&G, Qt::Key_Delete);
    EXPECT_TRUE(H->tblTTermine.FieldByName(S("KundeAus")).IsNull());
    EXPECT_EQ(H->tblTTermine.FieldByName(S("Bemerkung")).AsString(), Eintrag);
    dlgLaborAuftrag = nullptr;
}

// The order once switched the program's date formats for good; its own
// appointments now show four-digit years without that.
TEST_F(AuftragsDialogeTest, OpeningTheOrderLeavesTheProgramsDateFormatsAlone)
{
    TFormatSettings Zweistellig;
    Zweistellig.ShortDateFormat = S("dd.mm.yy");
    SetFormatSettings(Zweistellig);
    {
        Termin("Anprobe", EncodeDate(2027, 1, 4) + EncodeTime(8, 15, 0, 0));
        TdlgLaborAuftrag D(*Z);
        EXPECT_EQ(FormatSettings().ShortDateFormat, S("dd.mm.yy"));
        EXPECT_EQ(H->tblTTermine.FieldByName(S("KundeAus")).DisplayText(), S("04.01.2027 08:15"));
    }
    EXPECT_EQ(FormatSettings().ShortDateFormat, S("dd.mm.yy"));
    SetFormatSettings(TFormatSettings());
}

// ---------------------------------------------------------------------------
// Creation and the head data

TEST_F(AuftragsDialogeTest, RecallAndFactoringBoxesEnableTheirControls)
{
    TdlgLaborAuftrag D(*Z);
    EXPECT_EQ(D.windowTitle(), S("Labor-Auftrag bearbeiten"));
    EXPECT_EQ(int(D.HelpContext), 46);
    EXPECT_EQ(D.chbPatRecall->text(), S("Maier, Petra nimmt am Recall-System teil"));
    EXPECT_FALSE(D.edtHandy->isEnabled());
    D.chbPatRecall->setChecked(true);
    EXPECT_TRUE(D.edtHandy->isEnabled());
    EXPECT_TRUE(D.edtEMail->isEnabled());
    EXPECT_FALSE(D.chbFactKasse->isEnabled());
    D.chbFactoring->setChecked(true);
    EXPECT_TRUE(D.chbFactKasse->isEnabled() && D.chbFactPrivat->isEnabled() && D.chbFactTeil->isEnabled());
    // Printing: only "&Drucken".
    EXPECT_FALSE(D.btnSenden->isVisibleTo(&D));
    EXPECT_TRUE(D.btnDrucken->isVisibleTo(&D));
    TdlgKostenAnfrage K(*Z);
    EXPECT_EQ(K.windowTitle(), S("Kostenanfrage bearbeiten/ändern"));
    EXPECT_EQ(int(K.HelpContext), 45);
}

// The inquiry's "Kostenträger" stores the chosen cost bearer's counter in
// the booking and "Kasse" the chosen insurer's number in the voucher, never
// the position in the list.
TEST_F(AuftragsDialogeTest, TheInquirysCostBearerAndInsurerStoreTheChosenRowsKeys)
{
    for (const auto& [Counter, Name] : {std::pair{90, "Zeta Kasse"}, std::pair{91, "Zeta Privat"}})
        Anhaengen(S("VozevaRaved"), S("GZSKoTr.db"), {{S("Counter"), Counter}, {S("Kostentraeger"), S(Name)}});
    for (const auto& [Nummer, Name] : {std::pair{"4711", "Zeta BKK"}, std::pair{"815", "Zeta IKK"}})
        Anhaengen(S("Daruze"), S("ADRESSEN.DB"), {{S("Typ"), 6}, {S("Nummer"), S(Nummer)}, {S("Name"), S(Name)}});
    Z->tblKassen.Refresh();
    TdlgKostenAnfrage K(*Z);
    K.show();
    struct Fall {
        QComboBox* Liste;
        const char* Eintrag;
    };
    for (const Fall& F : {Fall{K.luKoTr, "Zeta Privat"}, Fall{K.luKasse, "Zeta IKK"}}) {
        SCOPED_TRACE(F.Eintrag);
        const int Zeile = F.Liste->findText(S(F.Eintrag));
        ASSERT_GT(Zeile, 0);
        F.Liste->setCurrentIndex(Zeile - 1);
        F.Liste->setFocus();
        QTest::keyClick(F.Liste, Qt::Key_Down);
        ASSERT_EQ(F.Liste->currentText(), S(F.Eintrag));
    }
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("KoTr")).AsInteger(), 91);
    EXPECT_EQ(H->tblBelege.FieldByName(S("Kasse")).AsString(), S("815"));
}

// Enter in the order's fields goes on to the next field, as in the
// laboratory's other windows; it neither stays nor closes the window.
TEST_F(AuftragsDialogeTest, EnterInTheOrderMovesOnToTheNextField)
{
    TdlgLaborAuftrag D(*Z);
    D.show();
    QApplication::setActiveWindow(&D);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    QTest::mouseClick(D.chbPatRecall, Qt::LeftButton, {}, QPoint(6, D.chbPatRecall->height() / 2));
    ASSERT_TRUE(D.edtHandy->isEnabled());
    D.edtHandy->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), D.edtHandy);
    QTest::keyClick(D.edtHandy, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), D.edtHandy);
    EXPECT_TRUE(D.isVisible());
    EXPECT_EQ(D.result(), 0);
}

// A shade typed into the field is taken when the user leaves the field
// with Tab, in the cost inquiry and in the order alike.
TEST_F(AuftragsDialogeTest, AShadeTypedAndLeftWithTabIsTakenByTheInquiryAndTheOrder)
{
    SetParam(H->tblParam, "ArbFarbeAuto", false);
    const auto Tippen = [&](QWidget& Dialog, QComboBox* Farben, const QString& Farbe) {
        Z->StandMerken();
        Dialog.show();
        QApplication::setActiveWindow(&Dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
        QLineEdit* Feld = Farben->lineEdit();
        Feld->setFocus();
        QTest::keyClick(Feld, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Feld, Farbe);
        QTest::keyClick(Feld, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(H->tblBelege.FieldByName(S("Zahnfarbe")).AsString(), Farbe);
        EXPECT_TRUE(Z->PlanUngespeichert());
        Dialog.hide();
    };
    {
        SCOPED_TRACE("Kostenanfrage");
        TdlgKostenAnfrage K(*Z);
        Tippen(K, K.luZfarben, S("Q7 gemischt"));
    }
    {
        SCOPED_TRACE("Laborauftrag");
        TdlgLaborAuftrag D(*Z);
        Tippen(D, D.luZfarben, S("Q8 geschichtet"));
    }
}

TEST_F(AuftragsDialogeTest, ANewShadeJoinsTheShadeTableOnlyWithTheSwitchOn)
{
    auto Anzahl = [] {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("ZFARBEN.DB"));
        T.Open();
        int N = 0;
        for (T.First(); !T.Eof(); T.Next())
            N += T.FieldByName(S("Farbe")).AsString() == S("A3,5 / Hals B2") ? 1 : 0;
        return N;
    };
    SetParam(H->tblParam, "ArbFarbeAuto", false);
    TdlgKostenAnfrage K(*Z);
    K.luZfarben->setEditText(S("A3,5 / Hals B2"));
    K.luZfarbenExit();
    EXPECT_EQ(Anzahl(), 0);
    EXPECT_EQ(H->tblBelege.FieldByName(S("Zahnfarbe")).AsString(), S("A3,5 / Hals B2"));
    EXPECT_TRUE(Z->PlanUngespeichert());
    SetParam(H->tblParam, "ArbFarbeAuto", true);
    TdlgLaborAuftrag D(*Z);
    D.luZfarben->setEditText(S("A3,5 / Hals B2"));
    D.luZfarbenExit();
    D.luZfarbenExit();
    EXPECT_EQ(Anzahl(), 1);
}

TEST_F(AuftragsDialogeTest, TheCostInquiryEditsTheToothCrossAndTheSenderLines)
{
    Z->tshZahnkreuzEnter();
    TdlgKostenAnfrage K(*Z);
    EXPECT_EQ(K.edZahnkreuz.size(), 128u);
    QStringList Felder;
    for (const T_DBEdit* E : K.edZahnkreuz)
        Felder << E->objectName();
    for (const char* Feld : {"18B", "11B", "21B", "28B", "48B", "38B", "181", "283", "412", "383"})
        EXPECT_TRUE(Felder.contains(S(Feld))) << Feld;
    EXPECT_EQ(K.edAbsender[0]->DataField(), S("AnschriftText"));
    EXPECT_EQ(K.edAbsender[4]->DataField(), S("Labor_4"));
    // Closing posts a sender line being edited.
    H->tblParam.Edit();
    H->tblParam.FieldByName(S("Labor_1")).SetAsString(S("Dentallabor Beispiel"));
    K.CloseForm();
    EXPECT_FALSE(InBearbeitung(H->tblParam));
}

// What the inquiry's typing changed, read through second cursors: the
// booking's kind of work and the tooth cross's row as stored.
QStringList GespeicherteAnfrage(const TTable& Buchung, const TTable& Kreuz)
{
    QStringList L;
    for (const TTable* Quelle : {&Buchung, &Kreuz}) {
        TTable T;
        T.SetDatabaseName(Quelle->DatabaseName());
        T.SetTableName(Quelle->TableName());
        T.Open();
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList Werte;
            for (int i = 0; i < T.FieldCount(); ++i)
                Werte << T.Fields(i).AsString();
            L << Werte.join(QLatin1Char(';'));
        }
    }
    return L;
}

// Typing into the inquiry's head and tooth cross and leaving it by the close
// box, Esc or "&Abbrechen" asks once: "Nein" leaves booking and tooth cross
// as stored, "Ja" stores both. The cross follows the booking, so dropping
// the booking's typing used to store the cross's typing on its way.
TEST_F(AuftragsDialogeTest, EveryWayOutOfTheInquiryDropsOrStoresHeadAndToothCrossTogether)
{
    enum TWeg { Schliessfeld, Esc, Abbrechen };
    const std::pair<TWeg, const char*> Wege[] = {
        {Schliessfeld, "close box"}, {Esc, "Esc"}, {Abbrechen, "Abbrechen"}};
    for (const auto& [Weg, Name] : Wege)
        for (const char* Antwort : {"No", "Yes"}) {
            SCOPED_TRACE(std::string(Name) + ", " + Antwort);
            Z->tshZahnkreuzEnter();
            const QStringList Vorher = GespeicherteAnfrage(Z->tblBuchung, Z->tblZahnkreuz);
            TdlgKostenAnfrage K(*Z);
            K.show();
            QApplication::setActiveWindow(&K);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&K));
            K.edArbeitsart->setFocus();
            QTest::keyClick(K.edArbeitsart, Qt::Key_End);
            QTest::keyClicks(K.edArbeitsart, S(" x"));
            T_DBEdit* Zahn = K.findChild<T_DBEdit*>(S("111"));
            ASSERT_TRUE(Zahn);
            Zahn->setFocus();
            QTest::keyClicks(Zahn, S("K"));
            ExpectQuestion(S(Antwort), S("Sollen die Änderungen noch gespeichert werden ?"));
            switch (Weg) {
            case Schliessfeld: K.close(); break;
            case Esc: QTest::keyClick(Zahn, Qt::Key_Escape); break;
            case Abbrechen: K.btnAbbrechen->click(); break;
            }
            QCoreApplication::processEvents();
            EXPECT_FALSE(K.isVisible());
            EXPECT_EQ(MsgTexts().size(), 1);
            const QStringList Nachher = GespeicherteAnfrage(Z->tblBuchung, Z->tblZahnkreuz);
            if (QLatin1String(Antwort) == QLatin1String("No")) {
                EXPECT_EQ(Nachher.join(S("\n")), Vorher.join(S("\n")));
            } else {
                EXPECT_TRUE(Nachher.join(S("\n")).contains(S("Brücke 14-16 x")));
                EXPECT_EQ(Z->tblZahnkreuz.FieldByName(S("111")).AsString().right(1), S("K"));
            }
            TestResponder().Reset();
        }
}

// Both print choices reach the dialogs by their class names.
TEST_F(AuftragsDialogeTest, ThePrintChoiceOpensTheRegisteredDialogs)
{
    AuftragsDialogeRegistrieren(Z->Dialoge, *Z, nullptr);
    EXPECT_TRUE(Z->Dialoge.Registriert(S("TdlgKostenAnfrage")));
    EXPECT_TRUE(Z->Dialoge.Registriert(S("TdlgLaborAuftrag")));
    TLaborAuftragDialog* Offen = nullptr;
    auto Dialog = Z->Dialoge.Erzeugen(S("TdlgLaborAuftrag"));
    auto* F = DialogFenster<TdlgLaborAuftrag>(*Dialog);
    ASSERT_TRUE(F);
    QTimer::singleShot(0, F, [&] {
        Offen = dlgLaborAuftrag;
        F->SetModalResult(mrCancel);
    });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    EXPECT_EQ(Offen, F);
    EXPECT_EQ(dlgLaborAuftrag, nullptr);
}

}  // namespace
