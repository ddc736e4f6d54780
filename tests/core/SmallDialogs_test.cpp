// The text input, the copy progress window, the voucher reference list and
// the about box.
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/ExecutableName.h"
#include "core/TAboutBox.h"
#include "core/TdlgFileCopyProgress.h"
#include "core/TdlgFragen.h"
#include "core/TdlgPdxRepairRefCheck.h"
#include "lib/kalvorutil/controls/Label3D.h"
#include "lib/jximports/system/MsgResponder.h"
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

namespace {

// Runs Execute with Act pressing keys in the shown dialog.
QString AskWith(TdlgFragen& Dialog, int HelpContext, const std::function<void()>& Act)
{
    // Execute does not return before the dialog is closed, so the key presses are queued first and
    // run once its event loop is turning. Dialog as the context object drops both timers if the
    // dialog is destroyed earlier.
    QTimer::singleShot(0, &Dialog, Act);
    QTimer::singleShot(10000, &Dialog, [&] { Dialog.reject(); });   // never hang on a fault
    return Dialog.Execute(QStringLiteral("Bitte den Namen eingeben"), QStringLiteral("MUSTER"), 8, HelpContext);
}

TEST(TextInputDialog, OkGivesTheEditedTextAndCancelAnEmptyOne)
{
    TdlgFragen Dialog;
    EXPECT_EQ(Dialog.windowTitle(), "Abfrage ?");
    QString SeenPrompt;
    bool DefaultSelected = false;
    // The prompt and the selection are read while the dialog is open, because the typing that
    // follows replaces the selected default.
    const QString Typed = AskWith(Dialog, 0, [&] {
        SeenPrompt = Dialog.Label1->text();
        DefaultSelected = Dialog.Edit1->selectedText() == "MUSTER";
        QTest::keyClicks(Dialog.Edit1, QStringLiteral("Meier-Luedenscheid"));   // replaces the selection, cut at 8
        QTest::mouseClick(Dialog.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Typed, "Meier-Lu");
    EXPECT_EQ(SeenPrompt, "Bitte den Namen eingeben");
    EXPECT_TRUE(DefaultSelected);
    // A help context of 0 is replaced by 9999, while the 17 of the second run is kept as given.
    EXPECT_EQ(Dialog.HelpContext, 9999);

    // The same dialog is used again, so this also shows that neither the text typed in the first
    // run nor the default "MUSTER" comes back after Esc.
    const QString Cancelled = AskWith(Dialog, 17, [&] { QTest::keyClick(Dialog.Edit1, Qt::Key_Escape); });
    EXPECT_EQ(Cancelled, "");
    EXPECT_EQ(Dialog.HelpContext, 17);
}

TEST(TextInputDialog, AskTextAsksThroughTheRegisteredDialog)
{
    // The host sits in a unique_ptr so that the test can destroy it halfway and look at what
    // becomes of the dialog registered with it.
    auto Host = std::make_unique<QWidget>();
    RegisterAskTextDialog(Host.get());
    ASSERT_NE(dlgFragen, nullptr);
    // Kept to compare with dlgFragen after the second registration, which must not put another
    // dialog in its place.
    TdlgFragen* Shared = dlgFragen;
    {
        // The real dialog, as the user meets it when no answers are scripted.
        SetMsgResponder(nullptr);
        // The destructor puts the test responder back when the block ends, whichever way it is
        // left. Without it the scripted question further down would find no responder.
        struct TZurueck {
            ~TZurueck() { SetMsgResponder(&TestResponder()); }
        } Zurueck;
        // Queued before AskText, which waits for the dialog to close; Return in the edit field
        // confirms the text.
        QTimer::singleShot(0, Shared, [Shared] {
            QTest::keyClicks(Shared->Edit1, QStringLiteral("ADRESSEN-NEU-UND-ZU-LANG.DB"));
            QTest::keyClick(Shared->Edit1, Qt::Key_Return);
        });
        // The limit of 20 cuts the typed name after "ADRESSEN-NEU-UND-ZU-", which is exactly 20
        // characters long.
        EXPECT_EQ(AskText(QStringLiteral("Name?"), QStringLiteral("ADRESSEN.DB"), 20, -1), "ADRESSEN-NEU-UND-ZU-");
        // A help context of -1 ends up as 9999, just as 0 does.
        EXPECT_EQ(Shared->HelpContext, 9999);
    }
    // Scripted answers stand in for it with the same length and help context.
    ExpectQuestion(QStringLiteral("=Flyer-Ordner-mit-einem-Namen-der-weit-ueber-vierundsechzig-Zeichen-hinausreicht"),
                   QStringLiteral("Ordner"));
    // The scripted answer has 79 characters, so a size of 64 shows that the limit is applied to
    // scripted answers too and not only by the edit field.
    EXPECT_EQ(AskText(QStringLiteral("Neuer Ordner"), QString(), 64, 0).size(), 64);
    // One entry only: the question answered in the real dialog above left nothing in the log.
    // ASSERT stops here because the next lines index entry 0.
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog()[0].Caption, "Abfrage ?");
    EXPECT_EQ(MsgLog()[0].MaxLength, 64);
    EXPECT_EQ(MsgLog()[0].HelpContext, 9999);
    RegisterAskTextDialog(Host.get());
    EXPECT_EQ(dlgFragen, Shared);   // one dialog for the whole run
    Host.reset();
    // Destroying the host also clears the global pointer, so later code can tell from nullptr that
    // there is no dialog. Shared is not to be used from here on.
    EXPECT_EQ(dlgFragen, nullptr);
}

TEST(CopyProgressWindow, StepsSetsOrKeepsTheBarAndFinishHidesIt)
{
    TdlgFileCopyProgress Window;   // on the stack, as both callers keep it
    EXPECT_TRUE(Window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Window.windowFlags() & Qt::WindowStaysOnTopHint);
    Window.Start(20, QString());
    EXPECT_TRUE(Window.isVisible());
    // Start returns at once and blocks nothing, so the caller goes on with its work and reports
    // through Progress.
    EXPECT_FALSE(Window.isModal());
    EXPECT_EQ(Window.lblHeader->text(), "Dateien werden kopiert. Bitte warten...");

    struct Step { int Position; const char* Text; int Bar; const char* Shown; };
    // A position of -1 moves the bar on by one, a positive one sets it, and 0 leaves it alone; an
    // empty text keeps the last one shown. The bar thus runs 1, 2, 7, 7, 7. The order of the rows
    // matters because each builds on the state left by the one before.
    const std::array<Step, 5> Steps{{{-1, "ARTIKEL.DB", 1, "ARTIKEL.DB"},
                                     {-1, "", 2, "ARTIKEL.DB"},
                                     {7, "GZSSYMB.DB", 7, "GZSSYMB.DB"},
                                     {0, "", 7, "GZSSYMB.DB"},
                                     {0, "ADRESSEN.DB", 7, "ADRESSEN.DB"}}};
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Position);
        Window.Progress(S.Position, QString::fromUtf8(S.Text));
        EXPECT_EQ(Window.ProgressBar->value(), S.Bar);
        EXPECT_EQ(Window.lblProgress->text(), S.Shown);
    }

    // Set here so that the check after Finish has something to find: Qt keeps override cursors on
    // a stack, and overrideCursor gives nullptr only when that stack is empty.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Window.Finish();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Window.isVisible());
}

// The window used to free itself when closed while its caller still held it
// on the stack: Esc or a close during the copy then freed it a second time.
TEST(CopyProgressWindow, EscOrACloseDuringTheCopyLeaveTheWindowToItsCaller)
{
    TdlgFileCopyProgress Window;
    Window.Start(3, QString());
    QTest::keyClick(&Window, Qt::Key_Escape);
    Window.close();
    // An object released with deleteLater goes away only when its DeferredDelete event is
    // delivered, which processEvents alone need not do. Sending these events here would bring a
    // self-deletion of the window to light inside this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Both Esc and close are ignored while the copy runs; only Finish hides the window.
    EXPECT_TRUE(Window.isVisible());
    // The window must still work after the refused close: the bar goes from 0 to 1.
    Window.Progress(-1, QStringLiteral("ARTIKEL.DB"));
    EXPECT_EQ(Window.ProgressBar->value(), 1);
    Window.Finish();
    EXPECT_FALSE(Window.isVisible());
}

// One input with the result expected from each of the two functions.
struct DashCase { const char* Name; const char* Input; const char* Rechnung; const char* Auftrag; };

TEST(VoucherReferenceList, DashesGoBeforeTheFifthAndEighthCharacter)
{
    // The invoice form gets two dashes, the order form only the first. Positions count in the
    // finished text: "20240123" becomes "2024-0123", and there the second dash goes in as the
    // eighth character, giving "2024-01-23". A text too short for a position gets the dash at its
    // end, so "123" becomes "123--", but an empty text stays empty.
    const DashCase Cases[] = {
        {"length 0", "", "", ""},
        {"length 3", "123", "123--", "123-"},
        {"length 4", "2024", "2024--", "2024-"},
        {"length 7", "2024012", "2024-01-2", "2024-012"},
        {"length 8", "20240123", "2024-01-23", "2024-0123"},
        {"length 11", "20240100123", "2024-01-00123", "2024-0100123"},
    };
    for (const DashCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(RgNummerMitStrichen(QString::fromUtf8(C.Input)), C.Rechnung);
        EXPECT_EQ(AufNummerMitStrichen(QString::fromUtf8(C.Input)), C.Auftrag);
    }
}

TEST(VoucherReferenceList, FillsOneRowPerVoucherAndWritesTheDashesBack)
{
    TdlgPdxRepairRefCheck Dialog;
    EXPECT_EQ(Dialog.windowTitle(), "Tabellen-Reparatur");
    // The second field is the voucher kind, 0 for "Rechnung" and 8 for "Auftrag". The second
    // record has no invoice number, and its cell must stay empty instead of showing bare dashes.
    std::vector<TBelegRec> List(2);
    List[0] = {101, 0, "20240100123", "20240815", "10004", "Zahnarztpraxis Dr. Weiß", EncodeDate(2024, 3, 7)};
    List[1] = {102, 8, "", "123", "10007", "Praxis Krämer", EncodeDate(2023, 12, 31)};
    Dialog.FillReferences(List);

    // ASSERT because item() gives a null pointer for a row that does not exist, and the loop below
    // dereferences it.
    ASSERT_EQ(Dialog.Grid->rowCount(), 2);
    const QStringList Header{"Beleg-Typ", "Kunden-Nr.", "Kunden-Name", "Rech.-Nr.", "Auftr.-Nr.", "Beleg-Datum"};
    const QStringList Rows[2] = {
        {"Rechnung", "10004", "Zahnarztpraxis Dr. Weiß", "2024-01-00123", "2024-0815", "07.03.2024"},
        {"Auftrag", "10007", "Praxis Krämer", "", "123-", "31.12.2023"}};
    for (int Column = 0; Column < 6; ++Column) {
        EXPECT_EQ(Dialog.Grid->horizontalHeaderItem(Column)->text(), Header[Column]);
        for (int Row = 0; Row < 2; ++Row)
            EXPECT_EQ(Dialog.Grid->item(Row, Column)->text(), Rows[Row][Column]) << Row << "," << Column;
    }
    // FillReferences changes the caller's list as well as the grid: the records now hold the
    // numbers with dashes, and the bare ones are gone.
    EXPECT_EQ(List[0].RG_Nummer, "2024-01-00123");
    EXPECT_EQ(List[0].AufNummer, "2024-0815");
    EXPECT_EQ(List[1].AufNummer, "123-");
    EXPECT_EQ(Dialog.Grid->columnWidth(2), 150);
}

// The kind column names every voucher kind the program writes, in the order
// of their numbers; a number outside them stays empty.
TEST(VoucherReferenceList, TheKindColumnNamesEachVoucherKind)
{
    // The index is the voucher kind, so the order of the names must not change. The empty text at
    // index 9 stands for the first number past the known kinds.
    const char* const Namen[] = {"Rechnung",         "Gutschrift",   "Kulanz",    "Reklamation", "Kostenvoranschlag",
                                 "Alternativ-Beleg", "Lieferschein", "Umbuchung", "Auftrag",     ""};
    // One record more than there are names, for the kind -1 set below: 10 names give 11 rows.
    std::vector<TBelegRec> List(std::size(Namen) + 1);
    for (int Typ = 0; Typ < int(std::size(Namen)); ++Typ)
        List[Typ].BelegTyp = Typ;
    List.back().BelegTyp = -1;
    TdlgPdxRepairRefCheck Dialog;
    Dialog.FillReferences(List);
    ASSERT_EQ(Dialog.Grid->rowCount(), int(List.size()));
    for (int Typ = 0; Typ < int(std::size(Namen)); ++Typ)
        EXPECT_EQ(Dialog.Grid->item(Typ, 0)->text(), QString::fromUtf8(Namen[Typ])) << Typ;
    // Kind -1 sits in the last row, index 10, and must give an empty cell rather than reach in
    // front of the names.
    EXPECT_EQ(Dialog.Grid->item(int(List.size()) - 1, 0)->text(), QString());
}

TEST(VoucherReferenceList, AnEmptyListShowsOnlyTheHeader)
{
    TdlgPdxRepairRefCheck Dialog;
    std::vector<TBelegRec> List;
    // Queued before ShowReferences, which returns only after the dialog has been closed.
    QTimer::singleShot(0, &Dialog, [&] { Dialog.accept(); });
    Dialog.ShowReferences(List);
    EXPECT_EQ(Dialog.Grid->rowCount(), 0);
    EXPECT_EQ(Dialog.Grid->columnCount(), 6);
}

// Gives the box fixed figures in place of those of the machine running the tests, so that the
// expected texts can be written out in full.
class TAboutSource : public TSysInfoSource {
public:
    QString OsReleaseText() const override { return QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"); }
    QString KernelRelease() const override { return QStringLiteral("6.1.0-18-amd64"); }
    QString MemInfoText() const override { return QStringLiteral("MemTotal: 523800 kB\nMemAvailable: 267138 kB\n"); }
    // Total and free space in bytes; the shift by 20 turns megabytes into bytes, so 1726 comes out
    // again as "1.726 MB".
    std::optional<TDiskSpace> CurrentDisk() const override { return TDiskSpace{1726ull << 20, 644ull << 20}; }
    QString UserName() const override { return QStringLiteral("mueller"); }
    QString ComputerName() const override { return QStringLiteral("EMPFANG"); }
};

class AboutBoxTest : public SettingsTest {};

TEST_F(AboutBoxTest, ShowsTheSystemFiguresOnShow)
{
    // Has to come before the box is shown, since the product name is derived from the file name in
    // this path.
    SetExecutableName(QStringLiteral("/opt/quorbel/quorbel"));
    const TAboutSource Source;
    TAboutBox Box(nullptr, Source);
    Box.Version->setText(QStringLiteral("Ver. 7.0.3.5 vom 12.12.2026 10:00:00"));
    Box.Label3D2->SetCaption(QStringLiteral("1996-2026"));
    Box.HelpContext = 111;
    EXPECT_EQ(Box.windowTitle(), "Infos");
    Box.show();
    EXPECT_EQ(Box.ProductName->Caption(), "Quorbel");
    // The used share is the total less what is available: 523800 - 267138 = 256662, which is 49
    // percent of 523800.
    EXPECT_EQ(Box.lblSpeicher->text(), "523.800 KB [49 % benutzt]");
    // The distribution's name comes from PRETTY_NAME without its quotes, followed by the kernel
    // release.
    EXPECT_EQ(Box.lblBetriebssystem->text(), "Debian GNU/Linux 12 (bookworm) Vers. 6.1.0-18-amd64");
    EXPECT_EQ(Box.lblFirma->text(), "Fehler");
    EXPECT_EQ(Box.lblName->text(), "Fehler");
    EXPECT_EQ(Box.lblComputerName->text(), "EMPFANG");
    EXPECT_EQ(Box.lblBenutzerName->text(), "mueller");
    EXPECT_FALSE(Box.lblBdeVersion->text().isEmpty());
    EXPECT_EQ(Box.SysInfo.DriveC(), "1.726 MB [644 MB frei]");
    // Showing the box fills in the system figures but leaves the version text set by the caller
    // alone.
    EXPECT_EQ(Box.Version->text(), "Ver. 7.0.3.5 vom 12.12.2026 10:00:00");

    Box.adjustSize();
    QImage Picture(Box.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without the fill any spot the box does not paint
    // would hold random pixels.
    Picture.fill(Qt::white);
    Box.render(&Picture);
    const QString Path = RenderCheck::SaveForReview(Picture, QStringLiteral("about_box"));
    EXPECT_TRUE(QFile::exists(Path)) << Path.toStdString();

    QTest::mouseClick(Box.OKButton, Qt::LeftButton);
    EXPECT_EQ(Box.result(), QDialog::Accepted);
    SetExecutableName(QString());
}

// The title once showed the executable's file name in lower case.
TEST_F(AboutBoxTest, TheTitleIsTheEditionsNameAsWritten)
{
    const TAboutSource Source;
    // Folder and extension are dropped and the case of the file name does not matter:
    // "QUORBEL.EXE" and "quorbel" both give "Quorbel". Each round sets the name first and then
    // makes a new box.
    for (const auto& [Datei, Titel] : {std::pair{"/opt/quorbel/quorbel", "Quorbel"}, std::pair{"/opt/quorbel/vashel", "Vashel"},
                                        std::pair{"QUORBEL.EXE", "Quorbel"}}) {
        SCOPED_TRACE(Datei);
        SetExecutableName(QLatin1String(Datei));
        TAboutBox Box(nullptr, Source);
        Box.show();
        EXPECT_EQ(Box.ProductName->Caption(), QLatin1String(Titel));
    }
    SetExecutableName(QString());
}

// The texts were once filled in after the box had been sized and centred, so
// it grew to the right and down and ended off-centre with long values.
TEST_F(AboutBoxTest, TheFilledBoxIsCentredOnTheScreenAndShowsEveryValueWhole)
{
    const TAboutSource Source;
    TAboutBox Box(nullptr, Source);
    RenderCheck::Pin(Box);
    Box.Version->setText(QStringLiteral("Ver. 7.0.3.5 vom 12.12.2026 10:00:00"));
    Box.Label3D2->SetCaption(QStringLiteral("1996-2026"));
    Box.show();
    QCoreApplication::processEvents();   // a pending layout would resize the box now

    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of play, since the centre of a QRect is a whole number and an odd and an even
    // width cannot share it exactly. The frame geometry is used so that the title bar and borders
    // count too.
    EXPECT_LE(std::abs(Box.frameGeometry().center().x() - Screen.center().x()), 1) << Box.frameGeometry().x();
    EXPECT_LE(std::abs(Box.frameGeometry().center().y() - Screen.center().y()), 1) << Box.frameGeometry().y();
    for (QLabel* Value : {Box.Version, Box.lblBdeVersion, Box.lblSpeicher, Box.lblBetriebssystem, Box.lblFirma,
                          Box.lblName, Box.lblComputerName, Box.lblBenutzerName}) {
        SCOPED_TRACE(Value->text().toStdString());
        // A label narrower than its text would cut it off, so the width is held against the text
        // as measured in the label's own font.
        EXPECT_GE(Value->width(), Value->fontMetrics().horizontalAdvance(Value->text()));
        EXPECT_LE(Value->geometry().right(), Box.width());
    }
    RenderCheck::SaveForReview(RenderCheck::Render(Box), QStringLiteral("about_box_centred"));
}

// Nothing on this platform registers a company or an owner of the machine; the
// site's settings name them, and "Fehler" stays where the site names none.
TEST_F(AboutBoxTest, FirmaAndNameComeFromTheSitesRegistration)
{
    const struct {
        const char* Row;
        QStringList Lines;
        const char* Firma;
        const char* Name;
    } Cases[] = {
        {"none", {}, "Fehler", "Fehler"},
        {"both", {QStringLiteral("RegFirma=Zahnlabor Sonnenschein GmbH"), QStringLiteral("RegName=Jürgen Weiß")},
         "Zahnlabor Sonnenschein GmbH", "Jürgen Weiß"},
        {"company only", {QStringLiteral("RegFirma=Praxis Dr. Krämer")}, "Praxis Dr. Krämer", "Fehler"},
        {"blanks only", {QStringLiteral("RegFirma=   "), QStringLiteral("RegName=")}, "Fehler", "Fehler"},
    };
    const TAboutSource Source;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        // The order counts: the file is written, LoadSettings takes it into the settings, and the
        // box made after that shows them. A value of blanks only is treated like a missing one.
        WriteIni(SiteIni(), QStringList(QStringLiteral("[Vorgaben]")) + c.Lines);
        LoadSettings();
        TAboutBox Box(nullptr, Source);
        Box.show();
        EXPECT_EQ(Box.lblFirma->text().toStdString(), c.Firma);
        EXPECT_EQ(Box.lblName->text().toStdString(), c.Name);
        Box.close();
    }
    // The installation sets them; the program never writes them.
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]")});
    LoadSettings();
    SaveSettings();
    EXPECT_FALSE(IniHas(SiteIni(), QStringLiteral("Vorgaben"), QStringLiteral("RegFirma")));
    EXPECT_FALSE(IniHas(SiteIni(), QStringLiteral("Vorgaben"), QStringLiteral("RegName")));
}

}  // namespace
