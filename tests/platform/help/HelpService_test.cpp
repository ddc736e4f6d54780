// The help stand-in: the map of the help project, the viewer, help contexts
// on widgets and the F1 key.
#include "platform/help/HelpContext.h"
#include "platform/help/HelpKeyFilter.h"
#include "platform/help/HelpMap.h"
#include "platform/help/HelpService.h"
#include "platform/help/THelpViewer.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Opens with WriteOnly, which empties an existing file, so a second call on the same path replaces
// the content. The ASSERT ends only this helper: the failure is recorded, but the calling test
// runs on.
void Write(const QString& Path, const QByteArray& Content)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

// Title goes into both the title tag and the heading, and the tests compare it with PageTitle()
// and the index entries. Both texts go in unescaped, so Body can carry a link.
QByteArray Page(const char* Title, const char* Body = "")
{
    return QByteArray("<html><head><title>") + Title + "</title></head><body><h1>" + Title + "</h1>" + Body +
           "</body></html>";
}

// A help file "QUORBEL.HLP" whose map lies in "Hilfe/Quorbel.hpj": four
// topics, one of them without its page; the pages spelt in other cases.
class HelpFolder : public testing::Test {
protected:
    // Only the path of QUORBEL.HLP is passed on; the file itself is not created. The map and the
    // pages have to be on disk before SetHelpFile, since the tests ask for topics straight
    // afterwards.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Hilfe")));
        // The map mixes the spellings the reader has to accept: tabs without an equals sign, an
        // equals sign with spaces or tabs around it, and a semicolon comment behind the number.
        // The entry under [CONFIG] looks like a topic but must not become one.
        Write(HelpDir() + QStringLiteral("/Quorbel.hpj"),
              "; Quorbel.HPJ\r\n[OPTIONS]\r\nCONTENTS=HELP_Contents\r\n\r\n[MAP]\r\n"
              "HELP_Contents\t\t1\r\nBenutzername = 131 ; die Anmeldung\r\nVorschau=5\r\nVerloren\t=\t77\r\n"
              "[CONFIG]\r\nNichtImMap=12\r\n");
        // The topic is HELP_Contents but the file is help_contents.HTML, so on a case-sensitive
        // file system an exact name lookup would miss it. The link inside differs from its target
        // BENUTZERNAME.html in the same way.
        Write(HelpDir() + QStringLiteral("/help_contents.HTML"),
              Page("Inhalt", "<a href=\"Benutzername.html\">Anmeldung</a>"));
        Write(HelpDir() + QStringLiteral("/BENUTZERNAME.html"), Page("Anmeldung"));
        Write(HelpDir() + QStringLiteral("/Vorschau.html"), Page("Druck-Vorschau"));
        Service.SetHelpFile(Dir.path() + QStringLiteral("/QUORBEL.HLP"));
    }
    QString HelpDir() const { return Dir.path() + QStringLiteral("/Hilfe"); }
    // Dereferences without a check, so call it only after ShowContext or ShowContents has made the
    // viewer.
    THelpViewer& Viewer() { return *Service.Viewer(); }

    // Declared before Service and therefore destroyed after it: the folder still exists while the
    // service and its viewer are taken down.
    QTemporaryDir Dir;
    TViewerHelpService Service;
};

}  // namespace

TEST_F(HelpFolder, TheMapReadsOptionsAndMapLinesAndFindsPagesWithoutRegardToCase)
{
    THelpMap Map;
    ASSERT_TRUE(Map.Load(HelpDir() + QStringLiteral("/Quorbel.hpj")));
    EXPECT_EQ(Map.ContentsTopic, QStringLiteral("HELP_Contents"));
    ASSERT_EQ(Map.Topics.size(), 4);
    struct Row {
        int Context;
        const char* Topic;
        bool HasPage;
    };
    // Two kinds of failure are kept apart: 77 has a topic but no page file, while 12 stands
    // outside [MAP] and gives an empty topic. PageFileOf must answer that empty topic with an
    // empty path too.
    const Row Rows[] = {{1, "HELP_Contents", true}, {131, "Benutzername", true}, {5, "Vorschau", true},
                        {77, "Verloren", false}, {12, "", false}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Context);
        EXPECT_EQ(Map.TopicOf(R.Context), QString::fromLatin1(R.Topic));
        EXPECT_EQ(!Map.PageFileOf(Map.TopicOf(R.Context)).isEmpty(), R.HasPage);
    }
}

TEST_F(HelpFolder, AContextShowsItsPageInOneViewerThatComesBack)
{
    Service.ShowContext(131);
    ASSERT_NE(Service.Viewer(), nullptr);
    THelpViewer* First = Service.Viewer();
    EXPECT_EQ(First->windowTitle(), QStringLiteral("Hilfe"));
    EXPECT_TRUE(First->isVisible());
    EXPECT_EQ(First->PageTitle(), QStringLiteral("Anmeldung"));
    // Closing must only hide the viewer. The pointer First is used again below, and the next
    // ShowContext has to bring back the same object with the new page.
    First->close();
    Service.ShowContext(5);
    EXPECT_EQ(Service.Viewer(), First);
    EXPECT_TRUE(First->isVisible());
    EXPECT_EQ(First->PageTitle(), QStringLiteral("Druck-Vorschau"));
}

TEST_F(HelpFolder, AnUnknownNumberOrAMissingPageShowsTheMissingPageTextWithTheNumber)
{
    // Two ways to the same text: 4711 is not in the map at all, 77 leads to the topic Verloren,
    // whose page was not written.
    for (int Context : {4711, 77}) {
        SCOPED_TRACE(Context);
        Service.ShowContext(Context);
        EXPECT_EQ(Viewer().txtSeite->toPlainText(),
                  QStringLiteral("Zu diesem Thema ist keine Hilfeseite vorhanden. (Hilfe-Kontext %1)").arg(Context));
    }
}

TEST_F(HelpFolder, ContentsLinksBackAndForwardAndTheFilteredIndexWork)
{
    Service.ShowContents();
    THelpViewer& V = Viewer();
    EXPECT_EQ(V.PageTitle(), QStringLiteral("Inhalt"));
    EXPECT_FALSE(V.btnZurueck->isEnabled());
    // Loads the page by a relative address, as following the link on the contents page would. This
    // adds a step to the history, which is what enables the back button.
    V.txtSeite->setSource(QUrl(QStringLiteral("Benutzername.html")));
    EXPECT_EQ(V.PageTitle(), QStringLiteral("Anmeldung"));
    ASSERT_TRUE(V.btnZurueck->isEnabled());
    V.btnZurueck->click();
    EXPECT_EQ(V.PageTitle(), QStringLiteral("Inhalt"));
    V.btnVor->click();
    EXPECT_EQ(V.PageTitle(), QStringLiteral("Anmeldung"));

    // The filter hides rows instead of removing them, so count() stays the same and the loop has
    // to ask isHidden(). Typing "vor" must find "Druck-Vorschau", a match inside the title and in
    // another case.
    QStringList Shown;
    V.edIndex->setText(QStringLiteral("vor"));
    for (int Row = 0; Row < V.lstIndex->count(); ++Row)
        if (!V.lstIndex->item(Row)->isHidden())
            Shown << V.lstIndex->item(Row)->text();
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Druck-Vorschau")});
    emit V.lstIndex->itemActivated(V.lstIndex->findItems(QStringLiteral("Druck-Vorschau"), Qt::MatchExactly).first());
    EXPECT_EQ(V.PageTitle(), QStringLiteral("Druck-Vorschau"));
    V.btnInhalt->click();
    EXPECT_EQ(V.PageTitle(), QStringLiteral("Inhalt"));
}

// The real index holds titles such as "Finanzierungs-Daten bearbeiten"; a
// pane sized for short titles cut them off behind a sideways scroll bar.
TEST_F(HelpFolder, TheIndexPaneShowsItsLongestTitleWholeWithoutScrollingSideways)
{
    Write(HelpDir() + QStringLiteral("/Quorbel.hpj"),
          "[OPTIONS]\r\nCONTENTS=HELP_Contents\r\n[MAP]\r\nHELP_Contents=1\r\nFinanzierung=2\r\n");
    Write(HelpDir() + QStringLiteral("/Finanzierung.html"), Page("Finanzierungs-Daten bearbeiten und Raten festlegen"));
    // SetUp has already loaded the first map; setting the help file again makes the service take
    // up the rewritten one.
    Service.SetHelpFile(Dir.path() + QStringLiteral("/QUORBEL.HLP"));
    Service.ShowContext(2);
    THelpViewer& V = Viewer();
    // Widths and scroll bars are settled only once the window is laid out and shown, so the
    // measurements below have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&V));
    QListWidget& Index = *V.lstIndex;
    const QList<QListWidgetItem*> Lang =
        Index.findItems(QStringLiteral("Finanzierungs-Daten bearbeiten und Raten festlegen"), Qt::MatchExactly);
    ASSERT_EQ(Lang.size(), 1);
    EXPECT_FALSE(Index.horizontalScrollBar()->isVisible());
    // The viewport is the list without its frame and scroll bars. Measuring the text in the list's
    // own font shows that the title fits, which a hidden scroll bar alone would not prove.
    EXPECT_LE(Index.fontMetrics().horizontalAdvance(Lang.first()->text()), Index.viewport()->width());
    // The page keeps the larger part of the window.
    EXPECT_GT(V.txtSeite->width(), Index.width());
}

TEST_F(HelpFolder, AskedFromAModalDialogTheViewerGoesAboveItAndTakesInput)
{
    QDialog Box;
    Qt::WindowModality Seen = Qt::NonModal;
    // The timer fires inside the event loop of exec(), when Box is already the active modal
    // dialog. Box.reject() must come last in the handler, because exec() returns only after it.
    QTimer::singleShot(0, &Box, [&] {
        Service.ShowContext(5);
        Seen = Service.Viewer()->windowModality();
        Service.Viewer()->close();
        Box.reject();
    });
    Box.exec();
    EXPECT_EQ(Seen, Qt::ApplicationModal);
    // The same service is asked again with no dialog open: the modality has to be chosen anew at
    // each showing, or the viewer would go on blocking the other windows.
    Service.ShowContext(5);
    EXPECT_EQ(Service.Viewer()->windowModality(), Qt::NonModal);
}

// Asked from a window that is not modal, a viewer that was never placed
// would be placed by the window manager, below the screen's bottom edge with
// some; it opens centred over the window that asked, whole on the screen.
TEST_F(HelpFolder, AskedFromAWindowThatIsNotModalTheViewerOpensPlacedOverItAndWholeOnTheScreen)
{
    QWidget Asker;
    Asker.resize(300, 200);
    const QRect Frei = Asker.screen()->availableGeometry();
    // The first place lies 210 pixels above the lower edge, so a viewer centred over the 200 pixel
    // high window could run off the screen. The second centres the window, with half of 300 by 200
    // taken off.
    const QPoint Orte[] = {{Frei.left() + 20, Frei.bottom() - 210}, {Frei.center().x() - 150, Frei.center().y() - 100}};
    for (const QPoint& Ort : Orte) {
        SCOPED_TRACE(Ort.y());
        // A new service for each place, because a viewer that was shown before would already have
        // a position.
        TViewerHelpService Neu;
        Neu.SetHelpFile(Dir.path() + QStringLiteral("/QUORBEL.HLP"));
        Asker.move(Ort);
        Asker.show();
        QApplication::setActiveWindow(&Asker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Asker));
        Neu.ShowContext(5);
        THelpViewer* V = Neu.Viewer();
        ASSERT_TRUE(V && V->isVisible());
        EXPECT_EQ(V->windowModality(), Qt::NonModal);
        // Qt sets this attribute when a window has been given an explicit position; without it the
        // window manager would choose the place.
        EXPECT_TRUE(V->testAttribute(Qt::WA_Moved));
        EXPECT_TRUE(Frei.contains(V->frameGeometry())) << V->frameGeometry().y() << " " << V->frameGeometry().height();
        const QPoint Abstand = V->frameGeometry().center() - Asker.frameGeometry().center();
        // The centres are compared only if a viewer centred over Asker would fit, tested by its
        // upper left and lower right corners. Otherwise it has to be shifted onto the screen and
        // the centres differ. Halving whole pixels rounds, hence the tolerance of 2.
        if (Frei.contains(Asker.frameGeometry().center() - QPoint(V->frameGeometry().width() / 2, V->frameGeometry().height() / 2)) &&
            Frei.contains(Asker.frameGeometry().center() + QPoint(V->frameGeometry().width() / 2, V->frameGeometry().height() / 2))) {
            EXPECT_LE(Abstand.manhattanLength(), 2);
        }
        V->close();
    }
}

TEST(HelpContexts, AControlsOwnNumberWinsAndZeroAsksTheParent)
{
    QDialog Form;
    THelpContext FormContext(&Form, 41);
    auto* Panel = new QWidget(&Form);
    auto* Edit = new QLineEdit(Panel);
    auto* Own = new QLineEdit(Panel);
    SetHelpContext(Own, 88);
    // Neither Edit nor Panel has a number, so the search climbs two levels to the form and finds
    // 41.
    EXPECT_EQ(FindHelpContext(Edit), 41);
    EXPECT_EQ(FindHelpContext(Own), 88);
    // Zero means "no number of its own", so storing it takes the 88 back and the parents are asked
    // again.
    SetHelpContext(Own, 0);
    EXPECT_EQ(FindHelpContext(Own), 41);
    // The assignment must reach the widget and not just the THelpContext object, since both
    // lookups below start from widgets.
    FormContext = 93;  // a caller changes the form's number before showing it
    EXPECT_EQ(HelpContextOf(&Form), 93);
    EXPECT_EQ(FindHelpContext(Edit), 93);
    EXPECT_EQ(FindHelpContext(nullptr), 0);
}

namespace {
// Records the keys that reach it.
class KeyRecorder : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int FOnes = 0;

protected:
    // Counts F1 and still hands the key to QLineEdit, so an unused key travels on to the parent as
    // it would from an ordinary field.
    void keyPressEvent(QKeyEvent* Event) override
    {
        if (Event->key() == Qt::Key_F1)
            ++FOnes;
        QLineEdit::keyPressEvent(Event);
    }
};
}  // namespace

TEST(HelpKeys, FOneAsksTheFocusWidgetsContextAndIsUsedUpOnlyWhenHelpWasShown)
{
    QDialog Form;
    SetHelpContext(&Form, 41);
    auto* Edit = new KeyRecorder(&Form);
    auto* Layout = new QVBoxLayout(&Form);
    Layout->addWidget(Edit);
    Form.show();
    QApplication::setActiveWindow(&Form);
    Edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));

    struct Row {
        const char* Name;
        int FormContext;
        bool Shows;
        QList<int> Asked;
        int Reached;  // F1 presses the control saw
    };
    const Row Rows[] = {
        {"shown: used up", 41, true, {41}, 0},
        {"handler shows nothing: the control gets the key", 41, false, {41}, 1},
        {"no number anywhere: nothing asked", 0, true, {}, 1},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        SetHelpContext(&Form, R.FormContext);
        QList<int> Asked;
        // Captures Asked and R by reference, so the filter may not outlive this round; it is
        // removed from the application before the results are compared.
        THelpKeyFilter Filter([&](int Context) {
            Asked << Context;
            return R.Shows;
        });
        qApp->installEventFilter(&Filter);
        Edit->FOnes = 0;
        QTest::keyClick(Edit, Qt::Key_F1);
        qApp->removeEventFilter(&Filter);
        // Compares only the first question. A key the control ignores is offered to its parent,
        // where the application-wide filter sees it again, so the row whose handler returns false
        // may ask more than once.
        EXPECT_EQ(Asked.mid(0, 1), R.Asked);
        EXPECT_EQ(Edit->FOnes, R.Reached);
    }
}
