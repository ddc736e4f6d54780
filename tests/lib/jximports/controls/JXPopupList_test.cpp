// The popup list: its window's layout under a control, at a point or near the
// screen's bottom, choosing with keys and mouse, separators that are never
// chosen, modal and waiting runs, and the rows at their pixels.
#include "lib/jximports/controls/JXPopupList.h"

#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/TForm.h"
#include "tests/support/RenderCheck.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// A line is a name with an optional value after "=", and "-" alone is a separator. The values are
// colours with red in the lowest byte: 255 is red and 16711680, which is 255 x 65536, is blue.
const QStringList Colours{QStringLiteral("Rot=255"), QStringLiteral("-"), QStringLiteral("Blau=16711680")};

struct Fixture {
    TJXPopupList P;
    QList<bool> Closes;
    Fixture()
    {
        // The object name reappears in the window title once the list has closed, as in "plFarben
        // [2]".
        P.setObjectName(QStringLiteral("plFarben"));
        P.SetFont(PinnedFont(12));
        P.Window()->setPalette(PinnedPalette());
        P.OnClose = [this](QObject*, bool Ok) { Closes << Ok; };
    }
    // Runs before the members are destroyed. Closes goes before P, so a close reported only from
    // P's own destruction would write into a list that no longer exists.
    ~Fixture() { P.Window()->hide(); }
    // The key goes straight to the window, not to the grid, and sendEvent returns only after it
    // has been handled, so its effect can be checked at once.
    void Key(int K)
    {
        QKeyEvent E(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(P.Window(), &E);
    }
};

}  // namespace

TEST(TJXPopupList, StartsAsAnEmptyMenuWithItsWindowBuilt)
{
    TJXPopupList P;
    EXPECT_EQ(P.Style(), plPopupMenu);
    EXPECT_TRUE(P.UseColorValue());
    EXPECT_EQ(P.Color(), clBtnFace);
    EXPECT_EQ(P.Default(), -1);
    EXPECT_EQ(P.Index(), -1);
    EXPECT_EQ(P.RowCount(), 10);
    EXPECT_EQ(P.RowHeight(), 19);
    EXPECT_EQ(P.RowWidth(), 150);
    EXPECT_EQ(P.UseColorIndent(), 4);
    EXPECT_EQ(P.TextIndent(), 21);
    EXPECT_EQ(P.TextAlignment(), taLeftJustify);
    EXPECT_FALSE(P.ShowModal());
    EXPECT_FALSE(P.ShowOnTop());
    ASSERT_NE(P.Window(), nullptr);
    EXPECT_EQ(P.Window()->windowTitle(), QStringLiteral(" "));
    EXPECT_EQ(P.Window()->pos(), QPoint(200, 100));
    EXPECT_TRUE(P.Window()->KeyPreview());
    EXPECT_TRUE(P.Window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(P.InnerPanel()->Caption(), QStringLiteral("Momentan ist keine Auswahl verfügbar!"));
    EXPECT_EQ(P.InnerPanel()->Hint(), QStringLiteral("Abbrechen: Maustaste (Enter o. Escape)"));
    EXPECT_EQ(P.Grid()->toolTip(),
              QStringLiteral("Auswählen: Linke Maustaste (Pfeil-Tasten & Enter), Abbrechen: Rechte Maustaste (Escape)"));
}

TEST(TJXPopupList, AnEmptyPopupShowsItsNoticeAndClosesWithCancelByEnterEscOrAClick)
{
    for (int Way = 0; Way < 3; ++Way) {
        SCOPED_TRACE(Way);
        Fixture F;
        // True says here that the popup was opened. It returns at once, and the cancel that
        // follows shows only in Index and OnClose.
        EXPECT_TRUE(F.P.PopupAt(100, 100));
        ASSERT_TRUE(F.P.Window()->isVisible());
        EXPECT_FALSE(F.P.Grid()->isVisible());
        EXPECT_TRUE(F.P.InnerPanel()->isVisible());
        EXPECT_EQ(F.P.InnerPanel()->Caption(), TJXPopupList::NoChoiceText());
        if (Way == 0)
            F.Key(Qt::Key_Return);
        else if (Way == 1)
            F.Key(Qt::Key_Escape);
        else
            QTest::mouseClick(F.P.InnerPanel(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        EXPECT_FALSE(F.P.Window()->isVisible());
        EXPECT_EQ(F.P.Index(), -1);
        EXPECT_EQ(F.Closes, QList<bool>{false});
        EXPECT_EQ(F.P.Window()->windowTitle(), QStringLiteral("plFarben [-1]"));
    }
}

TEST(TJXPopupList, DownSkipsTheSeparatorAndEnterChoosesTheThirdLine)
{
    Fixture F;
    F.P.SetItems(Colours);
    F.P.SetIndex(0);
    F.P.PopupAt(50, 50);
    ASSERT_TRUE(F.P.Grid()->isVisible());
    EXPECT_EQ(F.P.Grid()->currentRow(), 0);
    // Row 1 is the separator, so one key press goes from 0 to 2, and Up goes back the same way.
    F.Key(Qt::Key_Down);
    EXPECT_EQ(F.P.Grid()->currentRow(), 2);
    F.Key(Qt::Key_Up);
    EXPECT_EQ(F.P.Grid()->currentRow(), 0);
    F.Key(Qt::Key_End);
    F.Key(Qt::Key_Return);
    EXPECT_FALSE(F.P.Window()->isVisible());
    EXPECT_EQ(F.P.Index(), 2);
    EXPECT_EQ(F.P.ColorValue(), 16711680);
    EXPECT_EQ(F.P.Item(), QStringLiteral("Blau"));
    EXPECT_EQ(F.P.Window()->windowTitle(), QStringLiteral("plFarben [2]"));
    EXPECT_EQ(F.P.Window()->ModalResult(), 1);
    EXPECT_EQ(F.Closes, QList<bool>{true});
}

// PageUp and PageDown move by RowCount rows and stop at the first or the last
// row where a page would leave the list.
TEST(TJXPopupList, PageKeysMoveByRowCountAndStopAtTheEnds)
{
    Fixture F;
    QStringList Items;
    for (int I = 0; I < 12; ++I)
        Items << QStringLiteral("Zeile %1=%1").arg(I);
    F.P.SetItems(Items);
    F.P.SetRowCount(4);
    F.P.SetIndex(1);
    F.P.PopupAt(50, 50);
    ASSERT_EQ(F.P.Grid()->currentRow(), 1);
    // With 12 rows and pages of 4 the keys lead from 1 to 5 and 9; 13 would be past the end, so
    // the third stops at 11. Back it goes to 7 and 3, and -1 becomes 0.
    struct Step {
        int Key;
        int Row;
    } Steps[] = {{Qt::Key_PageDown, 5}, {Qt::Key_PageDown, 9}, {Qt::Key_PageDown, 11},
                 {Qt::Key_PageUp, 7},   {Qt::Key_PageUp, 3},   {Qt::Key_PageUp, 0}};
    for (const Step& S : Steps) {
        F.Key(S.Key);
        EXPECT_EQ(F.P.Grid()->currentRow(), S.Row);
    }
    EXPECT_TRUE(F.P.Window()->isVisible()) << "paging chooses nothing";
}

TEST(TJXPopupList, ClicksChooseARowButNotASeparatorAndARightClickCancels)
{
    Fixture F;
    F.P.SetItems(Colours);
    F.P.PopupAt(50, 50);
    QWidget* V = F.P.Grid()->viewport();
    const int H = F.P.RowHeight();
    // The middle of the second row, which is the separator: the click neither chooses nor closes.
    QTest::mouseClick(V, Qt::LeftButton, Qt::NoModifier, QPoint(30, H + H / 2));
    EXPECT_TRUE(F.P.Window()->isVisible());
    QTest::mouseClick(V, Qt::LeftButton, Qt::NoModifier, QPoint(30, 2 * H + H / 2));
    EXPECT_FALSE(F.P.Window()->isVisible());
    EXPECT_EQ(F.P.Index(), 2);

    // The same window is used again, so the viewport fetched above is still the right one.
    F.P.PopupAt(50, 50);
    QTest::mouseClick(V, Qt::RightButton, Qt::NoModifier, QPoint(30, H / 2));
    EXPECT_FALSE(F.P.Window()->isVisible());
    // Cancelling clears the choice made before; Index does not fall back to 2.
    EXPECT_EQ(F.P.Index(), -1);
    EXPECT_EQ(F.Closes, (QList<bool>{true, false}));
}

TEST(TJXPopupList, SearchingByValueAndLookingUpNames)
{
    TJXPopupList P;
    P.SetItems(Colours);
    EXPECT_TRUE(P.SearchValue(QStringLiteral("255")));
    EXPECT_EQ(P.Index(), 0);
    EXPECT_EQ(P.ItemByColorValue(0), QString());
    EXPECT_EQ(P.ItemByColorValue(16711680), QStringLiteral("Blau"));
    // The separator is skipped by the search although ItemByIndex returns it as an ordinary line.
    EXPECT_FALSE(P.SearchItem(QStringLiteral("-")));
    EXPECT_FALSE(P.SearchItem(QStringLiteral("Grün")));
    // A failed search leaves the earlier choice alone, unlike SetIndex with a number outside the
    // list, which clears it.
    EXPECT_EQ(P.Index(), 0);
    EXPECT_TRUE(P.SearchItem(QStringLiteral("Blau")));
    EXPECT_EQ(P.Index(), 2);
    EXPECT_EQ(P.Value(), QStringLiteral("16711680"));
    EXPECT_EQ(P.ItemByIndex(1), QStringLiteral("-"));
    P.SetIndex(7);
    EXPECT_EQ(P.Index(), -1);
    EXPECT_EQ(P.Item(), QString());
    EXPECT_EQ(P.ColorValue(), -1);
}

// Item := and SearchItem find a line or a name in any case, in lines with
// and without a value alike.
TEST(TJXPopupList, SettingItemFindsTheLineOrTheNameWhateverItsCase)
{
    const struct {
        const char* Row;
        const char* Text;
        int Index;
    } Cases[] = {
        {"name of a valued line, other case", "blau", 2},
        {"whole valued line, other case", "ROT=255", 0},
        {"line without a value, other case", "weiss", 3},
        {"line without a value, as written", "Weiss", 3},
        {"a value is no name", "255", -1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        // A new list for each row, so no index is carried over from the row before.
        TJXPopupList P;
        P.SetItems(Colours + QStringList{QStringLiteral("Weiss")});
        P.SetItem(QString::fromUtf8(C.Text));
        EXPECT_EQ(P.Index(), C.Index);
    }
}

TEST(TJXPopupList, UnderAControlAtTheBottomTheWindowOpensAboveIt)
{
    Fixture F;
    F.P.SetItems(Colours);
    QWidget Form;
    Pin(Form);
    auto* Edit = new QWidget(&Form);
    Edit->setGeometry(10, 10, 200, 20);
    const QRect Avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The edit ends 30 pixels below the form's top, which leaves about 10 below it on the screen.
    // That is less than one row, so the list cannot open downwards.
    Form.setGeometry(Avail.left() + 20, Avail.bottom() - 40, 250, 40);
    Form.show();
    F.P.Popup(Edit);
    const QRect W = F.P.Window()->geometry();
    // QRect's bottom is the last row inside the rectangle, so one more is the first row below the
    // window: it must touch the top of the edit without covering it.
    EXPECT_EQ(W.bottom() + 1, Edit->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(W.left(), Edit->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_EQ(W.width(), 200);  // the wider control's width

    // Under a control with room below: its bottom-left corner.
    Form.move(Avail.left() + 20, Avail.top() + 20);
    F.P.Window()->hide();
    F.P.Popup(Edit);
    EXPECT_EQ(F.P.Window()->pos(), Edit->mapToGlobal(QPoint(0, 20)));
}

TEST(TJXPopupList, AutoHeightShowsExactlyTheRowsOfTheItems)
{
    Fixture F;
    // Set before the items, so that SetItems already brings RowCount from its default of 10 to 3.
    F.P.SetAutoHeight(true);
    F.P.SetItems({QStringLiteral("Krone"), QStringLiteral("Brücke"), QStringLiteral("Inlay")});
    EXPECT_EQ(F.P.RowCount(), 3);
    F.P.SetStyle(plPopupList);
    F.P.PopupAt(60, 60);
    // With the 12 pixel font a row is 14 high in this style, so the window is 3 x 14 + 4 = 46.
    EXPECT_EQ(F.P.Window()->height(), 3 * F.P.RowHeight() + 4);
    EXPECT_EQ(F.P.Grid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A row height follows the font in each style.
    EXPECT_EQ(F.P.RowHeight(), 12 + 2);
    F.P.SetStyle(plPopupMenu);
    EXPECT_EQ(F.P.RowHeight(), 12 + 8);
    EXPECT_EQ(F.P.TextIndent(), 4 + 20 - 2);
}

TEST(TJXPopupList, ShowOnTopReturnsOnlyAfterTheWindowHid)
{
    Fixture F;
    F.P.SetItems(Colours);
    F.P.SetIndex(0);
    F.P.SetShowOnTop(true);
    bool WasVisible = false;
    // PopupAt does not return while the window is open, so the key has to be queued first. The
    // timer fires inside that wait, and its Enter ends it.
    QTimer::singleShot(0, [&] {
        WasVisible = F.P.Window()->isVisible();
        F.Key(Qt::Key_Return);
    });
    EXPECT_TRUE(F.P.PopupAt(40, 40));
    EXPECT_TRUE(WasVisible);
    EXPECT_FALSE(F.P.Window()->isVisible());
    EXPECT_EQ(F.P.Index(), 0);
}

TEST(TJXPopupList, AModalRunIsDrivenByTheKeysQueuedBeforeIt)
{
    Fixture F;
    F.P.SetItems(Colours);
    F.P.SetShowModal(true);
    F.P.SetIndex(2);
    // A modal PopupAt runs its own event loop, which delivers these in the order posted: Home
    // moves from row 2 to 0, then Return chooses it. Qt deletes posted events itself, so they must
    // come from new.
    QApplication::postEvent(F.P.Window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
    QApplication::postEvent(F.P.Window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(F.P.PopupAt(40, 40));
    EXPECT_EQ(F.P.Index(), 0);
    QApplication::postEvent(F.P.Window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // In a modal run the result tells whether a row was chosen, so Escape gives false.
    EXPECT_FALSE(F.P.PopupAt(40, 40));
    EXPECT_EQ(F.P.Index(), -1);
}

TEST(TJXPopupList, TheSeparatorIsAGreyLineOverAWhiteOneAndTheDefaultRowIsBold)
{
    TJXPopupList P;
    P.SetFont(PinnedFont(12));
    // The first and the last row have the same text, so any difference in their width comes from
    // the bold default row alone.
    P.SetItems({QStringLiteral("Keramik=255"), QStringLiteral("-"), QStringLiteral("Keramik=255")});
    P.SetDefault(2);
    P.SetStyle(plPopupList);
    const int H = P.RowHeight();
    QImage I(150, 3 * H, QImage::Format_ARGB32);
    I.fill(Qt::magenta);
    QPainter Painter(&I);
    for (int Row = 0; Row < 3; ++Row)
        P.DrawRow(Painter, QRect(0, Row * H, 150, H), Row, false);
    Painter.end();
    // The separator is row 1, so its middle is one row height plus a half: with a height of 14 the
    // grey line is at 21 and the white one at 22.
    const int Y = H + H / 2;
    EXPECT_EQ(At(I, 70, Y), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(At(I, 70, Y + 1), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(At(I, 70, Y - 1), At(I, 149, 1));  // the rest is background
    // The swatch: framed black, the colour inside.
    EXPECT_EQ(At(I, 2, 3), QColor(Qt::black));
    EXPECT_EQ(At(I, 2 + 3, 3 + 3), QColor(255, 0, 0));
    // Measures from the first to the last column that differs from the background. It starts at
    // TextIndent to leave out the swatch, and takes the background from the row's right end, where
    // no text reaches.
    auto InkWidth = [&](int Top) {
        int Left = 150, Right = -1;
        const QColor Back = At(I, 149, Top + 1);
        for (int X = P.TextIndent(); X < 150; ++X)
            for (int Yy = Top; Yy < Top + H; ++Yy)
                if (At(I, X, Yy) != Back) {
                    Left = std::min(Left, X);
                    Right = std::max(Right, X);
                }
        return Right - Left;
    };
    EXPECT_GT(InkWidth(2 * H), InkWidth(0));
}

TEST(PopupListReview, ListAndMenuWithAndWithoutItems)
{
    // Gives four pictures to be looked at by eye; the test itself only checks that each file was
    // written.
    for (TJXPLStyle S : {plPopupList, plPopupMenu}) {
        for (bool WithItems : {false, true}) {
            Fixture F;
            F.P.SetStyle(S);
            if (WithItems) {
                F.P.SetItems({QStringLiteral("Rot=255"), QStringLiteral("-"), QStringLiteral("Blau=16711680"),
                              QStringLiteral("Gold=3381759"), QStringLiteral("Ohne Farbe")});
                F.P.SetDefault(2);
                F.P.SetIndex(3);
                F.P.SetAutoHeight(true);
            }
            F.P.PopupAt(30, 30);
            const QString Name = QStringLiteral("popup_list_%1_%2")
                                     .arg(S == plPopupList ? QStringLiteral("list") : QStringLiteral("menu"))
                                     .arg(WithItems ? QStringLiteral("items") : QStringLiteral("empty"));
            EXPECT_TRUE(QFile::exists(SaveForReview(F.P.Window()->grab().toImage(), Name)));
        }
    }
}

TEST(TJXPopupList, LosingTheActivationCancelsUnlessModal)
{
    Fixture F;
    F.P.SetItems(Colours);
    F.P.SetIndex(0);
    F.P.PopupAt(40, 40);
    ASSERT_TRUE(F.P.Window()->isVisible());
    QWidget Other;
    Other.setGeometry(400, 400, 50, 50);
    Other.show();
    Other.activateWindow();
    // activateWindow is only a request to the window system, which may not answer it in a test
    // run. This changes Qt's active window directly.
    QApplication::setActiveWindow(&Other);
    QApplication::processEvents();
    EXPECT_FALSE(F.P.Window()->isVisible());
    EXPECT_EQ(F.P.Index(), -1);
    EXPECT_EQ(F.Closes, QList<bool>{false});
}

TEST(TJXPopupList, AutoWidthFitsTheWidestNameWithItsIndentsAndTheScrollBar)
{
    TJXPopupList P;
    P.SetFont(PinnedFont(12));
    P.SetAutoWidth(true);
    // Without items there is nothing to measure, so the default width stays.
    EXPECT_EQ(P.RowWidth(), 150);
    P.SetStyle(plPopupList);
    P.SetItems({QStringLiteral("Inlay=1"), QStringLiteral("Teleskopkrone=2"), QStringLiteral("-")});
    const int Widest = QFontMetrics(PinnedFont(12)).horizontalAdvance(QStringLiteral("Teleskopkrone"));
    const int Indent = P.TextIndent();
    EXPECT_EQ(Indent, 2 + P.RowHeight() - 2);
    // Only the name is measured, not the "=2" behind it. With rows 14 high the indent is 14 as
    // well, which makes the width the widest name plus 2 x 14 + 5 = 33. The tolerance of 1 allows
    // for rounding in the text width.
    EXPECT_NEAR(P.RowWidth(), Widest + 2 * Indent + 4 + 0 + 1, 1);
    // Fewer rows than lines: room for the scroll bar.
    const int Without = P.RowWidth();
    // Three lines in two rows need scrolling. With the default of 10 rows above they all fitted,
    // so that width had no room for a scroll bar.
    P.SetRowCount(2);
    EXPECT_EQ(P.RowWidth(), Without + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1);
}
