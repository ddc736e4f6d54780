// Printing the patient sheet: the printer dialog's choice for this job only,
// the formula list and the selection, against the recording report engine.
#include "core/ExecutableName.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MsgResponder.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "patients/PatientDatei.h"
#include "platform/reports/Formula.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The tests share one set-up: print class 4 starts with printer 3, two copies and the form flag
// on, and the scripted dialog answers with index 1 and three copies. Each job runs on an engine
// that writes into R, so a test can read what was printed after the engine itself is gone.
class PatientPrintTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        ResetSettings();
        Settings.ProgramPath = Tree.ProgramDir();
        Settings.DatenPfad = Tree.DataDir();
        QDir().mkpath(Tree.ProgramDir());
        WriteFileBytes(Tree.ProgramDir() + QStringLiteral("/PatientenDaten.rpt"), "x");
        SetExecutableName(QStringLiteral("/opt/quorbel/quorbel"));
        SetPrinterListSource(ThreePrinters);
        SetMsgResponder(&Answers);
        CreatePrintObjects();
        // The factory is set on the PrintServer object, so CreatePrintObjects has to run first.
        // The lambdas capture the fixture and read FailJob only when the job executes, so a test
        // can still set it after SetUp.
        PrintServer->CreateEngine = [this] {
            auto E = std::make_unique<RecordingEngine>(R);
            E->OnExecute = [this] {
                if (FailJob)
                    throw Exception(QStringLiteral("Druckauftrag abgebrochen"));
            };
            return E;
        };
        Settings.Drucker[4] = 3;
        Settings.DruckAnzahl[4] = 2;
        Settings.KoFu[4] = true;
        // The hook takes the place of the modal dialog. It notes what the dialog was opened with
        // before it looks at Cancel, so a cancelled dialog is recorded too, with its values left
        // as they were.
        DruckerDialogAusfuehren = [this](TQVPrinterDialog& D) {
            Shown = {D.Index(), D.Copies()};
            if (Cancel)
                return false;
            D.SetIndex(1);     // "Tinte"
            D.SetCopies(3);
            return true;
        };
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        DruckerDialogAusfuehren = nullptr;
        FreePrintObjects();
        SetMsgResponder(nullptr);
        SetPrinterListSource({});
        SetExecutableName(QString());
        ResetSettings();
    }

    ScriptedResponder Answers;
    RecordedEngine R;
    // No test expects -9, so a dialog that never opened cannot pass for one opened with the right
    // values.
    std::pair<int, int> Shown{-9, -9};
    bool Cancel = false;
    bool FailJob = false;
};

TEST_F(PatientPrintTest, TheChosenPrinterAndCopiesPrintThisJobOnlyWithFormulaAndSelection)
{
    EXPECT_TRUE(PatientDatenDrucken(QStringLiteral("4711")));
    EXPECT_EQ(Shown, std::make_pair(2, 2));   // class-4 index minus one, class-4 copies
    EXPECT_EQ(R.PrinterName, "Tinte");
    EXPECT_EQ(R.Copies, 3);
    EXPECT_EQ(R.Output, "printer");
    EXPECT_EQ(R.ReportName, Tree.ProgramDir() + QStringLiteral("/PatientenDaten.rpt"));
    EXPECT_EQ(R.Selection, QStringLiteral("{PATIENT.PatNummer}=\"4711\""));
    ASSERT_EQ(R.Formulas.size(), 1u);
    EXPECT_EQ(R.Formulas[0], QStringLiteral("Bereich=BooleanVar KoFuFlag;\rKoFuFlag:= True;\r"));
    // The job ran on index 1, yet the stored class printer is still 3: the dialog's choice must
    // not stay behind in the settings.
    EXPECT_EQ(Settings.Drucker[4], 3);
}

// The sheet goes across the page exactly when the sheet's own print class
// says so; the other classes' settings do not count.
TEST_F(PatientPrintTest, TheSheetPrintsAcrossExactlyWhenItsClassSaysSo)
{
    for (const bool Quer : {true, false}) {
        SCOPED_TRACE(Quer ? "quer" : "hoch");
        // All classes first get the opposite value and then only class 4 the wanted one, so code
        // that reads another class gets the wrong orientation in both passes.
        for (bool& Klasse : Settings.Querdruck)
            Klasse = !Quer;
        Settings.Querdruck[4] = Quer;
        ASSERT_TRUE(PatientDatenDrucken(QStringLiteral("4711")));
        EXPECT_EQ(R.Landscape, Quer);
    }
}

TEST_F(PatientPrintTest, TheFormFlagOffGivesFalseInTheFormula)
{
    Settings.KoFu[4] = false;
    // The list holds the formula's name and its text as two entries; the engine records them
    // joined by an equals sign, as the next check shows.
    EXPECT_EQ(PatientDruckFormeln(false),
              (QStringList{"Bereich", QStringLiteral("BooleanVar KoFuFlag;\rKoFuFlag:= False;\r")}));
    EXPECT_TRUE(PatientDatenDrucken(QStringLiteral("1")));
    EXPECT_EQ(R.Formulas[0], QStringLiteral("Bereich=BooleanVar KoFuFlag;\rKoFuFlag:= False;\r"));
}

TEST_F(PatientPrintTest, ACancelledPrinterDialogPrintsNothing)
{
    Cancel = true;
    EXPECT_FALSE(PatientDatenDrucken(QStringLiteral("4711")));
    EXPECT_EQ(R.Output, "");
    EXPECT_EQ(R.Destroyed, 0);
    EXPECT_EQ(Settings.Drucker[4], 3);
}

TEST_F(PatientPrintTest, AFailingJobStillRestoresTheClassPrinter)
{
    FailJob = true;
    // Starting from true, only a false result or a caught exception can turn this to false. The
    // test accepts either way of reporting the failure; what matters is the printer setting
    // afterwards.
    bool Printed = true;
    try {
        Printed = PatientDatenDrucken(QStringLiteral("4711"));
    } catch (const Exception&) {
        Printed = false;
    }
    EXPECT_FALSE(Printed);
    EXPECT_EQ(Settings.Drucker[4], 3);
}

// Mended: the number was put between quotes as it stood, so a quote inside
// it ended the string and the selection named another patient or none.
TEST(PatientPrintSelection, AQuoteInsideThePatientNumberStaysInsideTheString)
{
    // Each quote in the number is doubled and one pair is put around the whole. The third number
    // has four quotes, so its selection holds eight inside and two outside, ten after the equals
    // sign.
    const struct { const char* Nummer; const char* Selektion; } Cases[] = {
        {"4711", R"({PATIENT.PatNummer}="4711")"},
        {R"(47"11)", R"({PATIENT.PatNummer}="47""11")"},
        {R"(" or "1"="1)", R"({PATIENT.PatNummer}=""" or ""1""=""1")"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Nummer);
        EXPECT_EQ(PatientDruckSelektion(QString::fromLatin1(C.Nummer)), QString::fromLatin1(C.Selektion));
    }
}

}  // namespace

namespace {

// In send mode the job goes to the mail composer, which sees every argument
// the sheet passed.
TEST_F(PatientPrintTest, TheJobIsDocumentKindFourWithTheSheetsReportAndSelection)
{
    // Stays empty if the composer is never called, which the assertion below catches before the
    // fields are read.
    std::optional<TMailSendRequest> Seen;
    SetMailComposerHook([&](const TMailSendRequest& R) {
        Seen = R;
        return true;
    });
    // The send mode and the hook outlive this test, and the hook refers to the local Seen. Both
    // are taken back before the first ASSERT, which would otherwise leave the function early and
    // hand them on to later tests.
    SendeModus = true;
    Settings.Querdruck[4] = false;
    EXPECT_TRUE(PatientDatenDrucken(QStringLiteral("4711")));
    SendeModus = false;
    SetMailComposerHook({});
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Seen->DocKind, 4);
    // The dialog chose index 1, and the request counts as Settings.Drucker does, one higher: 2.
    EXPECT_EQ(Seen->PrinterIndex, 2);
    EXPECT_EQ(Seen->Copies, 3);
    EXPECT_EQ(Seen->SelectionFormula, QStringLiteral("{PATIENT.PatNummer}=\"4711\""));
    EXPECT_EQ(Seen->Formulas, PatientDruckFormeln(true));
    EXPECT_TRUE(Seen->ReportFile.endsWith(QStringLiteral("PatientenDaten.rpt")));
    EXPECT_TRUE(Seen->ExportFile.isEmpty());
    EXPECT_EQ(Settings.Drucker[4], 3);
}

}  // namespace
