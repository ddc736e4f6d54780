// The group navigation bar: the open page takes the free height, headers
// open their pages, groups go as a whole, glyph strips, hidden items and the
// header frames.
#include "lib/jximports/controls/JXOutlookBar.h"

#include "lib/jximports/controls/JXOutlookBtn.h"
#include "lib/jximports/controls/JXOutlookPage.h"
#include "platform/os/Exception.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Three groups with two items each in a bar of 104 by 300. The bar is a member, so each test
// starts with a freshly filled one and may delete parts of it.
class NavigationBar : public testing::Test {
protected:
    void SetUp() override
    {
        Pin(Bar);
        Bar.resize(104, 300);
        for (const char* Caption : {"Planung", "Kosten", "Extras"}) {
            TJXOutlookPage* P = Bar.InsertItem();
            // One InsertItem adds a header and a page, so ItemCount grows by two per group and
            // half of it less one is the index of the newest header.
            Bar.Header(Bar.ItemCount() / 2 - 1)->SetCaption(QString::fromUtf8(Caption));
            P->InsertItem()->SetCaption(QStringLiteral("Neu"));
            P->InsertItem()->SetCaption(QStringLiteral("Öffnen"));
        }
    }
    static void Press(QWidget& W, QEvent::Type Type)
    {
        // On release no button is held any more, which Qt reports in the second button argument.
        // sendEvent delivers at once, so the effect can be checked directly after the call.
        QMouseEvent E(Type, QPointF(5, 5), W.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&W, &E);
    }
    TJXOutlookBar Bar;
};

}  // namespace

TEST_F(NavigationBar, TheOpenPageFillsTheRestAndOnlyItFollowsTheBarsHeight)
{
    ASSERT_EQ(Bar.ItemCount(), 6);
    EXPECT_EQ(Bar.width(), 104);
    EXPECT_EQ(Bar.ActivePage(), Bar.Page(2));   // the last group added is open
    for (int G = 0; G < 3; ++G)
        EXPECT_EQ(Bar.Header(G)->height(), 22) << G;
    EXPECT_EQ(Bar.Page(0)->height(), 0);
    EXPECT_EQ(Bar.Page(1)->height(), 0);
    // The bar has one pixel of frame above and below and three headers of 22, which leaves 300 - 2
    // - 66 = 232 for the open page.
    EXPECT_EQ(Bar.Page(2)->height(), 300 - 2 - 3 * 22);
    // QRect::bottom() is the last row inside the rectangle: the page starts at 1 + 66 = 67 and
    // ends at 67 + 232 - 1 = 298.
    EXPECT_EQ(Bar.Page(2)->geometry().bottom(), 300 - 2);
    EXPECT_EQ(Bar.Header(1)->y(), 1 + 22);
    Bar.show();
    Bar.resize(104, 400);
    EXPECT_EQ(Bar.Page(2)->height(), 400 - 2 - 3 * 22);
    EXPECT_EQ(Bar.Page(0)->height(), 0);
    EXPECT_EQ(Bar.Header(2)->height(), 22);
    const QString Path = SaveForReview(Render(Bar), QStringLiteral("navigation_bar_three_groups"));
    EXPECT_FALSE(Path.isEmpty());
}

TEST_F(NavigationBar, ClickingAHeaderOpensItsPageAndClosesTheOpenOne)
{
    Bar.SetActivePage(Bar.Page(0));
    ASSERT_EQ(Bar.Page(0)->height(), 232);
    Press(*Bar.Header(1), QEvent::MouseButtonPress);
    Press(*Bar.Header(1), QEvent::MouseButtonRelease);
    EXPECT_EQ(Bar.ActivePage(), Bar.Page(1));
    EXPECT_EQ(Bar.Page(0)->height(), 0);
    EXPECT_EQ(Bar.Page(1)->height(), 232);
    // The third header is pushed below the page that has just opened.
    EXPECT_EQ(Bar.Header(2)->y(), 1 + 22 + 22 + 232);
}

TEST_F(NavigationBar, AGroupGoesWholeWhenItsHeaderOrItsPageIsDeleted)
{
    // QPointer turns null when its object is destroyed, which shows that deleting one half of a
    // group deletes the other.
    QPointer<TJXOutlookPage> SecondPage = Bar.Page(1);
    delete Bar.Header(1);
    EXPECT_TRUE(SecondPage.isNull());
    ASSERT_EQ(Bar.ItemCount(), 4);
    QPointer<TJXOutlookPageBtn> FirstHeader = Bar.Header(0);
    // Pages move up when a group goes, so the open page is remembered by pointer and not by its
    // index.
    TJXOutlookPage* Open = Bar.ActivePage();
    delete Bar.Page(0);
    EXPECT_TRUE(FirstHeader.isNull());
    ASSERT_EQ(Bar.ItemCount(), 2);
    EXPECT_EQ(Bar.ActivePage(), Open);
    EXPECT_EQ(Open->height(), 300 - 2 - 22);
    // Deleting the open page opens the first one left.
    delete Bar.Page(0);
    EXPECT_EQ(Bar.ItemCount(), 0);
    // With the last group gone the bar must hold no pointer to the deleted page.
    EXPECT_EQ(Bar.ActivePage(), nullptr);
}

TEST_F(NavigationBar, AGlyphStripCountsItsSquareCells)
{
    TJXGlyph G;
    EXPECT_EQ(G.Indent(), 2);
    EXPECT_EQ(G.Spacing(), 4);
    int Changes = 0;
    G.OnChange = [&Changes] { ++Changes; };
    // The cells are squares of the picture's height, so 96 x 32 holds three.
    G.SetGlyph(QImage(96, 32, QImage::Format_RGB32));
    EXPECT_EQ(G.Count(), 3);
    G.SetCount(1);
    G.SetGlyph(QImage(100, 32, QImage::Format_RGB32));   // no exact strip: the count stays
    EXPECT_EQ(G.Count(), 1);
    G.SetCount(7);
    // A count above what fits is cut to the whole squares in the picture: 100 / 32 gives 3.
    EXPECT_EQ(G.Count(), 3);
    G.SetGlyph(QImage());
    EXPECT_EQ(G.Count(), 0);
    // One notification for each of the five setter calls since OnChange was set, including the one
    // that left the count alone.
    EXPECT_EQ(Changes, 5);
    // Starts with other measures than G, so the indent of 2 found afterwards must come from
    // Assign.
    TJXGlyph Copy(0, 0);
    G.SetGlyph(QImage(64, 32, QImage::Format_RGB32));
    Copy.Assign(&G);
    EXPECT_EQ(Copy.Count(), 2);
    EXPECT_EQ(Copy.Indent(), 2);
    QObject Other;
    try {
        Copy.Assign(&Other);
        FAIL() << "assigned";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("QObject kann nicht zu TJXGlyph zugewiesen werden"));
    }
    EXPECT_THROW(Copy.AssignTo(&Other), EConvertError);
    EXPECT_EQ(TJXOutlookPageBtn().GlyphSmall().Indent(), 4);
    EXPECT_EQ(TJXOutlookBtn().height(), 28);
}

TEST_F(NavigationBar, AnInvisibleItemKeepsItsPlaceAtHeightZero)
{
    TJXOutlookPage* P = Bar.Page(2);
    // value() gives null for an index out of range, and the assertion below then stops the test
    // before the pointer is used.
    auto* First = qobject_cast<TJXOutlookBtn*>(P->children().value(0));
    auto* Second = qobject_cast<TJXOutlookBtn*>(P->children().value(1));
    ASSERT_TRUE(First && Second);
    EXPECT_EQ(Second->y(), 1 + 28);
    First->SetVisible(false);
    // Hiding works through the height: the item stays a child of its page, so it returns to the
    // same place when shown again.
    EXPECT_EQ(First->height(), 0);
    EXPECT_EQ(First->parentWidget(), P);
    EXPECT_EQ(Second->y(), 1);
    First->SetVisible(true);
    EXPECT_EQ(First->height(), 28);
    EXPECT_EQ(Second->y(), 1 + 28);
}

// An AutoSize item grows to show the whole of its glyph or of its caption,
// whichever ends lower.
TEST_F(NavigationBar, AnAutoSizeItemShowsTheWholeGlyphBesideAShorterCaption)
{
    QImage Red(32, 32, QImage::Format_RGB32);
    Red.fill(QColor(255, 0, 0));
    Red.setPixel(0, 31, qRgb(0, 255, 0));   // the transparent colour
    TJXOutlookPage* P = Bar.Page(2);
    auto* Item = P->InsertItem();
    Item->SetCaption(QStringLiteral("Neu"));
    Item->GlyphSmall().SetGlyph(Red);
    Item->SetAutoSize(true);
    Bar.show();
    EXPECT_EQ(Item->height(), 32 + Item->GlyphSmall().Indent() + 4);
    // The one pixel missing from the 32 * 32 is the lower-left one, whose colour is transparent. A
    // glyph cut off by too small an item would lose whole rows of red.
    EXPECT_EQ(Count(Render(*Item), Item->rect(), QColor(255, 0, 0)), 32 * 32 - 1);
}

// Before, an item that grew after it was placed (AutoSize meeting a glyph or
// a longer caption) left the item below where it was, under its own bottom.
TEST_F(NavigationBar, AnItemThatChangesItsHeightMovesTheItemsBelow)
{
    QImage Red(32, 32, QImage::Format_RGB32);
    Red.fill(QColor(255, 0, 0));
    Bar.SetActivePage(Bar.Page(2));
    Bar.show();
    TJXOutlookPage* P = Bar.Page(2);
    auto* First = qobject_cast<TJXOutlookBtn*>(P->children().value(0));
    auto* Second = qobject_cast<TJXOutlookBtn*>(P->children().value(1));
    ASSERT_TRUE(First && Second);
    First->SetAutoSize(true);
    First->GlyphSmall().SetGlyph(Red);
    First->Layout();
    // Makes sure the item really grew; otherwise the next check would hold without anything having
    // moved.
    ASSERT_GT(First->height(), 28);
    EXPECT_EQ(Second->y(), First->y() + First->height());
    First->GlyphSmall().SetGlyph(QImage());
    First->SetCaption(QStringLiteral("Neu"));
    First->Layout();
    EXPECT_EQ(Second->y(), First->y() + First->height()) << "and back when it shrinks";
}

TEST_F(NavigationBar, HeaderFramesShowNormalHoveredAndPressed)
{
    TJXOutlookPageBtn& H = *Bar.Header(0);
    // Reads the frame in column 10, away from the corners: outer top, outer bottom, inner top,
    // inner bottom.
    const auto Frame = [&H] {
        const QImage I = Render(H);
        const int B = H.height() - 1;
        return QList<QColor>{At(I, 10, 0), At(I, 10, B), At(I, 10, 1), At(I, 10, B - 1)};
    };
    EXPECT_EQ(Frame()[0], Highlight3D);
    EXPECT_EQ(Frame()[1], Shadow3D);
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), H.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&H, &Enter);
    ASSERT_TRUE(H.Hover());
    EXPECT_EQ(Frame(), (QList<QColor>{Highlight3D, DarkShadow3D, Light3D, Shadow3D}));
    Press(H, QEvent::MouseButtonPress);
    // Pressing swaps top and bottom in both rings of the hovered frame, which makes the header
    // look sunken.
    EXPECT_EQ(Frame(), (QList<QColor>{DarkShadow3D, Highlight3D, Shadow3D, Light3D}));
}

// A strip of four 16-pixel cells (64 x 16) is four cells: the button shows
// one 16-pixel cell, the normal one, not a third of the strip running into
// the second picture.
TEST_F(NavigationBar, AStripOfFourCellsShowsItsFirstCellWhole)
{
    QImage Strip(64, 16, QImage::Format_RGB32);
    const QColor Cells[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int C = 0; C < 4; ++C)
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
                Strip.setPixelColor(C * 16 + X, Y, Cells[C]);
    // The strip's lower-left pixel is its transparent colour: keep it off
    // the cells' colours.
    Strip.setPixelColor(0, 15, Qt::magenta);
    TJXOutlookBtn Button;
    Pin(Button);
    Button.resize(104, 28);
    Button.SetCaption(QStringLiteral("Neu"));
    Button.GlyphSmall().SetGlyph(Strip);
    EXPECT_EQ(Button.GlyphSmall().Count(), 4);
    EXPECT_EQ(Button.GlyphRect().size(), QSize(16, 16));
    const QImage Shown = Button.grab().toImage();
    int Red = 0, Green = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
        for (int X = 0; X < Shown.width(); ++X) {
            Red += QColor(Shown.pixel(X, Y)) == QColor(Qt::red) ? 1 : 0;
            Green += QColor(Shown.pixel(X, Y)) == QColor(Qt::green) ? 1 : 0;
        }
    // One pixel less than the full cell, because the lower-left one is magenta and transparent. A
    // single green pixel would mean that the second cell shows as well.
    EXPECT_GE(Red, 16 * 16 - 1);
    EXPECT_EQ(Green, 0);
}
