/*
 * Checks a flat button's down state, clicks, layout and drawing. Clicks are made by sending mouse
 * events straight to the widget, so the state can be read right after the call without an event
 * loop. Group builds three buttons that share a parent and a group index, which is what makes them
 * release each other. The layout and drawing tests pin the button first and then check rectangles
 * or the colours of single pixels.
 */
#include "lib/jximports/controls/TSpeedButton.h"

#include "tests/support/RenderCheck.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// The press and the release hit the same point inside the button, which is what makes them a
// click. The widget has to contain that point.
void ClickAt(QWidget& W, QPoint At = {3, 3})
{
    QMouseEvent Press(QEvent::MouseButtonPress, At, W.mapToGlobal(At), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, W.mapToGlobal(At), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Release);
}

// The parent owns the buttons and deletes them with itself. All of them get the same AllowAllUp.
struct Group {
    QWidget Parent;
    TSpeedButton* B[3];
    explicit Group(bool AllowAllUp)
    {
        for (auto*& Button : B) {
            Button = new TSpeedButton(&Parent);
            Button->SetGroupIndex(1);
            Button->SetAllowAllUp(AllowAllUp);
        }
    }
};

}  // namespace

TEST(TSpeedButton, ButtonWithoutGroupNeverStaysDown)
{
    TSpeedButton B;
    int Clicks = 0;
    // The comparison adds 1 only if the button passes itself as the sender, so the count checks
    // that as well.
    B.OnClick = [&](QObject* Sender) { Clicks += Sender == &B; };
    B.SetDown(true);
    EXPECT_FALSE(B.Down());
    ClickAt(B);
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(B.Down());
}

TEST(TSpeedButton, GroupActsAsRadioButtons)
{
    Group G(false);
    ClickAt(*G.B[0]);
    EXPECT_TRUE(G.B[0]->Down());
    ClickAt(*G.B[2]);
    EXPECT_FALSE(G.B[0]->Down());
    EXPECT_TRUE(G.B[2]->Down());
    ClickAt(*G.B[2]);
    EXPECT_TRUE(G.B[2]->Down()) << "the only down button of a group stays down";
    // The last down button cannot be released from code either. Only pressing another one of the
    // group brings it up.
    G.B[2]->SetDown(false);
    EXPECT_TRUE(G.B[2]->Down());
}

TEST(TSpeedButton, AllowAllUpLetsTheDownButtonOfAGroupRelease)
{
    Group G(true);
    G.B[1]->SetDown(true);
    ClickAt(*G.B[1]);
    EXPECT_FALSE(G.B[1]->Down());
    EXPECT_FALSE(G.B[0]->Down());
}

TEST(TSpeedButton, ReleaseOutsideTheButtonIsNoClick)
{
    TSpeedButton B;
    B.resize(20, 20);
    int Clicks = 0;
    B.OnClick = [&](QObject*) { ++Clicks; };
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&B, &Press);
    // The button is 20 wide and the release is at x = 40, so the press alone must not count as a
    // click.
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(40, 3), QPointF(40, 3),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&B, &Release);
    EXPECT_EQ(Clicks, 0);
}

TEST(TSpeedButton, GlyphAboveCaptionWithMarginAndSpacing)
{
    TSpeedButton B;
    Pin(B);
    B.resize(60, 68);
    QImage Strip(64, 32, QImage::Format_RGB32);
    Strip.fill(Qt::red);
    B.SetGlyph(Strip);
    B.SetNumGlyphs(2);
    B.SetLayout(blGlyphTop);
    B.SetMargin(0);
    // This spacing of 20 puts the caption on the bottom edge: the glyph takes rows 0 to 31, the
    // gap ends at 52, and 16 rows are left. Across, the 32 wide half of the strip is centred in
    // 60, so it starts at 14.
    B.SetSpacing(68 - 32 - 16);
    B.SetCaption(QStringLiteral("Krone"));

    EXPECT_EQ(B.GlyphRect(), QRect(14, 0, 32, 32));
    EXPECT_EQ(B.CaptionRect().top(), 52);
}

TEST(TSpeedButton, DrawsTheGlyphOfItsStateWithTheBottomLeftColourTransparent)
{
    TSpeedButton B;
    Pin(B);
    B.resize(20, 20);
    // Two images of 8 x 8: up is blue, disabled is green, each with a white
    // corner pixel at the bottom left that stands for "transparent".
    QImage Strip(16, 8, QImage::Format_RGB32);
    Strip.fill(Qt::blue);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 8; X < 16; ++X)
            Strip.setPixel(X, Y, qRgb(0, 255, 0));
    // Each image has its own corner pixel, at x = 0 and at x = 8 in the strip.
    Strip.setPixel(0, 7, qRgb(255, 255, 255));
    Strip.setPixel(8, 7, qRgb(255, 255, 255));
    B.SetGlyph(Strip);
    B.SetNumGlyphs(2);

    const QRect G = B.GlyphRect();
    QImage Up = Render(B);
    EXPECT_EQ(At(Up, G.left() + 3, G.top() + 3), QColor(Qt::blue));
    // The corner shows the button's face colour and not white, so the pixel was left out when
    // drawing.
    EXPECT_EQ(At(Up, G.left(), G.bottom()), Face);

    B.setEnabled(false);
    QImage Disabled = Render(B);
    EXPECT_EQ(At(Disabled, G.left() + 3, G.top() + 3), QColor(0, 255, 0));
}
