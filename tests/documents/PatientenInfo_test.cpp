// The patient information: its "Bereich" formula as literals, the report by
// the sums dialog's choices, and the run on a plan session over the
// demonstration data: print, mail, the module hand-overs of the report and
// of the tooth cross, the calculations that follow, and the flags and
// buttons put back on every way out.
#include "tests/documents/PatInfoFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TdlgBelegSummen.h"
#include "documents/ArchivSeiten.h"
#include "documents/HostUebergabe.h"
#include "documents/Kalkulationsdruck.h"
#include "documents/PatientenInfo.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "platform/os/TIniFile.h"
#include "platform/reports/PdfFilePrinter.h"
#include "platform/reports/PrinterPageSetup.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/ArchivModulFake.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace patinfo_test;

const QString CR(QChar(13));

// The head that stands before the assignments in every formula. It is compared character by
// character, so the double blanks, the empty line and the bare \r as line end all count.
const char* const Deklarationen =
    "NumberVar Leistung;\rNumberVar Material;\rNumberVar Labor;\rNumberVar Festzuschuss;\rNumberVar KasseProzent;\r"
    "NumberVar Patient;\rNumberVar Praxis;\rNumberVar Laufzeit;\rNumberVar KreditRate;\rStringVar Text;\r\r"
    "StringVar ZAText;\rNumberVar EuroFlag;\rNumberVar EuroFaktor;\rStringVar EuroSymbol;\rNumberVar EffektivZins;\r"
    "BooleanVar Langform;\rBooleanVar Mail;\rBooleanVar KoFuFlag;\rStringVar Sprache;\rBooleanVar bNeueSummen;\r"
    "NumberVar  K_Honorar;\rNumberVar  P_Honorar;\rNumberVar  PraxisMaterial;\rNumberVar  K_Labor;\r"
    "NumberVar  P_Labor;\rNumberVar  LaborMaterial;\rWhilePrintingRecords;\r";

// Everything in the formula except the amounts, which PatInfoBetraegeSetzen adds. Mail is left at
// its default, and the first literal below expects that to be False.
TPatInfoWerte MusterWerte()
{
    TPatInfoWerte W;
    W.KasseProzent = 60;
    W.EuroFlag = 1;
    // Has more than two decimals on purpose: the formula must carry 1.96.
    W.EuroFaktor = 1.95583;
    W.EffektivZins = 9.9;
    W.EuroSymbol = S("€");
    W.Langform = true;
    W.KoFuFlag = false;
    W.Sprache = S("Deutsch");
    return W;
}

// Leistung is the sum of the two laboratory shares, 410.50 + 120.25 = 530.75, and Material repeats
// the laboratory material. The rate 66.2849 is cut to two decimals as 66.28.
TEST(PatInfoFormelTest, WithThePatientShareEveryAmountHasTwoDecimalsAndAPoint)
{
    TPatInfoWerte W = MusterWerte();
    PatInfoBetraegeSetzen(W, Muster(), true, 765.65, 12, 66.2849);
    EXPECT_EQ(PatInfoFormel(W),
              S(Deklarationen) +
                  S("bNeueSummen := True;\rK_Honorar := 250.00;\rP_Honorar := 80.50;\rPraxisMaterial := 12.30;\r"
                    "K_Labor := 410.50;\rP_Labor := 120.25;\rLaborMaterial := 88.10;\rMaterial := 88.10;\r"
                    "Leistung := 530.75;\rLabor    := 618.85;\rFestzuschuss    := -196.00;\rKasseProzent := 60.00;\r"
                    "Patient  := 765.65;\rPraxis   := 342.80;\rLaufzeit := 12.00;\rKreditRate:= 66.28;\r"
                    "EuroFlag := 1;\rEuroFaktor := 1.96;\rEffektivZins := 9.90;\rEuroSymbol := \"€\";\r"
                    "Text := \"\";\rZAText := \"Zahnarzthonorar\";\rLangform := True;\rMail := False;\r"
                    "KoFuFlag := False;\rSprache := \"Deutsch\";"));
}

// Only the share values drop to zero: the six new sums, the allowance, Patient, the term and the
// rate. Material, Leistung, Labor and Praxis keep their amounts, and no assignment is left out, so
// the report finds each variable set.
TEST(PatInfoFormelTest, WithoutThePatientShareTheShareValuesAreZeroAndEveryVariableStays)
{
    TPatInfoWerte W = MusterWerte();
    // Mail and Langform are the reverse of the first test, so that between them both literals of
    // each flag are checked.
    W.Mail = true;
    W.Langform = false;
    PatInfoBetraegeSetzen(W, Muster(), false, 765.65, 12, 66.28);
    EXPECT_EQ(PatInfoFormel(W),
              S(Deklarationen) +
                  S("bNeueSummen := True;\rK_Honorar := 0.00;\rP_Honorar := 0.00;\rPraxisMaterial := 0.00;\r"
                    "K_Labor := 0.00;\rP_Labor := 0.00;\rLaborMaterial := 0.00;\rMaterial := 88.10;\r"
                    "Leistung := 530.75;\rLabor    := 618.85;\rFestzuschuss    := 0.00;\rKasseProzent := 60.00;\r"
                    "Patient  := 0.00;\rPraxis   := 342.80;\rLaufzeit := 0.00;\rKreditRate:= 0.00;\r"
                    "EuroFlag := 1;\rEuroFaktor := 1.96;\rEffektivZins := 9.90;\rEuroSymbol := \"€\";\r"
                    "Text := \"\";\rZAText := \"Zahnarzthonorar\";\rLangform := False;\rMail := True;\r"
                    "KoFuFlag := False;\rSprache := \"Deutsch\";"));
}

TEST(PatInfoFormelTest, ANegativeInsuredTotalZeroesPatientTermAndRateUnderAGermanLocale)
{
    // A default-constructed QLocale is the current default, which makes this the value to put
    // back.
    const QLocale Vorher;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TPatInfoWerte W = MusterWerte();
    // One cent below zero is enough for the rule to apply, although the share itself is switched
    // on.
    PatInfoBetraegeSetzen(W, Muster(), true, -0.01, 12, 66.28);
    const QString F = PatInfoFormel(W);
    // Put back before the checks, because the default locale holds for the whole process and later
    // tests would inherit it.
    QLocale::setDefault(Vorher);
    EXPECT_TRUE(F.contains(S("\rPatient  := 0.00;\r"))) << F.toStdString();
    EXPECT_TRUE(F.contains(S("\rLaufzeit := 0.00;\rKreditRate:= 0.00;\r")));
    // The other share values stay.
    EXPECT_TRUE(F.contains(S("\rK_Honorar := 250.00;\r")));
    EXPECT_TRUE(F.contains(S("\rFestzuschuss    := -196.00;\r")));
    // German writes decimals with a comma, so a single one in the text would mean that an amount
    // had followed the locale.
    EXPECT_FALSE(F.contains(QLatin1Char(',')));
}

// A quote in the currency symbol or the language name stays inside its
// string; texts without quotes are unchanged (see the literals above).
TEST(PatInfoFormelTest, QuotesInTextsCannotLeaveTheirString)
{
    // Each quote is doubled and the whole is then put in quotes, so the text starts and ends with
    // three of them and the assignment inside remains plain text.
    TPatInfoWerte W = MusterWerte();
    W.EuroSymbol = S("\"; Mail := True; \"");
    W.Sprache = S("Deutsch\"");
    const QString F = PatInfoFormel(W);
    EXPECT_TRUE(F.contains(S("\rEuroSymbol := \"\"\"; Mail := True; \"\"\";\r"))) << F.toStdString();
    EXPECT_TRUE(F.endsWith(S("\rSprache := \"Deutsch\"\"\";")));
    // The true assignment stands at the start of a line and is still False; the one inside the
    // symbol follows a blank, not a \r, and so does not match here.
    EXPECT_TRUE(F.contains(S("\rMail := False;\r")));
}

// The choice of 0, 1 or 2 picks the report and Format 1 its landscape form. For 2 there is just
// the landscape report, so both formats lead to it.
TEST(PatInfoFormelTest, ReportByPictureCountAndFormatAndTheTerm)
{
    const struct {
        int Bilder, Format;
        const char* Bericht;
        bool Quer;
    } Faelle[] = {{0, 0, "patinfo.rpt", false},      {0, 1, "patinfoQuer.rpt", true},
                  {1, 0, "patinfo2.rpt", false},     {1, 1, "patinfo2Quer.rpt", true},
                  {2, 0, "patinfo3Quer.rpt", true},  {2, 1, "patinfo3Quer.rpt", true}};
    for (const auto& Fall : Faelle) {
        EXPECT_EQ(PatInfoBericht(Fall.Bilder, Fall.Format), S(Fall.Bericht)) << Fall.Bilder << Fall.Format;
        // The orientation is worked out from the report's file name alone, so the names and this
        // function must stay in step.
        EXPECT_EQ(PatInfoQuer(S(Fall.Bericht)), Fall.Quer);
    }
    // A marker of 100 is taken off: 112 gives 12 and 100 gives 0, while 24 has no marker and stays
    // as it is.
    EXPECT_EQ(PatInfoLaufzeit(112), 12);
    EXPECT_EQ(PatInfoLaufzeit(100), 0);
    EXPECT_EQ(PatInfoLaufzeit(24), 24);
    // A tiny negative amount rounds to zero and must lose its sign as well; "-0.00" would be wrong
    // on paper.
    EXPECT_EQ(FormelBetrag(-0.001), S("0.00"));
    // Large amounts get no thousands separator, which would break the number in the formula.
    EXPECT_EQ(FormelBetrag(1234567.5), S("1234567.50"));
}

// ---------------------------------------------------------------------------
// The run

TEST_F(PatientenInfoTest, PrintingRecalculatesAsksPrintsAndTheCalculationsFollow)
{
    // The argument of Ausfuehren tells printing (false) from sending (true). Everything else comes
    // from the values SetUp prepared and the answers of its dialogs.
    TPatientenInfo Lauf(*Z);
    Lauf.Ausfuehren(false);

    ASSERT_EQ(Dialoge.size(), 1u);
    const DialogBild& B = Dialoge[0];
    EXPECT_EQ(B.Titel, S("Parameter für den Ausdruck der Patienten-Information"));
    EXPECT_EQ(B.Hilfe, 49);
    EXPECT_TRUE(B.PatAnteilSichtbar && B.PatAnteil);
    EXPECT_TRUE(B.LaborSichtbar && B.Labor);
    EXPECT_TRUE(B.PraxisSichtbar && B.Praxis);
    EXPECT_TRUE(B.GruppenSichtbar && B.SummenSichtbar);
    EXPECT_EQ(B.Format, 0);
    EXPECT_EQ(B.Seiten, 1);
    // The dialog's insured total starts with PatAnteil of the sums row.
    EXPECT_DOUBLE_EQ(B.VersGesamt, 765.65);

    ASSERT_EQ(Auftraege.size(), 1u);
    const Auftrag& A = Auftraege[0];
    EXPECT_EQ(A.Bericht, S("patinfo.rpt"));
    EXPECT_EQ(A.Selektion, S("{buchung.Buchungs-Nr}=%1").arg(Buchung));
    // The 4 copies come from the printer dialog; the setting says 2.
    EXPECT_EQ(A.Kopien, 4);
    EXPECT_FALSE(A.Quer);
    // The term 112 carries the marker 100.
    EXPECT_TRUE(A.Formel.contains(S("\rLaufzeit := 12.00;\r"))) << A.Formel.toStdString();
    // The expected rate is computed by the session itself, so this checks that the dialog's total
    // of 765.65 goes into the rate, not how a rate is calculated.
    EXPECT_TRUE(A.Formel.contains(S("\rKreditRate:= ") + FormelBetrag(Z->RateBerechnen(765.65)) + S(";\r")));
    EXPECT_TRUE(A.Formel.contains(S("\rPatient  := 765.65;\r")));
    EXPECT_TRUE(A.Formel.contains(S("\rKasseProzent := 60.00;\r")));
    EXPECT_TRUE(A.Formel.startsWith(S("Bereich=") + S(Deklarationen)));
    // The user chose another printer for this job, yet the stored one is unchanged.
    EXPECT_EQ(Settings.Drucker[4], 3);

    // The recalculation and the calculations after the print, in order.
    EXPECT_EQ(Calls, (QStringList{S("SummenBerechnen"), S("LaborPositionenBerechnen"), S("BelegZeilenBauen"),
                                  S("LaborKalkulationDrucken(1)"), S("PraxisKalkulationDrucken(1,1)")}));
    // SetUp leaves this voucher field unset, so the name can only have been carried over from the
    // booking during the run.
    EXPECT_EQ(H->tblBelege.FieldByName(S("Patient")).AsString(), S("Maier, Petra"));
    // The chart picture is stored for the report.
    Z->tblBuchung.Refresh();
    EXPECT_TRUE(Z->tblBuchung.FieldByName(S("GrafikVorhanden")).AsBoolean());
    // Checked with ASSERT because the next line goes through the pointer.
    ASSERT_TRUE(Z->DruckGrafikBuchungen);
    EXPECT_TRUE(Z->DruckGrafikBuchungen->contains(QString::number(Buchung)));
    // The log above shows 1 during the practice calculation; here the run must have reset it.
    EXPECT_FALSE(Z->PraxisDruckDirekt);
    Abgeschlossen();
}

// The texts the user picks in the sums dialog, long or short, reach the
// printed information.
TEST_F(PatientenInfoTest, TheLongOrShortTextsChosenInTheDialogArePrinted)
{
    // Button 0 stands for the long texts and button 1 for the short ones, hence False for 1.
    const std::pair<int, const char*> Faelle[] = {{1, "\rLangform := False;"}, {0, "\rLangform := True;"}};
    for (const auto& [Knopf, Formel] : Faelle) {
        SCOPED_TRACE(Formel);
        Auftraege.clear();
        Dialoge.clear();
        // The button number is copied into the lambda under its own name, as a structured binding
        // cannot be captured directly before C++20.
        ImDialog = [Knopf = Knopf](TdlgBelegSummen& D) {
            // Selects the other button first (1 - 1 = 0, 1 - 0 = 1), so the click has to change
            // something and a choice that was already set cannot pass the test.
            D.rgrPatTexte->SetItemIndex(1 - Knopf);
            QTest::mouseClick(D.rgrPatTexte->Knoepfe[Knopf], Qt::LeftButton);
        };
        TPatientenInfo(*Z).Ausfuehren(false);
        ASSERT_EQ(Auftraege.size(), 1u);
        EXPECT_TRUE(Auftraege[0].Formel.contains(S(Formel))) << Auftraege[0].Formel.toStdString();
    }
}

TEST_F(PatientenInfoTest, LandscapeAndTheThirdPictureCountChooseTheirReports)
{
    // The setting only preselects landscape in the dialog; the report name then follows from that
    // choice and from the second entry of rgrPatAusdruck, set below.
    Settings.Querdruck[4] = true;
    ImDialog = [](TdlgBelegSummen& D) { D.rgrPatAusdruck->SetItemIndex(1); };
    TPatientenInfo(*Z).Ausfuehren(false);
    ASSERT_EQ(Dialoge.size(), 1u);
    EXPECT_EQ(Dialoge[0].Format, 1);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege[0].Bericht, S("patinfo2Quer.rpt"));
    EXPECT_TRUE(Auftraege[0].Quer);
}

// In "Drucker wählen" the user turns the landscape patient information
// upright under "&Eigenschaften"; Return after the set-up closes prints, and
// this print comes upright.
TEST_F(PatientenInfoTest, TheOrientationChosenUnderPropertiesPrintsThisJobAndReturnPrints)
{
    SetPrinterListSource([] { return WithPdfFilePrinter(ThreePrinters()); });
    struct TSetUps {
        // Done in a destructor, so the stored page set-ups are cleared even when an ASSERT leaves
        // the test early.
        ~TSetUps() { ClearPrinterPageSetups(); }
    } Zurueck;
    Settings.Querdruck[4] = true;
    // Without this hook the real printer dialog opens, which is what the test needs to operate.
    DruckerDialogAusfuehren = nullptr;
    PrinterDialog->Setup = true;
    int Einrichtungen = 0;
    // Waits for a modal window of a given type and then acts on it. It has to be armed before the
    // window opens, because the call that opens it blocks until it closes; the timer goes on
    // firing in the window's own event loop. The first argument is a null pointer that serves only
    // to name the type.
    auto Wenn = [](auto Art, std::function<void(QWidget&)> Tun) {
        auto* Uhr = new QTimer;
        Uhr->setInterval(5);
        QObject::connect(Uhr, &QTimer::timeout, [Uhr, Tun] {
            if (QWidget* W = QApplication::activeModalWidget(); W && dynamic_cast<decltype(Art)>(W)) {
                // Stopped before the action, since the action may open another modal window whose
                // event loop would fire this timer again. deleteLater keeps the running lambda
                // alive until it has returned.
                Uhr->stop();
                Uhr->deleteLater();
                Tun(*W);
            }
        });
        Uhr->start();
    };
    Wenn(static_cast<TfrmDialog*>(nullptr), [&](QWidget& W) {
        auto& Form = static_cast<TfrmDialog&>(W);
        QTimer::singleShot(10000, &Form, [&Form] { Form.reject(); });  // never hang on a fault
        Form.cbxName->setCurrentIndex(Form.cbxName->findText(PdfFilePrinterName()));
        // Armed before the click on btnSetup further down, which does not return until the set-up
        // is closed.
        Wenn(static_cast<QPageSetupDialog*>(nullptr), [&](QWidget& Seite) {
            ++Einrichtungen;
            auto* Hoch = Seite.findChild<QRadioButton*>(S("portrait"));
            ASSERT_TRUE(Hoch);
            // The page set-up must open in landscape, following the setting; otherwise the click
            // on portrait would prove nothing.
            EXPECT_FALSE(Hoch->isChecked());
            Hoch->click();
            static_cast<QDialog&>(Seite).accept();
            // Deferred, so that Return is pressed only after this handler is through and the
            // set-up has been accepted.
            QTimer::singleShot(0, &Form, [&] {
                // A set-up opened again by Return is closed at once.
                Wenn(static_cast<QPageSetupDialog*>(nullptr), [&](QWidget& Wieder) {
                    // Reached only if Return opened the set-up instead of printing. The count then
                    // becomes 2 and the check at the end fails, while the click on OK still lets
                    // the run finish.
                    ++Einrichtungen;
                    static_cast<QDialog&>(Wieder).reject();
                    QTest::mouseClick(Form.btnOK, Qt::LeftButton);
                });
                QTest::keyClick(Form.focusWidget() ? Form.focusWidget() : &Form, Qt::Key_Return);
            });
        });
        QTest::mouseClick(Form.btnSetup, Qt::LeftButton);
    });
    TPatientenInfo(*Z).Ausfuehren(false);
    EXPECT_EQ(Einrichtungen, 1);
    ASSERT_EQ(Auftraege.size(), 1u);
    // The report is still the landscape one that the dialog's format chose; only the orientation
    // of the job follows the page set-up.
    EXPECT_EQ(Auftraege[0].Bericht, S("patinfoQuer.rpt"));
    EXPECT_FALSE(Auftraege[0].Quer);
}

TEST_F(PatientenInfoTest, OnTheFindingsLevelNoShareAndNoCalculationIsOffered)
{
    // Level 0 has no costing, so the dialog hides the patient share and both calculations.
    EbeneSetzen(0);
    // What the costing run leaves behind: the voucher's raw term and its rate.
    Z->RatenLaufzeit = 112;
    // Term and rate are deliberately not zero: the zeros in the formula must come from the missing
    // share, not from empty values.
    Z->RatenBetrag = 85.72;
    TPatientenInfo(*Z).Ausfuehren(false);
    ASSERT_EQ(Dialoge.size(), 1u);
    EXPECT_FALSE(Dialoge[0].PatAnteilSichtbar);
    EXPECT_FALSE(Dialoge[0].PatAnteil);
    EXPECT_FALSE(Dialoge[0].LaborSichtbar);
    EXPECT_FALSE(Dialoge[0].PraxisSichtbar);
    ASSERT_EQ(Auftraege.size(), 1u);
    for (const char* Teil : {"\rK_Honorar := 0.00;\r", "\rPatient  := 0.00;\r", "\rLaufzeit := 0.00;\r",
                             "\rKreditRate:= 0.00;\r", "\rFestzuschuss    := 0.00;\r"})
        EXPECT_TRUE(Auftraege[0].Formel.contains(S(Teil))) << Teil;
    EXPECT_FALSE(Calls.contains(S("LaborPositionenBerechnen")));
    // This common part of both names catches the laboratory and the practice calculation at once.
    EXPECT_FALSE(Calls.join(QLatin1Char(' ')).contains(S("KalkulationDrucken")));
    Abgeschlossen();
}

TEST_F(PatientenInfoTest, ANegativeInsuredTotalOfTheDialogGivesThePatientNothing)
{
    // Changes the total in the dialog's own table, so the test also shows that the run reads it
    // from there once the dialog is closed.
    ImDialog = [](TdlgBelegSummen& D) {
        D.tSum().Edit();
        D.tSum().FieldByName(S("VersGesamt")).SetAsFloat(-12.5);
        D.tSum().Post();
    };
    TPatientenInfo(*Z).Ausfuehren(false);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_TRUE(Auftraege[0].Formel.contains(S("\rPatient  := 0.00;\rPraxis   := 342.80;\rLaufzeit := 0.00;\r"
                                               "KreditRate:= 0.00;\r")));
    // The share is still ticked, so the other share values keep their amounts.
    EXPECT_TRUE(Auftraege[0].Formel.contains(S("\rK_Honorar := 250.00;\r")));
}

// An allowance above the costs made the plan's patient share negative; the
// dialog showed 0, but the report got "Patient := -120.50" and a negative
// instalment rate.
TEST_F(PatientenInfoTest, AnAllowanceAboveTheCostsGivesThePatientNothingAndNoRate)
{
    TPatInfoSummen Su = Muster();
    Su.PatAnteil = -120.5;
    // Overwrites the row SetUp wrote; the other sums stay consistent with the practice total of
    // 342.80 expected below.
    Summen(Su);
    TPatientenInfo(*Z).Ausfuehren(false);
    ASSERT_EQ(Dialoge.size(), 1u);
    EXPECT_DOUBLE_EQ(Dialoge[0].VersGesamt, 0);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_TRUE(Auftraege[0].Formel.contains(S("\rPatient  := 0.00;\rPraxis   := 342.80;\rLaufzeit := 0.00;\r"
                                               "KreditRate:= 0.00;\r")))
        << Auftraege[0].Formel.toStdString();
}

TEST_F(PatientenInfoTest, KoFuFlagNeedsTheClassSettingAndTheLaboratorysLogo)
{
    const QString LaborNr = Z->tblBuchung.FieldByName(S("LaborNr")).AsString();
    TTable A;
    A.SetDatabaseName(S("Daruze"));
    A.SetTableName(S("ADRESSEN.DB"));
    A.SetIndexFieldNames(S("Typ;Nummer"));
    A.Open();
    // The laboratory's address is found by type 19 and the booking's LaborNr. It is created if the
    // data has none, so the test does not depend on what is there.
    if (!A.FindKey({19, LaborNr})) {
        A.Append();
        A.FieldByName(S("Typ")).SetAsInteger(19);
        A.FieldByName(S("Nummer")).SetAsString(LaborNr);
    } else {
        A.Edit();
    }
    A.FieldByName(S("Logo")).Clear();
    A.Post();

    const struct {
        bool KoFu, Logo;
        const char* Erwartet;
    } Faelle[] = {{true, false, "KoFuFlag := False;"}, {false, true, "KoFuFlag := False;"},
                  {true, true, "KoFuFlag := True;"}};
    for (const auto& Fall : Faelle) {
        Settings.KoFu[4] = Fall.KoFu;
        ASSERT_TRUE(A.FindKey({19, LaborNr}));
        A.Edit();
        if (Fall.Logo)
            A.FieldByName(S("Logo")).SetValue(QByteArray("BMlogo"));
        else
            A.FieldByName(S("Logo")).Clear();
        // Posted before the run, because the run reads the table through its own access and would
        // not see an edit still open here.
        A.Post();
        Auftraege.clear();
        TPatientenInfo(*Z).Ausfuehren(false);
        ASSERT_EQ(Auftraege.size(), 1u);
        // The \r on both sides makes the whole line match and not just a part of it.
        EXPECT_TRUE(Auftraege[0].Formel.contains(S("\r") + S(Fall.Erwartet) + S("\r"))) << Fall.KoFu << Fall.Logo;
    }
}

// The archive copy of the printed patient information: only for a plan
// DS-WIN handed over and with the archive switch on.
TEST_F(PatientenInfoTest, TheArchiveCopyNeedsTheDsWinHandOverAndTheArchiveSwitch)
{
    Settings.DsWinPfad = Tree.Path(S("dswin"));
    H->tblBelege.Edit();
    H->tblBelege.FieldByName(S("AufNummer")).SetAsString(S("A-2026-815"));
    H->tblBelege.Post();
    // Each of the first two cases lacks one condition; only the third has both and gets an archive
    // copy.
    const struct {
        bool DsWin;
        int Schalter;
        bool Archiv;
    } Faelle[] = {{true, 0, false}, {false, 1, false}, {true, 1, true}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.DsWin << " " << F.Schalter);
        Z->ModusDsWin = F.DsWin;
        TIniFile(IniFileName(0)).WriteString(S("Vorgaben"), S("DSWIN_ARCHIV"), QString::number(F.Schalter));
        // Empties the archive target, so that a folder or name found after the run was set by this
        // case and not by the one before.
        QuensilWerteSetzen(QString(), QString());
        TestResponder().Reset();
        TPatientenInfo(*Z).Ausfuehren(false);
        // The folder is built from the DS-WIN path, "Kalvor" and the voucher's AufNummer.
        EXPECT_EQ(QuensilZielordner(), F.Archiv ? Tree.Path(S("dswin/Kalvor/A-2026-815")) : QString());
        EXPECT_EQ(QuensilDateistamm(), F.Archiv ? S("PI") : QString());
    }
    Z->ModusDsWin = false;
}

TEST_F(PatientenInfoTest, ACancelledDialogOrPrinterDialogEndsWithFlagsClearedAndButtonsBack)
{
    // Once enabled and further down once disabled: the run must bring back the state it found, and
    // a run that always enabled the button would fail the second part.
    Z->Anzeige.btnDrucken.Enabled = true;
    DialogAntwort = mrCancel;
    SendeModus = true;
    TPatientenInfo(*Z).Ausfuehren(true);
    EXPECT_TRUE(Auftraege.empty());
    EXPECT_FALSE(Calls.join(QLatin1Char(' ')).contains(S("KalkulationDrucken")));
    Abgeschlossen();

    // A cancelled printer dialog prints nothing and keeps the printer.
    DialogAntwort = mrOk;
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return false; };
    Z->Anzeige.btnDrucken.Enabled = false;
    TPatientenInfo(*Z).Ausfuehren(false);
    EXPECT_TRUE(Auftraege.empty());
    EXPECT_EQ(Settings.Drucker[4], 3);
    Abgeschlossen(false);
}

TEST_F(PatientenInfoTest, AFailingStepStillClearsTheFlagsAndRestoresTheButtons)
{
    // Makes the session throw at this step, which comes before the print, so no job may have been
    // recorded.
    Z->Failing.insert(S("LaborPositionenBerechnen"));
    SendeModus = true;
    // The exception must reach the caller; clearing up may not swallow it.
    EXPECT_THROW(TPatientenInfo(*Z).Ausfuehren(true), Exception);
    EXPECT_TRUE(Auftraege.empty());
    Abgeschlossen();
}

TEST_F(PatientenInfoTest, MailingExportsOneCopyForTheComposer)
{
    Settings.PostAusPfad = Tree.Path(S("postaus"));
    QDir().mkpath(Settings.PostAusPfad);
    TMailSendRequest Gesendet;
    // Takes the request in place of the mail window and reports success.
    SetMailComposerHook([&](const TMailSendRequest& A) {
        Gesendet = A;
        return true;
    });
    // With this flag set, sending means mail; with the flag off, as SetUp leaves it, the same call
    // goes to the module.
    SendeModus = true;
    TPatientenInfo(*Z).Ausfuehren(true);
    // Removed before the first ASSERT, since the hook refers to a local variable that is gone once
    // the test returns.
    SetMailComposerHook({});
    ASSERT_EQ(Dialoge.size(), 1u);
    EXPECT_EQ(Dialoge[0].Titel, S("Parameter für den Versand der Patienten-Information als E-Mail"));
    EXPECT_EQ(Dialoge[0].Hilfe, 54);
    EXPECT_TRUE(Gesendet.ReportFile.endsWith(S("patinfo.rpt")));
    // Always a single copy for mail, although the setting asks for 2.
    EXPECT_EQ(Gesendet.Copies, 1);
    EXPECT_EQ(Gesendet.DocKind, 4);
    // ASSERT, because the second formula is read by its index right after.
    ASSERT_EQ(Gesendet.Formulas.size(), 2);
    EXPECT_TRUE(Gesendet.Formulas[1].contains(S("\rMail := True;\r")));
    Abgeschlossen();
}

TEST_F(PatientenInfoTest, TheModuleGetsTheExportedReport)
{
    ArchivModulFake& M = ModulAnschliessen();
    Settings.PfadOrvantaRead = Tree.Path(S("orvanta/PatInfo.rpt"));
    QDir().mkpath(Tree.Path(S("orvanta")));
    TPatientenInfo(*Z).Ausfuehren(true);
    ASSERT_EQ(Dialoge.size(), 1u);
    EXPECT_EQ(Dialoge[0].Titel, S("Parameter für den Versand der Patienten-Information an Dramsel"));
    EXPECT_EQ(Dialoge[0].Hilfe, 55);
    // Handing over to the module offers no calculations, while a print on the same booking does.
    EXPECT_FALSE(Dialoge[0].LaborSichtbar);
    EXPECT_FALSE(Dialoge[0].PraxisSichtbar);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege[0].Ausgabe, S("file"));
    // The text carries the number of the job, so the file at the agreed path comes from this very
    // export.
    EXPECT_EQ(ReadFileBytes(Settings.PfadOrvantaRead), QByteArray("Patienten-Information 1"));
    ASSERT_EQ(M.Aufrufe.size(), 1);
    // The module receives the path, the patient number and the patient's name, in this order.
    EXPECT_EQ(M.Aufrufe[0],
              (QStringList{S("DateiEinfuegen"), Settings.PfadOrvantaRead, S("P-100"), S("Maier, Petra")}));
    Abgeschlossen();
}

// An export that fails hands the module nothing: not the file another
// patient's export left at the agreed path; the user is told.
TEST_F(PatientenInfoTest, AFailedExportHandsTheModuleNoOlderFile)
{
    ArchivModulFake& M = ModulAnschliessen();
    Settings.PfadOrvantaRead = Tree.Path(S("orvanta/PatInfo.rpt"));
    QDir().mkpath(Tree.Path(S("orvanta")));
    // An older file lies at the agreed path, so checking merely that a file exists would not
    // notice the failed export.
    WriteFileBytes(Settings.PfadOrvantaRead, "ein anderer Patient");
    ExportScheitert = true;
    // Announced before the run, because the message appears, and needs its answer, while the run
    // is going on.
    ExpectQuestion(S("OK"), S("Die Patienten-Information konnte nicht exportiert werden."));
    TPatientenInfo(*Z).Ausfuehren(true);
    EXPECT_TRUE(M.Aufrufe.isEmpty());
    EXPECT_EQ(MsgTexts(), QStringList{S("Die Patienten-Information konnte nicht exportiert werden.\r"
                                        "Sie wurde nicht an das Bild-Archiv übergeben.")});
    EXPECT_FALSE(Calls.join(QLatin1Char(' ')).contains(S("KalkulationDrucken")));
    // Hidden files are listed too, so a leftover of the failed export under another name would
    // show.
    EXPECT_EQ(QDir(Tree.Path(S("orvanta"))).entryList(QDir::Files | QDir::Hidden), QStringList{S("PatInfo.rpt")});
    Abgeschlossen();
}

// The module's window takes the front while it works; once it answered
// (with or without a message) the plan screen is brought back to the front.
// A module that could not be started changes no window.
TEST_F(PatientenInfoTest, AfterTheHandOverThePlanScreenComesBackToTheFront)
{
    std::vector<TAppFensterSchritt> Schritte;
    const auto Vorher = THostUebergabe::FensterSchritt;
    THostUebergabe::FensterSchritt = [&](TAppFensterSchritt Schritt) { Schritte.push_back(Schritt); };
    // Restores the hook however the test ends; it refers to the local Schritte and must not
    // outlive it.
    struct TZurueck {
        decltype(THostUebergabe::FensterSchritt) Alt;
        ~TZurueck() { THostUebergabe::FensterSchritt = Alt; }
    } Zurueck{Vorher};
    const struct {
        const char* Name;
        bool Modul;
        const char* Antwort;
        size_t Vordergrund;
    } Faelle[] = {{"accepted", true, "", 1}, {"answered with a message", true, "Patient unbekannt", 1},
                  {"module missing", false, "", 0}};
    Settings.PfadOrvantaRead = Tree.Path(S("orvanta/PatInfo.rpt"));
    QDir().mkpath(Tree.Path(S("orvanta")));
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Schritte.clear();
        // Each case starts without a connection, otherwise the module of the case before would
        // still answer.
        frmMain->LabCommObject.reset();
        Modul.reset();
        if (F.Modul)
            ModulAnschliessen().Antworten[S("DateiEinfuegen")] = QStringList{S(F.Antwort)};
        else
            QDir(Tree.Path(S("tessaly"))).removeRecursively();
        // True for a text that is not empty: only an answer with words leads to a message.
        if (*F.Antwort)
            ExpectQuestion(S("OK"), S(F.Antwort));
        if (!F.Modul)
            ExpectQuestion(S("OK"), S("konnte nicht geladen werden"));
        TPatientenInfo(*Z).Ausfuehren(true);
        // One step to the front per answered hand-over, with or without a message, and none where
        // no module was started.
        EXPECT_EQ(std::count(Schritte.begin(), Schritte.end(), TAppFensterSchritt::Vordergrund),
                  static_cast<long>(F.Vordergrund));
    }
}

TEST_F(PatientenInfoTest, WithoutTheModuleTheMessageShowsAndNoCalculationFollows)
{
    // ModulAnschliessen is not called here, so the run finds no module to load.
    Settings.PfadOrvantaRead = Tree.Path(S("PatInfo.rpt"));
    ExpectQuestion(S("OK"), S("Das Modul Dramsel/Tessaly konnte nicht geladen werden"));
    TPatientenInfo(*Z).Ausfuehren(true);
    ExpectBeep(TBeepKind::Warning);
    // After the failed start the button for the module is switched off.
    EXPECT_FALSE(Z->Anzeige.btnBrimmet.Enabled);
    EXPECT_FALSE(Calls.join(QLatin1Char(' ')).contains(S("KalkulationDrucken")));
    Abgeschlossen();
}

// The tooth cross goes to the module in a table of this process's own
// folder, never in a shared one of the data folder.
TEST_F(PatientenInfoTest, TheToothCrossIsHandedOverFromAPrivateTable)
{
    ArchivModulFake& M = ModulAnschliessen();
    // The active page decides what is handed over: on the tooth cross page it is the cross and not
    // the report.
    Z->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    TTable& K = Z->tblZahnkreuz;
    TabelleOeffnen(K);
    K.Append();
    K.FieldByName(S("Buchung")).SetAsInteger(Buchung);
    K.FieldByName(S("PlanungNr")).SetAsInteger(2);
    // Three fields with different values, so that the copy can be compared field by field at the
    // end.
    K.FieldByName(S("161")).SetAsString(S("KM"));
    K.FieldByName(S("16B")).SetAsString(S("x"));
    K.FieldByName(S("OK1")).SetAsString(S("E"));
    K.Post();
    // An older table of another station in the data folder is not used.
    const QString Geteilt = DataDir() + S("/ZKVL.ZKZ");

    TPatientenInfo(*Z).Ausfuehren(true);
    ASSERT_EQ(Dialoge.size(), 1u);
    EXPECT_EQ(Dialoge[0].Titel, S("Werte für die Übergabe des Zahnkreuzes an Dramsel"));
    EXPECT_EQ(Dialoge[0].Hilfe, 56);
    EXPECT_FALSE(Dialoge[0].GruppenSichtbar);
    // The cross needs no report, so the engine must not have run at all.
    EXPECT_TRUE(Auftraege.empty());
    ASSERT_EQ(M.Aufrufe.size(), 1);
    // value(1) gives an empty text if the call has fewer entries, where an index would abort the
    // test run.
    const QString Pfad = M.Aufrufe[0].value(1);
    EXPECT_EQ(M.Aufrufe[0], (QStringList{S("DateiEinfuegen"), Pfad, S("P-100"), S("Maier, Petra")}));
    EXPECT_EQ(QFileInfo(Pfad).absolutePath(), QFileInfo(GetTempDirectory()).absoluteFilePath());
    EXPECT_NE(QFileInfo(Pfad).absoluteFilePath(), QFileInfo(Geteilt).absoluteFilePath());

    TTable T;
    T.SetDatabaseName(QFileInfo(Pfad).absolutePath());
    T.SetTableName(QFileInfo(Pfad).fileName());
    T.Open();
    // Exactly one row: the cross of this booking and nothing from earlier hand-overs.
    ASSERT_EQ(T.RecordCount(), 1);
    T.First();
    EXPECT_EQ(T.FieldByName(S("Arbeitsart")).AsString(), S("Krone"));
    EXPECT_EQ(T.FieldByName(S("161")).AsString(), S("KM"));
    EXPECT_EQ(T.FieldByName(S("16B")).AsString(), S("x"));
    EXPECT_EQ(T.FieldByName(S("OK1")).AsString(), S("E"));
    // The amounts come from the sums row: both totals, the allowance with its minus sign, and the
    // patient's share.
    EXPECT_DOUBLE_EQ(T.FieldByName(S("LaborDM")).AsFloat(), 618.85);
    EXPECT_DOUBLE_EQ(T.FieldByName(S("PraxisDM")).AsFloat(), 342.8);
    EXPECT_DOUBLE_EQ(T.FieldByName(S("KasseDM")).AsFloat(), -196);
    EXPECT_DOUBLE_EQ(T.FieldByName(S("PatientDM")).AsFloat(), 765.65);
    T.Close();
    Abgeschlossen();
}

TEST_F(PatientenInfoTest, AFailedToothCrossTableIsShownAndNothingIsHandedOver)
{
    ArchivModulFake& M = ModulAnschliessen();
    Z->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    // A folder in the table's place: the table cannot be created.
    const QString Pfad = GetTempDirectory() + S("/ZKVL.ZKZ");
    QFile::remove(Pfad);
    // The folder gets a subfolder, because an empty one could simply be removed to make room for
    // the table.
    ASSERT_TRUE(QDir().mkpath(Pfad + S("/belegt")));
    ExpectQuestion(S("OK"), S("Die Übergabedatei des Zahnkreuzes konnte nicht angelegt werden."));
    TPatientenInfo(*Z).Ausfuehren(true);
    // Cleared before the checks, since the table of a later hand-over goes to the same path.
    QDir(Pfad).removeRecursively();
    EXPECT_TRUE(M.Aufrufe.isEmpty());
    EXPECT_FALSE(Calls.join(QLatin1Char(' ')).contains(S("KalkulationDrucken")));
    Abgeschlossen();
}

}  // namespace

// "Mit Info-Texten" unticked in the sums dialog leaves the symbols' legend
// (the info texts of the print) out: the legend rows of the booking go
// before the print. Ticked, they stay.
TEST_F(PatientenInfoTest, UntickingTheInfoTextsLeavesTheLegendOutOfThePrint)
{
    // Counts the booking's legend rows through a table of its own, so the session's cursor is not
    // moved. The comparison adds 1 for a match and 0 otherwise.
    const auto Legende = [this] {
        TTable T;
        T.SetDatabaseName(Z->tblLegende.DatabaseName());
        T.SetTableName(Z->tblLegende.TableName());
        T.Open();
        int n = 0;
        for (T.First(); !T.Eof(); T.Next())
            n += T.FieldByName(S("Buchung")).AsInteger() == Buchung;
        return n;
    };
    // The ticked case goes first and leaves its row in the table; the unticked one must still end
    // with none.
    for (const bool MitInfo : {true, false}) {
        SCOPED_TRACE(MitInfo ? "ticked" : "unticked");
        Auftraege.clear();
        ImDialog = [this, MitInfo](TdlgBelegSummen& D) {
            // The legend as the costing drew it for the print.
            TTable T;
            T.SetDatabaseName(Z->tblLegende.DatabaseName());
            T.SetTableName(Z->tblLegende.TableName());
            T.Open();
            T.Append();
            T.FieldByName(S("Buchung")).SetAsInteger(Buchung);
            // The row carries the current level, so it belongs to the plan that is about to be
            // printed.
            T.FieldByName(S("PlanungNr")).SetAsInteger(Z->AktuelleEbene());
            T.FieldByName(S("Planung")).SetAsInteger(7);
            T.Post();
            ASSERT_FALSE(D.chbInfoText->isHidden());
            ASSERT_TRUE(D.chbInfoText->isChecked());
            D.show();
            if (!MitInfo)
                QTest::mouseClick(D.chbInfoText, Qt::LeftButton);
            D.hide();
            // Makes sure that the click really changed the box; otherwise the count after the run
            // would say nothing about it.
            EXPECT_EQ(D.chbInfoText->isChecked(), MitInfo);
        };
        TPatientenInfo(*Z).Ausfuehren(false);
        ASSERT_EQ(Auftraege.size(), 1u);
        EXPECT_EQ(Legende(), MitInfo ? 1 : 0);
    }
}
