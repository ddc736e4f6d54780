// The path edit and the folder dialog on temporary folders: normalising the
// path, typing, the checks on leaving, the dialogs through their runners, and
// the real folder tree's OK that a handler refuses.
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXPathDlg.h"

#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Answers the dialogs in place of a window and forgets the runners afterwards.
struct Runners {
    QList<TFolderRequest> FolderRequests;
    QList<TOpenFileRequest> OpenRequests;
    // An empty answer stands for a cancelled dialog. The runners read the answers when they are
    // called, so a test can set or change them at any time after construction.
    std::optional<QString> FolderAnswer;
    std::optional<QString> OpenAnswer;
    Runners()
    {
        // The lambda holds this, so a Runners object must stay where it was built while its
        // runners are set.
        SetFolderDialogRunner([this](const TFolderRequest& R) {
            FolderRequests << R;
            return FolderAnswer;
        });
        SetOpenFileDialogRunner([this](const TOpenFileRequest& R) {
            OpenRequests << R;
            return OpenAnswer;
        });
    }
    ~Runners()
    {
        // Without this the global runners would keep a pointer to a destroyed object and the next
        // dialog would call through it. Empty functions are set, not the earlier runners, so two
        // Runners objects do not nest.
        SetFolderDialogRunner({});
        SetOpenFileDialogRunner({});
    }
};

// A shown window with the path edit and a plain line edit. The second field gives the focus
// somewhere to go inside the same window, which is what the path edit treats as leaving.
struct Form {
    // Declared first and so destroyed last: the folder is removed only after the window and the
    // two edits, its children, are gone.
    QTemporaryDir Temp;
    QString Root;   // with a trailing "/"
    QWidget W;
    TJXPathEdit* Edit;
    QLineEdit* Other;
    Form()
    {
        Root = Temp.path() + QLatin1Char('/');
        Pin(W);
        Edit = new TJXPathEdit(&W);
        Edit->setGeometry(0, 0, 160, 21);
        Other = new QLineEdit(&W);
        Other->setGeometry(0, 30, 160, 21);
        W.resize(170, 60);
        W.show();
        // Qt gives a widget the keyboard focus only in the active window, so without this Enter
        // and Leave would not produce focus events.
        QApplication::setActiveWindow(&W);
        // A button left held by an earlier test would stop the select-all on entering.
        QTest::mouseRelease(&W, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        // Showing the window may have put the focus into the path edit. Moving it away here makes
        // the first Enter a real change of focus.
        Leave();
    }
    QString MakeDir(const QString& Rel)
    {
        QDir().mkpath(Root + Rel);
        return Root + Rel;
    }
    // Creates an empty file, which F closes when it goes out of scope. The folder must already
    // exist, because opening a file does not create it. The check is an EXPECT because gtest's
    // ASSERT cannot be used in a function that returns a value.
    QString MakeFile(const QString& Rel)
    {
        QFile F(Root + Rel);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        return Root + Rel;
    }
    void Enter()
    {
        Edit->setFocus();
        QApplication::processEvents();
    }
    void Leave()
    {
        Other->setFocus();
        QApplication::processEvents();
    }
};

}  // namespace

TEST(TJXPathEdit, StartsWithTheDotsAndAnEmptyAllowedPath)
{
    TJXPathEdit E;
    EXPECT_EQ(E.ButtonBitmap(), bmDots);
    EXPECT_TRUE(E.ButtonClickArrow());
    EXPECT_TRUE(E.ButtonEnabledParent());
    EXPECT_TRUE(E.AllowEmpty());
    EXPECT_FALSE(E.ButtonNewStyle());
    EXPECT_EQ(E.DlgOptions.LookFor, lfPathAndFile);
    EXPECT_EQ(E.DlgOptions.Filter, QStringLiteral("Alle Dateien|*.*"));
    // Each pair of name and pattern becomes one entry, and the semicolons between patterns become
    // the spaces that Qt's name filters need.
    EXPECT_EQ(NameFiltersOf(QStringLiteral("Alle Dateien|*.*|Texte|*.txt;*.asc")),
              (QStringList{"Alle Dateien (*.*)", "Texte (*.txt *.asc)"}));
}

// A folder is kept as typed or given, with a trailing separator; one that
// does not exist yet is not cut back to its nearest existing parent (before,
// "/opt/dsw" became "/opt/" without a word).
TEST(TJXPathEdit, PathOnlyKeepsTheFolderAsGivenWithATrailingSeparator)
{
    Form F;
    F.MakeDir(QStringLiteral("Daten"));
    F.Edit->DlgOptions.LookFor = lfPathOnly;
    struct Case {
        QString Value;
        QString Path;
    };
    // The rows cover a folder that is missing, one that exists without its separator, one that
    // already has it and must not get a second, one with backslashes, and an empty value, which
    // stays empty instead of turning into a lone separator.
    const Case Cases[] = {
        {F.Root + "Daten/fehlt/unter", F.Root + "Daten/fehlt/unter/"},
        {F.Root + "Daten", F.Root + "Daten/"},
        {F.Root + "Daten/", F.Root + "Daten/"},
        // A value stored on Windows keeps its own separators.
        {"c:\\data\\missing\\sub", "c:\\data\\missing\\sub\\"},
        {QString(), QString()},
    };
    // One edit serves all rows, so each value also has to replace the one before it completely.
    for (const Case& C : Cases) {
        F.Edit->SetPath(C.Value);
        EXPECT_EQ(F.Edit->Path(), C.Path) << C.Value.toStdString();
        EXPECT_EQ(F.Edit->text(), C.Path);
    }
    EXPECT_TRUE(F.Edit->DialogFileName().isEmpty());
}

// A typed folder that does not exist stays as typed: where it must exist,
// leaving it is refused with the message and the focus kept; elsewhere it is
// taken as it stands. A context menu or another window taking the focus is
// no leaving: nothing is checked or rewritten.
TEST(TJXPathEdit, ATypedMissingFolderStaysAsTypedAndIsRefusedOnlyWhereItMustExist)
{
    for (const bool MustExist : {true, false}) {
        SCOPED_TRACE(MustExist ? "must exist" : "may be missing");
        // The responder outlives the rounds, while the list compared below must hold the message
        // of this round alone.
        TestResponder().Reset();
        Form F;
        F.Edit->DlgOptions.LookFor = lfPathOnly;
        F.Edit->DlgOptions.Options = MustExist ? ofPathMustExist : 0;
        const QString Typed = F.Root + QStringLiteral("dsw");
        F.Enter();
        QTest::keyClicks(F.Edit, Typed);

        // The context menu and another window come and go.
        bool MenuSeen = false;
        // Set up before the menu is asked for. If the menu runs a loop of its own, the timer fires
        // inside it, otherwise in the processEvents below; either way the menu is found and
        // closed.
        QTimer::singleShot(0, [&] {
            QWidget* Menu = QApplication::activePopupWidget();
            MenuSeen = Menu != nullptr;
            if (Menu)
                Menu->close();
        });
        QContextMenuEvent RightClick(QContextMenuEvent::Mouse, QPoint(5, 5), F.Edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(F.Edit, &RightClick);
        QApplication::processEvents();
        EXPECT_TRUE(MenuSeen) << "the context menu opened";
        QWidget Elsewhere;
        Elsewhere.show();
        // This takes the focus from the edit by changing the active window, not by moving to
        // another field.
        QApplication::setActiveWindow(&Elsewhere);
        QApplication::processEvents();
        QApplication::setActiveWindow(&F.W);
        QApplication::processEvents();
        ExpectNothingAsked();
        // Text still without the final separator shows that neither the menu nor the other window
        // set off the rewriting that a real leaving does.
        EXPECT_EQ(F.Edit->text(), Typed);

        // Tab moves on to the form's second field, so this is a real leaving.
        QTest::keyClick(F.Edit, Qt::Key_Tab);
        if (MustExist) {
            // The message names the normalised path with its separator, while the field below
            // keeps exactly what was typed, so the user can go on correcting it.
            EXPECT_EQ(MsgTexts(), QStringList{"Pfad nicht gefunden: \r\"" + Typed + "/\""});
            EXPECT_TRUE(F.Edit->hasFocus());
            EXPECT_EQ(F.Edit->text(), Typed);
        } else {
            ExpectNothingAsked();
            EXPECT_FALSE(F.Edit->hasFocus());
            // Once the leaving is accepted, the field itself takes the separator that Path had
            // already added.
            EXPECT_EQ(F.Edit->text(), Typed + QLatin1Char('/'));
        }
        EXPECT_EQ(F.Edit->Path(), Typed + QLatin1Char('/'));
    }
}

TEST(TJXPathEdit, FileOnlyKeepsTheFileNameAndPathAndFileTheWholeValue)
{
    Form F;
    F.Edit->DlgOptions.LookFor = lfFileOnly;
    F.Edit->SetPath(QStringLiteral("/home/lab/Daten/Liste.TXT"));
    // In this mode the folder part is dropped when the value is set, which is why the whole value
    // is set again after the mode changes below.
    EXPECT_EQ(F.Edit->Path(), QStringLiteral("Liste.TXT"));
    F.Edit->DlgOptions.LookFor = lfPathAndFile;
    F.Edit->SetPath(QStringLiteral("/home/lab/Daten/Liste.TXT"));
    EXPECT_EQ(F.Edit->Path(), QStringLiteral("/home/lab/Daten/Liste.TXT"));
    EXPECT_EQ(F.Edit->DialogInitialDir(), QStringLiteral("/home/lab/Daten/"));
    EXPECT_EQ(F.Edit->DialogFileName(), QStringLiteral("/home/lab/Daten/Liste.TXT"));
}

TEST(TJXPathEdit, TypingKeepsTheTextAndCaretWhilePathFollows)
{
    Form F;
    const QString Daten = F.MakeDir(QStringLiteral("Daten"));
    F.Edit->DlgOptions.LookFor = lfPathOnly;
    int Changes = 0;
    F.Edit->OnChange = [&](QObject*) { ++Changes; };
    F.Enter();
    F.Edit->clear();
    QTest::keyClicks(F.Edit, Daten + QStringLiteral("/x"));
    // The separator is added only in what Path returns. Written into the field while typing, it
    // would land between the letters and move the caret.
    EXPECT_EQ(F.Edit->text(), Daten + QStringLiteral("/x"));
    EXPECT_EQ(F.Edit->cursorPosition(), F.Edit->text().size());
    EXPECT_EQ(F.Edit->Path(), Daten + QStringLiteral("/x/"));
    EXPECT_GE(Changes, 2);
}

TEST(TJXPathEdit, MixedCaseFolderChosenOrTypedKeepsItsCaseAndPassesTheCheck)
{
    Form F;
    Runners R;
    const QString Daten = F.MakeDir(QStringLiteral("Lab/Daten"));
    F.Edit->DlgOptions.LookFor = lfPathOnly;
    F.Edit->DlgOptions.Options = ofPathMustExist;
    R.FolderAnswer = Daten;
    F.Edit->ClickButton();
    EXPECT_EQ(F.Edit->Path(), Daten + QLatin1Char('/'));
    EXPECT_NO_THROW(F.Edit->ValidatePath());
    // Emptied so that the typed text stands alone and the check does not pass on the folder chosen
    // before.
    F.Edit->SetPath(QString());
    F.Enter();
    QTest::keyClicks(F.Edit, Daten);
    F.Leave();
    EXPECT_EQ(F.Edit->Path(), Daten + QLatin1Char('/'));
    EXPECT_TRUE(F.Edit->IsPathValid());
    ExpectNothingAsked();
    // An explicit case setting of the folder dialog still applies.
    TJXPathDlg Dlg;
    // The answer set above is still in place, so this dialog returns the same folder. The upper
    // case applies to Path, while PathName keeps the folder's own spelling; Path also has no
    // trailing separator here, unlike the edit's.
    Dlg.SetCharCase(TJXPathDlg::ecUpperCase);
    ASSERT_TRUE(Dlg.Execute());
    EXPECT_EQ(Dlg.Path(), Daten.toUpper());
    EXPECT_EQ(Dlg.PathName(), QStringLiteral("Daten"));
    EXPECT_EQ(Dlg.LargeIcon.size(), QSize(32, 32));
    EXPECT_EQ(Dlg.SmallOpenIcon.size(), QSize(16, 16));
}

TEST(TJXPathEdit, EmptyPathPassesWhileAllowedButIsPathValidStillTestsIt)
{
    Form F;
    F.Edit->DlgOptions.LookFor = lfPathOnly;
    F.Edit->DlgOptions.Options = ofPathMustExist;
    // AllowEmpty is asked before the option that the path must exist, so an empty path raises
    // nothing. IsPathValid leaves AllowEmpty out and reports that there is no such folder.
    EXPECT_NO_THROW(F.Edit->ValidatePath());
    EXPECT_FALSE(F.Edit->IsPathValid());
    F.Edit->SetAllowEmpty(false);
    EXPECT_THROW(F.Edit->ValidatePath(), EInOutError);
}

TEST(TJXPathEdit, LeavingWithAMissingPathOrFileShowsTheTextAndKeepsTheFocus)
{
    struct Case {
        TJXPEDlgLookFor LookFor;
        unsigned Options;
        QString Rel;
        QString Text;   // %1 the missing path
        // True where the message names the missing folder, false where it names the whole file
        // path.
        bool FolderPart;
    };
    // In the first row the folder fehlt is missing, so the message stops at "fehlt/" and does not
    // mention the file. In the second the folder is the existing root, and only the file is
    // missing.
    const Case Cases[] = {
        {lfPathAndFile, ofPathMustExist, "fehlt/datei.txt", "Pfad nicht gefunden: \r\"%1\"", true},
        {lfPathAndFile, ofFileMustExist, "datei.txt", "Datei nicht gefunden: \r\"%1\"", false},
    };
    for (const Case& C : Cases) {
        TestResponder().Reset();
        Form F;
        F.Edit->DlgOptions.LookFor = C.LookFor;
        F.Edit->DlgOptions.Options = C.Options;
        F.Enter();
        F.Edit->clear();
        QTest::keyClicks(F.Edit, F.Root + C.Rel);
        const QString Missing = C.FolderPart ? F.Root + "fehlt/" : F.Root + C.Rel;
        // The answer has to be in place before Leave, because the message appears while the focus
        // is changing.
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("nicht gefunden"));
        F.Leave();
        EXPECT_EQ(MsgTexts(), QStringList{QString(C.Text).arg(Missing)});
        EXPECT_TRUE(F.Edit->hasFocus());
        // After the refusal the whole text is selected, so that typing replaces it.
        EXPECT_EQ(F.Edit->selectedText(), F.Root + C.Rel);
    }
}

TEST(TJXPathEdit, SettingsConfigurationOpensTheFolderRunnerWithAltDownAndTakesItsAnswer)
{
    Form F;
    Runners R;
    const QString Prog = F.MakeDir(QStringLiteral("Abrechnung"));
    F.Edit->DlgOptions.LookFor = lfPathOnly;
    F.Edit->DlgOptions.Root = rfArbeitsplatz;
    F.Edit->DlgOptions.Options = ofPathMustExist | ofFileMustExist;
    F.Edit->SetAllowEmpty(true);
    F.Edit->SetButtonNewStyle(true);
    F.Edit->SetButtonWidth(16);
    EXPECT_EQ(F.Edit->ButtonBitmap(), bmDown);
    F.Edit->SetPath(F.Root);
    R.FolderAnswer = Prog;
    QList<bool> After;
    F.Edit->AfterDialog = [&](QObject*, bool Ok) { After << Ok; };
    F.Enter();
    // Alt+Down takes the same way as a click on the button.
    QTest::keyClick(F.Edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(R.FolderRequests.size(), 1);
    EXPECT_EQ(R.FolderRequests[0].Root, QStringLiteral("/"));
    EXPECT_EQ(R.FolderRequests[0].Path, F.Temp.path());   // without the trailing "/"
    EXPECT_EQ(R.FolderRequests[0].Title, QStringLiteral("Wählen Sie einen Pfad"));
    EXPECT_EQ(F.Edit->Path(), Prog + QLatin1Char('/'));
    EXPECT_EQ(After, QList<bool>{true});
    // From here on the runner answers with a cancel: the path stays, and AfterDialog still comes,
    // with false.
    R.FolderAnswer.reset();
    F.Edit->ClickButton();
    EXPECT_EQ(F.Edit->Path(), Prog + QLatin1Char('/'));
    EXPECT_EQ(After, (QList<bool>{true, false}));
    // BeforeDialog can stop it.
    F.Edit->BeforeDialog = [](QObject*, bool& Show) { Show = false; };
    F.Edit->ClickButton();
    // The two requests are those of Alt+Down and of the cancelled click. The third click ended at
    // BeforeDialog and never reached the runner.
    EXPECT_EQ(R.FolderRequests.size(), 2);
}

TEST(TJXPathEdit, FileDialogGetsTheFiltersAndItsAnswerLandsInPath)
{
    Form F;
    Runners R;
    const QString File = F.MakeFile(QStringLiteral("Liste.txt"));
    F.Edit->DlgOptions.Filter = QStringLiteral("Texte|*.txt");
    F.Edit->DlgOptions.Title = QStringLiteral("Liste");
    R.OpenAnswer = File;
    // LookFor is still at its default, lfPathAndFile, so the button opens the file dialog and not
    // the folder tree.
    F.Edit->ClickButton();
    ASSERT_EQ(R.OpenRequests.size(), 1);
    EXPECT_EQ(R.OpenRequests[0].NameFilters, QStringList{"Texte (*.txt)"});
    EXPECT_EQ(R.OpenRequests[0].Title, QStringLiteral("Liste"));
    EXPECT_EQ(F.Edit->Path(), File);
}

TEST(TJXPathDlg, OnChangeRefusingAFolderDisablesOkInTheRealTree)
{
    QTemporaryDir Temp;
    QDir(Temp.path()).mkpath(QStringLiteral("Gut"));
    QDir(Temp.path()).mkpath(QStringLiteral("Gesperrt"));
    TJXPathDlg Dlg;
    Dlg.SetRootUser(Temp.path());
    Dlg.SetTitle(QStringLiteral("Erste Zeile|zweite Zeile"));
    Dlg.OnChange = [](QObject*, const QString& Path, const QString& Name, bool& Allow) {
        EXPECT_EQ(QFileInfo(Path).fileName(), Name);
        Allow = Name != QStringLiteral("Gesperrt");
    };
    QList<bool> Ok;
    QString Title;
    // The runner builds the real tree from the request but does not run it. Select alone makes it
    // ask OnChange and set its OK button, so no user input is needed.
    SetFolderDialogRunner([&](const TFolderRequest& R) -> std::optional<QString> {
        TJXFolderTreeDialog Tree(R);
        Title = R.Title;
        Tree.Select(Temp.path() + QStringLiteral("/Gut"));
        Ok << Tree.OkEnabled();
        Tree.Select(Temp.path() + QStringLiteral("/Gesperrt"));
        Ok << Tree.OkEnabled();
        // No answer counts as a cancel, which is why Execute returns false below.
        return std::nullopt;
    });
    EXPECT_FALSE(Dlg.Execute());
    // The runner refers to locals of this test and has to be taken out before they go.
    SetFolderDialogRunner({});
    EXPECT_EQ(Ok, (QList<bool>{true, false}));
    EXPECT_EQ(Title, QStringLiteral("Erste Zeile\nzweite Zeile"));
    // A user root that names no folder gives the file-system root.
    EXPECT_EQ(ResolveRootFolder(rfDesktop, Temp.path() + QStringLiteral("/fehlt")), QStringLiteral("/"));
}

TEST(TJXPathEdit, UnfocusedDrawsALongPathElidedAndGreyWhenDisabled)
{
    Form F;
    F.Edit->SetPath(QStringLiteral("/home/labor/praxis/abrechnung/archiv/zweitausendeins/Liste.txt"));
    // The form was left with the focus in its other field, so the edit draws its unfocused look.
    QImage I = Render(*F.Edit);
    SaveForReview(I, QStringLiteral("JXPathEdit_elided"));
    // The expected text is worked out with the edit's own font and width, so the test does not
    // depend on where the path is cut: the file name must survive at the end, with an ellipsis in
    // place of what was left out.
    const QString Shown = ElidePath(F.Edit->fontMetrics(), F.Edit->Path(), F.Edit->EditRect().width());
    EXPECT_TRUE(Shown.endsWith(QStringLiteral("/Liste.txt")));
    EXPECT_TRUE(Shown.contains(QChar(0x2026)));
    F.Edit->setEnabled(false);
    I = Render(*F.Edit);
    bool Grey = false;
    // The search ends after the first row with a grey pixel. It stays left of the edit area's
    // right side, so that grey on the button cannot count.
    for (int Y = 0; Y < I.height() && !Grey; ++Y)
        for (int X = 0; X < F.Edit->EditRect().right(); ++X)
            Grey = Grey || I.pixelColor(X, Y) == QColor(0x80, 0x80, 0x80);
    EXPECT_TRUE(Grey);
}
