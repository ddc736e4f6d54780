// The button bar's buttons, sizes and clicks.
#include "lib/kalvorutil/controls/JXButtonBar.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Checks how a button bar stacks, reuses, sizes and labels its buttons and how it reports clicks.
// Each test builds its own bar, changes it through ButtonOptions and BarOptions, and reads the
// result from the buttons GetBtn returns. Clicks are a press and a release sent straight to one
// button at the same point inside it, so no window has to be shown. The expected sizes start from
// the default button of 96 by 25, and NoFrame removes the frame where it would add to them.
void ClickAt(QWidget& W)
{
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the effect of a click can be checked
    // right after ClickAt.
    QApplication::sendEvent(&W, &Press);
    // On a release the left button is the one that changed, while the set of buttons still held is
    // already empty.
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Release);
}

// Without edges and border width, the bar's size is exactly that of its buttons.
void NoFrame(TJXButtonBar& Bar)
{
    Bar.BarOptions.SetEdgeBorders({});
    Bar.BarOptions.SetBorderWidth(0);
}

}  // namespace

TEST(TJXButtonBar, GroupedButtonsAreStackedWithTheFirstPressed)
{
    TJXButtonBar Bar;
    Bar.ButtonOptions.SetGrouped(true);
    Bar.ButtonOptions.SetCount(3);
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        // Stops the test before the null pointer would be used in the checks below.
        ASSERT_NE(Bar.GetBtn(I), nullptr);
        // Each button starts where the one above ends: tops at 0, 25 and 50.
        EXPECT_EQ(Bar.GetBtn(I)->geometry(), QRect(0, 25 * I, 96, 25));
        EXPECT_EQ(Bar.GetBtn(I)->Down(), I == 0);
        EXPECT_EQ(Bar.GetBtn(I)->GroupIndex(), 1);
    }
    EXPECT_EQ(Bar.GetBtn(3), nullptr);
}

TEST(TJXButtonBar, FewerButtonsAreHiddenAndCleared)
{
    TJXButtonBar Bar;
    Bar.ButtonOptions.SetCount(14);
    QStringList Captions;
    for (int I = 0; I < 14; ++I)
        Captions << QStringLiteral("B%1").arg(I);
    Bar.ButtonOptions.SetCaptions(Captions);
    // Despite its name this is the button at index 7, the eighth. The pointer is kept while the
    // count falls to 5, which works because surplus buttons are hidden and not deleted.
    TSpeedButton* Seventh = Bar.GetBtn(7);
    QImage Glyph(8, 8, QImage::Format_RGB32);
    Seventh->SetGlyph(Glyph);

    Bar.ButtonOptions.SetCount(5);
    EXPECT_EQ(Bar.GetBtn(7), nullptr);
    EXPECT_TRUE(Seventh->isHidden());
    // Caption and picture are cleared as well, so a button that is shown again later does not
    // bring back old contents.
    EXPECT_TRUE(Seventh->Caption().isEmpty());
    EXPECT_TRUE(Seventh->Glyph().isNull());
    EXPECT_FALSE(Bar.GetBtn(4)->isHidden());

    Bar.ButtonOptions.SetCount(8);  // shown again, not created anew
    EXPECT_EQ(Bar.GetBtn(7), Seventh);
    EXPECT_FALSE(Seventh->isHidden());
}

TEST(TJXButtonBar, AutoSizeTakesTheButtonsSize)
{
    TJXButtonBar Bar;
    NoFrame(Bar);
    Bar.ButtonOptions.SetHeight(28);
    Bar.ButtonOptions.SetCount(14);
    Bar.SetAutoSize(true);
    // 14 buttons of 28 each make 392; the width stays at the default 96.
    EXPECT_EQ(Bar.height(), 392);
    EXPECT_EQ(Bar.width(), 96);

    Bar.BarOptions.SetEdgeBorders(ebAll);  // raised inner, lowered outer: 2 a side
    Bar.BarOptions.SetBorderWidth(1);
    // The border adds 1 on each side and the two bevels 2 on each side, so both directions grow by
    // 6, to 102 by 398. The bar follows the changed options without another call.
    EXPECT_EQ(Bar.size(), QSize(96 + 2 + 4, 392 + 2 + 4));
}

TEST(TJXButtonBar, ResizingAnAutoSizedBarSizesItsButtons)
{
    TJXButtonBar Bar;
    NoFrame(Bar);
    Bar.ButtonOptions.SetCount(4);
    Bar.SetAutoSize(true);
    // Here the size flows the other way: the bar keeps the bounds it is given and shares the
    // height out, 120 / 4 = 30 for each button. The fourth therefore starts at 3 * 30 = 90.
    Bar.SetBounds(5, 6, 120, 120);
    EXPECT_EQ(Bar.GetBtn(3)->geometry(), QRect(0, 90, 120, 30));
    EXPECT_EQ(Bar.geometry(), QRect(5, 6, 120, 120));
}

TEST(TJXButtonBar, SmallSizesAndIndentsAreRefused)
{
    TJXButtonBar Bar;
    // Values that are too small are ignored and not raised to a minimum, so the defaults 96, 25
    // and -1 remain.
    Bar.ButtonOptions.SetWidth(9);
    Bar.ButtonOptions.SetHeight(5);
    Bar.ButtonOptions.SetIndent(-7);
    EXPECT_EQ(Bar.ButtonOptions.Width(), 96);
    EXPECT_EQ(Bar.ButtonOptions.Height(), 25);
    EXPECT_EQ(Bar.ButtonOptions.Indent(), -1);
}

TEST(TJXButtonBar, MissingCaptionAndHintLinesLeaveButtonsEmpty)
{
    TJXButtonBar Bar;
    Bar.ButtonOptions.SetCount(4);
    // Two captions and one hint for four buttons: the lines are matched by index, and buttons past
    // the end of a list get empty text.
    Bar.ButtonOptions.SetCaptions({QStringLiteral("Krone"), QStringLiteral("Brücke")});
    Bar.ButtonOptions.SetHints({QStringLiteral("Hinweis")});
    EXPECT_EQ(Bar.GetBtn(1)->Caption(), QStringLiteral("Brücke"));
    EXPECT_TRUE(Bar.GetBtn(2)->Caption().isEmpty());
    EXPECT_TRUE(Bar.GetBtn(3)->Caption().isEmpty());
    EXPECT_EQ(Bar.GetBtn(0)->Hint(), QStringLiteral("Hinweis"));
    EXPECT_TRUE(Bar.GetBtn(1)->Hint().isEmpty());
}

TEST(TJXButtonBar, ClickReportsBarButtonAndIndex)
{
    TJXButtonBar Bar;
    Bar.ButtonOptions.SetCount(3);
    TJXButtonBar* Sender = nullptr;
    TSpeedButton* Button = nullptr;
    // The reported index is unsigned, so -1 can only mean that the handler was not called.
    int Index = -1;
    Bar.OnButtonClick = [&](TJXButtonBar* S, TSpeedButton* B, quint16 I) {
        Sender = S;
        Button = B;
        Index = I;
    };
    ClickAt(*Bar.GetBtn(2));
    EXPECT_EQ(Sender, &Bar);
    EXPECT_EQ(Button, Bar.GetBtn(2));
    EXPECT_EQ(Index, 2);
}

// With AllowAllUp a grouped bar starts with every button up, and a click on
// the pressed button releases it; without, one button stays down.
TEST(TJXButtonBar, AGroupedBarWithAllowAllUpStartsAllUpAndLetsThePressedButtonGo)
{
    // Runs the same clicks under both settings; the expected states are written as !AllUp wherever
    // they differ.
    for (bool AllUp : {true, false}) {
        SCOPED_TRACE(AllUp ? "AllowAllUp" : "one always down");
        TJXButtonBar Bar;
        Bar.ButtonOptions.SetGrouped(true);
        Bar.ButtonOptions.SetAllowAllUp(AllUp);
        Bar.ButtonOptions.SetCount(3);
        EXPECT_EQ(Bar.GetBtn(0)->Down(), !AllUp);
        ClickAt(*Bar.GetBtn(1));
        EXPECT_TRUE(Bar.GetBtn(1)->Down());
        EXPECT_FALSE(Bar.GetBtn(0)->Down()) << "the group lets one down at a time";
        // The second click on the same button is where the settings part: it comes up with
        // AllowAllUp and stays down without.
        ClickAt(*Bar.GetBtn(1));
        EXPECT_EQ(Bar.GetBtn(1)->Down(), !AllUp);
    }
}
