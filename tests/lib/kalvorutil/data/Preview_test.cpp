// The report preview and its print set-up, offscreen.
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/controls/Blotter2.h"
#include "lib/kalvorutil/data/Preview.h"
#include "lib/kalvorutil/data/PreviewSetup.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "platform/help/HelpService.h"
#include "platform/help/THelpViewer.h"
#include "platform/reports/PdfFilePrinter.h"
#include "platform/reports/PrinterPageSetup.h"
#include "platform/reports/TCrpe.h"
#include "tests/platform/reports/ReportFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QTextBrowser>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs Action on the set-up dialog as soon as it shows modally.
void WhenSetupShows(const std::function<void(TfrmPreviewSetup&)>& Action)
{
    // The dialog opens in a modal loop that blocks its caller, so the waiter is set up before the
    // click that opens it and polls from inside that loop. Action is captured by value, since
    // callers pass temporaries that are gone when this function returns.
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Action] {
        if (auto* Setup = dynamic_cast<TfrmPreviewSetup*>(QApplication::activeModalWidget())) {
            // Stopped before Action runs, as Action may enter an event loop itself and would be
            // started again by the next tick. deleteLater instead of delete, because the timer is
            // still emitting the signal and its lambda holds the copy of Action.
            Timer->stop();
            Timer->deleteLater();
            Action(*Setup);
        }
    });
    Timer->start();
}

// A job on a sample report together with a preview form that is not yet shown. Tests either call
// Prepare and work the buttons directly, or queue their clicks first and then call Execute, which
// blocks until the form closes.
class PreviewTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        CreateBookings(300);  // six pages of the list
        Job.ReportName = SamplePath(QStringLiteral("liste.rpt"));
        Job.DataFilesLocation = Tree.DataDir();
        Job.DiscardSavedData();
        Job.ReplaceSelectionFormula(QStringLiteral("{buchung.Buchungs-Nr}=2"));
        Job.PrinterOutputFile = Tree.Path(QStringLiteral("gedruckt.pdf"));
        Job.PrintFileName = Tree.Path(QStringLiteral("export.pdf"));
        Job.PrintFileType = PDF;
        Form.resize(1000, 700);
    }
    TCrpe Job{&Session};
    // Declared after Job, so it is destroyed first, while the job it was prepared with still
    // exists.
    TfrmVorschau Form;
};

TEST_F(PreviewTest, MailPreviewShowsSendWherePrintWouldBe)
{
    Form.Prepare(Job, true);
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Mail-Vorschau"));
    // The form is never shown here, so isVisible would be false for both buttons; isVisibleTo asks
    // whether a button would show once its form does.
    EXPECT_FALSE(Form.btnPrint->isVisibleTo(&Form));
    EXPECT_TRUE(Form.btnMail->isVisibleTo(&Form));
    EXPECT_EQ(Form.btnMail->x(), Form.btnPrint->x());
    EXPECT_EQ(Form.btnMail->Caption(), QStringLiteral("Senden"));

    TfrmVorschau Print;
    Print.Prepare(Job, false);
    EXPECT_EQ(Print.windowTitle(), QStringLiteral("Druck-Vorschau"));
    EXPECT_TRUE(Print.btnPrint->isVisibleTo(&Print));
    EXPECT_FALSE(Print.btnMail->isVisibleTo(&Print));
}

TEST_F(PreviewTest, ReportWindowSitsInsideTheBlotterBySixPixels)
{
    Form.Prepare(Job, false);
    Form.show();
    ASSERT_TRUE(WaitUntil([&] { return Form.pnlReport->width() > 100; }));
    Form.pnlReportResize();
    const QRect R = Job.ReportWindowHandle()->geometry();
    EXPECT_EQ(R, QRect(6, 6, Form.pnlReport->width() - 12, Form.pnlReport->height() - 12));
    // QRect::right() is the last pixel inside. In a panel 1000 wide that pixel is 999, so a button
    // ending at 995 leaves the four pixels 996 to 999 free. The next line asks for the same gap
    // between Close and Help.
    EXPECT_EQ(Form.btnHelp->geometry().right(), Form.pnlButtons->width() - 1 - 4);
    EXPECT_EQ(Form.btnClose->geometry().right(), Form.btnHelp->x() - 1 - 4);
}

// The preview as the print server opens it: a window of no size of its own
// that must come up maximised, be shown at all, and return on "Schliessen".
TEST_F(PreviewTest, OpensMaximisedOnTheAvailableAreaAndClosesBackToTheCaller)
{
    // Not the fixture's Form, which SetUp has resized and which therefore has a size of its own.
    TfrmVorschau Vorschau;
    struct {
        bool Gesehen = false, Maximiert = false;
        QRect Fenster;
        QSize Bericht;
    } Beim;
    int Versuche = 0;
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [&, Timer] {
        QWindow* Fenster = Vorschau.windowHandle();
        const bool Gezeigt = Vorschau.isVisible() && Fenster && Fenster->isExposed();
        // Gives up at the 400th tick, about two seconds at 5 ms, then records Gesehen as false and
        // still clicks Close, so that a preview that never shows fails an expectation.
        if (!Gezeigt && ++Versuche < 400)
            return;
        Timer->stop();
        Timer->deleteLater();
        // Taken while the preview is open, because after Execute it is hidden. A missing report
        // window is recorded as QSize(), -1 by -1, which fails the checks for more than 100.
        Beim.Gesehen = Gezeigt;
        Beim.Maximiert = Vorschau.windowState() & Qt::WindowMaximized;
        Beim.Fenster = Vorschau.geometry();
        Beim.Bericht = Job.ReportWindowHandle() ? Job.ReportWindowHandle()->size() : QSize();
        Vorschau.btnClose->Click();
    });
    Timer->start();
    EXPECT_FALSE(Vorschau.Execute(Job, false));
    EXPECT_TRUE(Beim.Gesehen);
    EXPECT_TRUE(Beim.Maximiert);
    // The whole available area, less what a window frame takes.
    const QRect Verfuegbar = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(Verfuegbar.contains(Beim.Fenster));
    // On an available area of 1920 by 1040 the window has to be at least 1912 by 1000.
    EXPECT_GE(Beim.Fenster.width(), Verfuegbar.width() - 8);
    EXPECT_GE(Beim.Fenster.height(), Verfuegbar.height() - 40);
    EXPECT_GT(Beim.Bericht.width(), 100);
    EXPECT_GT(Beim.Bericht.height(), 100);
    EXPECT_FALSE(Vorschau.isVisible());
    EXPECT_EQ(frmVorschau, nullptr);
}

TEST(PreviewZoom, SequencesOfTheSizeButtonByScreenWidth)
{
    const TPreviewZoom FitOne{TZoomKind::FitOneSide, 100}, FitBoth{TZoomKind::FitBothSides, 100};
    auto P = [](int Percent) { return TPreviewZoom{TZoomKind::Percent, Percent}; };
    // The widths 1023 and 1024 lie on either side of the change: up to 1023 states 1 and 0 are a
    // fit and 100 percent, from 1024 they are percentages that differ between the two reports.
    struct {
        int Width;
        const char* Report;
        std::vector<TPreviewZoom> AfterClicks;  // states 1, 2, 0
    } Cases[] = {
        {800, "GZSPraxis.rpt", {FitOne, FitBoth, P(100)}},
        {1023, "patinfoQuer.rpt", {FitOne, FitBoth, P(100)}},
        {1280, "GZSPraxis.rpt", {P(250), FitBoth, P(120)}},
        {1024, "patinfo2Quer.rpt", {P(300), FitBoth, P(150)}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Width);
        // The button starts in state 0, so Click 0, 1 and 2 lead to the states 1, 2 and (2 + 1) %
        // 3 = 0, the order in which AfterClicks lists them.
        for (int Click = 0; Click < 3; ++Click)
            EXPECT_EQ(PreviewZoom((Click + 1) % 3, C.Width, QString::fromLatin1(C.Report)), C.AfterClicks[Click]);
    }
}

TEST_F(PreviewTest, SizeButtonStepsThroughTheStates)
{
    // Fixed before Prepare, so that the result does not hang on the screen of the test machine. At
    // 800 state 1 fits one side; at 1280 the same state would be a percentage.
    Form.ScreenWidth = 800;
    Form.Prepare(Job, false);
    Form.btnSize->Click();
    EXPECT_EQ(Form.ZoomState(), 1);
    EXPECT_EQ(Job.ReportWindowHandle()->ZoomKind(), TZoomKind::FitOneSide);
    Form.btnSize->Click();
    Form.btnSize->Click();
    EXPECT_EQ(Form.ZoomState(), 0);
    EXPECT_EQ(Job.ReportWindowHandle()->ZoomKind(), TZoomKind::Percent);
}

TEST_F(PreviewTest, PagingButtonsStopAtTheFirstAndLastPage)
{
    Form.Prepare(Job, false);
    const int Pages = Job.PageCount();
    // With only two pages, the step to page 2 could not be told from a jump to the end.
    ASSERT_GE(Pages, 3);
    EXPECT_EQ(Job.GetReportDisplayPage(), 1);
    Form.btnPrior->Click();
    EXPECT_EQ(Job.GetReportDisplayPage(), 1);
    Form.btnNext->Click();
    EXPECT_EQ(Job.GetReportDisplayPage(), 2);
    Form.btnLast->Click();
    EXPECT_EQ(Job.GetReportDisplayPage(), Pages);
    Form.btnNext->Click();
    EXPECT_EQ(Job.GetReportDisplayPage(), Pages);
    Form.btnFirst->Click();
    EXPECT_EQ(Job.GetReportDisplayPage(), 1);
}

TEST_F(PreviewTest, CancellingTheSetUpKeepsThePreviewOpen)
{
    bool StillOpen = false;
    // Execute blocks, so the clicks are queued first and run inside its event loop. The click on
    // btnPrint in turn returns only when the set-up has closed, which is why the waiter is
    // installed before it and StillOpen is read after it.
    QTimer::singleShot(0, [&] {
        WhenSetupShows([](TfrmPreviewSetup& Setup) { Setup.reject(); });
        Form.btnPrint->Click();
        // Result 0 is QDialog's Rejected, so an accepted preview would show here. It has to be
        // read before btnClose ends the preview.
        StillOpen = Form.isVisible() && Form.result() == 0;
        Form.btnClose->Click();
    });
    EXPECT_FALSE(Form.Execute(Job, false));
    EXPECT_TRUE(StillOpen);
    EXPECT_FALSE(QFile::exists(Job.PrinterOutputFile));
}

TEST_F(PreviewTest, PagesFiveToThreePrintPageThreeOnly)
{
    QTimer::singleShot(0, [&] {
        WhenSetupShows([](TfrmPreviewSetup& Setup) {
            Setup.rbnVon->click();
            // The end page wins: from 5 to 3, the start comes down to 3, so StartPage and StopPage
            // are both 3 and one page is printed.
            Setup.edtVon->setValue(5);
            Setup.edtBis->setValue(3);
            QTest::keyClick(Setup.edtBis, Qt::Key_Return);
        });
        Form.btnPrint->Click();
    });
    EXPECT_TRUE(Form.Execute(Job, false));
    EXPECT_EQ(Job.StartPage, 3);
    EXPECT_EQ(Job.StopPage, 3);
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {Job.PrinterOutputFile}).contains(QStringLiteral("Pages:           1")));
    // The one page printed keeps its number within the whole report; it does not become page 1 of
    // 1.
    EXPECT_TRUE(PdfText(Job.PrinterOutputFile).contains(QStringLiteral("Seite 3 von %1").arg(Job.PageCount())));
}

// The print server puts the chosen printer into the job before the preview
// opens; printing from the preview must not fall back to the system default.
TEST_F(PreviewTest, PrintingFromThePreviewKeepsTheJobsPrinter)
{
    Job.PrinterName = QStringLiteral("Empfangsdrucker");
    QString Shown;
    QTimer::singleShot(0, [&] {
        WhenSetupShows([&](TfrmPreviewSetup& Setup) {
            Shown = Setup.edtName->text();
            QTest::keyClick(Setup.edtKopien, Qt::Key_Return);
        });
        Form.btnPrint->Click();
    });
    EXPECT_TRUE(Form.Execute(Job, false));
    EXPECT_EQ(Shown, QStringLiteral("Empfangsdrucker"));
    EXPECT_EQ(Job.PrinterName, QStringLiteral("Empfangsdrucker"));
    EXPECT_TRUE(QFile::exists(Job.PrinterOutputFile));
}

// The preview is modal and stays on top: help asked from it must come above
// it and take the keys, or nothing can be reached any more.
TEST_F(PreviewTest, HelpOpensAboveThePreviewAndClosesWithEscape)
{
    TViewerHelpService Service;
    SetHelpService(&Service);
    // Declared after Service and so destroyed before it: the global help service no longer points
    // at Service when that goes out of scope, even if the test ends early.
    struct TRestore {
        ~TRestore() { SetHelpService(nullptr); }
    } Restore;
    bool OnTop = false, Modal = false, ClosedByEscape = false;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(Form.btnHelp, Qt::LeftButton);
        THelpViewer* Viewer = Service.Viewer();
        ASSERT_NE(Viewer, nullptr);
        OnTop = Viewer->isVisible() && Viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        Modal = Viewer->isModal();
        QTest::keyClick(Viewer->txtSeite, Qt::Key_Escape);
        ClosedByEscape = !Viewer->isVisible();
        Form.btnClose->Click();
    });
    EXPECT_FALSE(Form.Execute(Job, false));
    EXPECT_TRUE(OnTop);
    EXPECT_TRUE(Modal);
    EXPECT_TRUE(ClosedByEscape);
}

// Runs Action on the first modal window of type T as soon as it shows.
template <typename T>
void WhenModal(const std::function<void(T&)>& Action)
{
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Action] {
        // activeModalWidget gives the modal window on top, so when waiters are nested, the one for
        // the page set-up passes over the printer dialog beneath it.
        if (auto* Window = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            Timer->stop();
            Timer->deleteLater();
            Action(*Window);
        }
    });
    Timer->start();
}

// Opens "&Eigenschaften" in the printer dialog on the PDF-file printer, lets
// Choose act on the page set-up (accepting or rejecting it), then confirms
// the printer. Returns the chosen printer's name.
QString ChoosePageSetUp(const std::function<void(QPageSetupDialog&)>& Choose)
{
    TQVPrinterDialog Auswahl;
    Auswahl.Setup = true;
    // Index 0 is the PDF-file printer because TSetUpsCleared has made it the only one listed;
    // callers keep one in scope.
    Auswahl.SetIndex(0);
    WhenModal<TfrmDialog>([&](TfrmDialog& Form) {
        // Form is the context object, so the shot lapses when the dialog is destroyed sooner.
        QTimer::singleShot(10000, &Form, [&Form] { Form.reject(); });   // never hang on a fault
        // Installed before btnSetup is clicked, as the page set-up runs its own modal loop. Choose
        // has to close that window itself, because the click on btnOK follows at once and is meant
        // for the printer dialog beneath.
        WhenModal<QPageSetupDialog>([&](QPageSetupDialog& Seite) {
            Choose(Seite);
            QTest::mouseClick(Form.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(Form.btnSetup, Qt::LeftButton);
    });
    EXPECT_TRUE(Auswahl.Execute());
    return Auswahl.GetPrinterName();
}

void PickPaper(QPageSetupDialog& Seite, const QString& Papier, bool Quer)
{
    // These are the object names inside Qt's own page set-up dialog. A failed assertion ends only
    // this function, not the calling test.
    auto* Groesse = Seite.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* Richtung = Seite.findChild<QRadioButton*>(Quer ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    ASSERT_TRUE(Groesse && Richtung);
    // Matched by its beginning, as an entry may carry more text after the paper's name. findText
    // gives -1 when nothing matches, and setCurrentIndex(-1) leaves no paper chosen.
    Groesse->setCurrentIndex(Groesse->findText(Papier, Qt::MatchStartsWith));
    Richtung->click();
}

// A page set-up outlives the dialog it was chosen in, so the destructor forgets it along with the
// replaced printer list; otherwise later tests in this process would print on the paper chosen
// here. It also runs when an assertion leaves the test early.
struct TSetUpsCleared {
    TSetUpsCleared() { SetPrinterListSource([] { return WithPdfFilePrinter({}); }); }
    ~TSetUpsCleared()
    {
        SetPrinterListSource({});
        ClearPrinterPageSetups();
    }
};

// "&Eigenschaften" showed a page set-up on a printer that was thrown away, so
// paper and orientation chosen there never reached the print.
TEST_F(PreviewTest, ThePageSetUpChosenUnderPropertiesReachesThePrintThatFollows)
{
    TSetUpsCleared Zurueck;
    struct TFall {
        const char* Name;
        bool Waehlen;
        const char* Seitengroesse;   // as pdfinfo gives it
    };
    // The cancelled case comes first, because a set-up once accepted stays with the printer for
    // the prints after it. At 72 points to the inch, A5's 210 mm make 595 and its 148 mm make 420,
    // so across it reads 595 x 420.
    const TFall Faelle[] = {{"cancelled: the report's own A4 upright", false, "595 x 842 pts (A4)"},
                            {"A5 across", true, "595 x 420 pts (A5)"}};
    for (const TFall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        Job.PrinterName = ChoosePageSetUp([&](QPageSetupDialog& Seite) {
            if (C.Waehlen) {
                PickPaper(Seite, QStringLiteral("A5"), true);
                Seite.accept();
            } else {
                Seite.reject();
            }
        });
        Job.Destination = toPrinter;
        ASSERT_TRUE(Job.Execute());
        EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {Job.PrinterOutputFile}).contains(QString::fromLatin1(C.Seitengroesse)))
            << Tool(QStringLiteral("pdfinfo"), {Job.PrinterOutputFile}).toStdString();
    }
}

// One page set-up used to rule every later print on that printer: a landscape
// document came out upright, a form's margins became the set-up's, and a
// paper other than A4, A5 or Letter was printed on A4 without a word.
TEST_F(PreviewTest, AfterAPageSetUpEachJobKeepsItsOrientationAndMarginsOnTheChosenPaper)
{
    TSetUpsCleared Zurueck;
    // The smallest left and the smallest top on the first page, which may come from two different
    // items: (20, 50) and (30, 10) give (20, 10). The start value of 1e9 gives way to the first
    // item.
    const auto ErsteEcke = [](const TReportPages& Seiten) {
        QPointF Ecke(1e9, 1e9);
        for (const TPageItem& Teil : Seiten.Pages.at(0))
            Ecke = QPointF(std::min(Ecke.x(), Teil.Rect.left()), std::min(Ecke.y(), Teil.Rect.top()));
        return Ecke;
    };
    // A twip is 1/1440 inch: 3 mm / 25.4 * 1440 is 170.08 and 4 mm gives 226.77, rounded to 170
    // and 227.
    const int Rand3mm = 170, Rand4mm = 227;   // twips, as the print server hands a form's margins on
    Job.MarginTop = Rand3mm;
    Job.MarginLeft = Rand4mm;
    Job.Destination = toPrinter;
    Job.PrinterName = PdfFilePrinterName();
    // Printed before a set-up is chosen: its corner is the reference that every later print is
    // compared with.
    ASSERT_TRUE(Job.Execute());
    const QPointF EckeOhneEinrichtung = ErsteEcke(Job.RenderedPages());

    Job.PrinterName = ChoosePageSetUp([](QPageSetupDialog& Seite) {
        PickPaper(Seite, QStringLiteral("A3"), false);
        for (const char* Name : {"topMargin", "leftMargin", "rightMargin", "bottomMargin"}) {
            auto* Rand = Seite.findChild<QDoubleSpinBox*>(QString::fromLatin1(Name));
            ASSERT_TRUE(Rand) << Name;
            // Much wider than the job's 3 and 4 mm, so that margins taken from the set-up would
            // visibly move the corner.
            Rand->setValue(40);
        }
        Seite.accept();
    });
    struct TFall {
        const char* Name;
        std::optional<bool> Quer;
        const char* Seitengroesse;   // as pdfinfo gives it
    };
    // A3 is 297 by 420 mm, or 842 by 1191 points. The set-up is upright, so only the landscape job
    // has the long side across, and the job without orientation comes out like the upright one.
    const TFall Faelle[] = {{"a landscape job stays landscape, on A3", true, "1191 x 842 pts (A3)"},
                            {"an upright job stays upright, on A3", false, "842 x 1191 pts (A3)"},
                            {"a job without orientation takes the set-up's", std::nullopt, "842 x 1191 pts (A3)"}};
    for (const TFall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        Job.Landscape = C.Quer;
        ASSERT_TRUE(Job.Execute());
        const QString Info = Tool(QStringLiteral("pdfinfo"), {Job.PrinterOutputFile});
        EXPECT_TRUE(Info.contains(QString::fromLatin1(C.Seitengroesse))) << Info.toStdString();
        EXPECT_EQ(ErsteEcke(Job.RenderedPages()), EckeOhneEinrichtung) << "the job's margins, not the set-up's";
    }
}

// "&Eigenschaften" showed "Hochformat" for a landscape patient information,
// which then printed across as it should: the set-up shows the orientation
// the job prints in, and for a job without one the set-up's own.
TEST_F(PreviewTest, PropertiesShowTheOrientationTheJobPrintsIn)
{
    TSetUpsCleared Zurueck;
    struct TFall {
        const char* Name;
        std::optional<bool> GespeichertQuer;   // a set-up chosen earlier on this printer
        std::optional<bool> AuftragQuer;
        const char* Gezeigt;                   // the radio button checked
    };
    const TFall Faelle[] = {
        {"a landscape job", std::nullopt, true, "landscape"},
        {"a landscape job after an upright set-up", false, true, "landscape"},
        {"an upright job after a landscape set-up", true, false, "portrait"},
        {"a job without orientation after a landscape set-up", true, std::nullopt, "landscape"},
    };
    for (const TFall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        // A set-up stored for the case before would otherwise still count in this one; the first
        // case needs a printer without any.
        ClearPrinterPageSetups();
        if (C.GespeichertQuer)
            SetPrinterPageSetup(PdfFilePrinterName(),
                                QPageLayout(QPageSize(QPageSize::A4),
                                            *C.GespeichertQuer ? QPageLayout::Landscape : QPageLayout::Portrait,
                                            QMarginsF(10, 10, 10, 10)));
        TQVPrinterDialog Auswahl;
        Auswahl.Setup = true;
        Auswahl.SetIndex(0);
        Auswahl.Landscape = C.AuftragQuer;
        QString Gezeigt;
        WhenModal<TfrmDialog>([&](TfrmDialog& Form) {
            QTimer::singleShot(10000, &Form, [&Form] { Form.reject(); });   // never hang on a fault
            WhenModal<QPageSetupDialog>([&](QPageSetupDialog& Seite) {
                // Read while the page set-up is still open. Gezeigt stays empty when neither
                // button is checked, which matches none of the cases.
                for (const char* Name : {"portrait", "landscape"})
                    if (auto* Knopf = Seite.findChild<QRadioButton*>(QString::fromLatin1(Name)); Knopf && Knopf->isChecked())
                        Gezeigt = QString::fromLatin1(Name);
                Seite.reject();
                QTest::mouseClick(Form.btnOK, Qt::LeftButton);
            });
            // If this fails, only the lambda returns and the page set-up is not opened; the
            // ten-second shot above then ends the dialog.
            ASSERT_EQ(Form.cbxName->currentText(), PdfFilePrinterName());
            QTest::mouseClick(Form.btnSetup, Qt::LeftButton);
        });
        EXPECT_TRUE(Auswahl.Execute());
        EXPECT_EQ(Gezeigt, QString::fromLatin1(C.Gezeigt));
    }
}

TEST_F(PreviewTest, SendExportsTheShownReportAndEndsWithOk)
{
    // Unlike printing, sending opens no set-up to wait for, and this one click ends Execute
    // without btnClose.
    QTimer::singleShot(0, [&] { Form.btnMail->Click(); });
    EXPECT_TRUE(Form.Execute(Job, true));
    EXPECT_TRUE(PdfText(Job.PrintFileName).contains(QStringLiteral("Leistungsliste")));
}

TEST(PreviewSetup, ShowsTheRangeAndReadsItBackOnClose)
{
    TfrmPreviewSetup Setup;
    Setup.PrinterName = QStringLiteral("Praxisdrucker");
    Setup.Copies = 2;
    Setup.PageCount = 7;
    Setup.FirstPage = 4;  // not shown: the range starts at the whole report
    Setup.CurrentPage = 5;
    // The values are given before show, and the fields are checked against them without an event
    // loop. Of the pages, PageCount sets the upper end and CurrentPage is used only once
    // rbnAktuell is clicked.
    Setup.show();
    EXPECT_EQ(Setup.windowTitle(), QStringLiteral("Drucker einrichten"));
    EXPECT_EQ(Setup.edtName->text(), QStringLiteral("Praxisdrucker"));
    EXPECT_TRUE(Setup.edtName->isReadOnly());
    EXPECT_EQ(Setup.edtKopien->value(), 2);
    EXPECT_EQ(Setup.edtKopien->maximum(), 99);
    EXPECT_EQ(Setup.edtVon->value(), 1);
    EXPECT_EQ(Setup.edtBis->value(), 7);
    EXPECT_EQ(Setup.edtBis->maximum(), 7);
    Setup.rbnAktuell->click();
    EXPECT_EQ(Setup.edtVon->value(), 5);
    EXPECT_EQ(Setup.edtBis->value(), 5);
    Setup.rbnAlles->click();
    EXPECT_EQ(Setup.edtBis->value(), 7);
    Setup.edtKopien->setValue(3);
    Setup.reject();  // cancel reads the fields back as well
    EXPECT_EQ(Setup.Copies, 3);
    // FirstPage was given as 4 and comes back as 1, because it is overwritten from the field and
    // the field started at 1.
    EXPECT_EQ(Setup.FirstPage, 1);
    EXPECT_EQ(Setup.LastPage, 7);
}

} // namespace
