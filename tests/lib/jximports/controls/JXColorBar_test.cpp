// The colour gradient bar: even sizes, band colours, writers' rules and shapes.
#include "lib/jximports/controls/JXColorBar.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// A colour that the black to blue gradient does not contain, so a magenta pixel can only be the
// background behind the bar.
const QColor Magenta(255, 0, 255);

// Counts the paint events on their way to the watched widget. It returns false for everything, so
// the widget still gets its events and paints as usual.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& W) { W.installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        Paints += Event->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    struct Case { int A, B, C, Expected; };
    // The result is A * B / C. 1 * 13 / 2 = 6.5 becomes 7 and -6.5 becomes -7, where plain integer
    // division would give 6 and -6. A divisor of 0 gives -1 instead of a crash.
    const Case Cases[] = {
        {1, 13, 2, 7}, {-1, 13, 2, -7}, {1, 104, 16, 7}, {3, 104, 16, 20},
        {2, 255, 15, 34}, {1, -255, 2, -128}, {7, 1, 0, -1},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(MulDiv(C.A, C.B, C.C), C.Expected) << C.A << " " << C.B << " " << C.C;
}

TEST(TJXColorBar, ANewBarIs104SquareWithSixteenStripsFromBlackToBlue)
{
    TJXColorBar Bar;
    EXPECT_EQ(Bar.size(), QSize(104, 104));
    const QImage Image = Render(Bar);
    for (int I = 0; I < 16; ++I) {
        // band I covers 6.5 I .. 6.5 (I + 1), rounded; blue grows by 255 / 15 = 17
        const int Centre = (MulDiv(I, 104, 16) + MulDiv(I + 1, 104, 16)) / 2;
        // Band 1 runs from 7 to 13, so pixel 10 is read and must have blue 17. The last band
        // reaches the full 255.
        EXPECT_EQ(At(Image, Centre, 50), QColor(0, 0, 17 * I)) << I;
    }
}

TEST(TJXColorBar, SizesStayEven)
{
    struct Case { int Width, Expected; };
    // Each bar starts 104 wide. An odd size goes down by one, unless that is the size the bar
    // already has; then it goes up. So 107 gives 106, but 105 gives 106 and not 104.
    for (const Case& C : {Case{105, 106}, Case{107, 106}, Case{103, 102}, Case{110, 110}}) {
        TJXColorBar Bar;
        Bar.SetBounds(0, 0, C.Width, 104);
        EXPECT_EQ(Bar.width(), C.Expected) << C.Width;
    }
    QWidget Form;
    auto& Bar = *new TJXColorBar(&Form);
    Bar.SetBounds(0, 0, 104, 105);
    EXPECT_EQ(Bar.height(), 106);
    // a resize from outside (a layout, the parent's alignment) follows the
    // same rule once it reaches the shown control
    Form.show();
    Bar.resize(105, 106);
    EXPECT_EQ(Bar.size(), QSize(106, 106));
    // The same 107 that gave 106 above gives 108 here, because the bar is now 106 wide and
    // rounding down would swallow the change. From 108, 111 goes down to 110.
    Bar.resize(107, 106);
    EXPECT_EQ(Bar.size(), QSize(108, 106));
    Bar.resize(111, 106);
    EXPECT_EQ(Bar.size(), QSize(110, 106));
}

TEST(TJXColorBar, OneColourFillsTheShapeWithTheColourAtItsStart)
{
    TJXColorBar Bar;
    Bar.SetColors(1);
    EXPECT_EQ(Count(Render(Bar), Bar.rect(), QColor(0, 0, 0)), 104 * 104);
    // With a single strip the direction decides which end of the gradient is seen: black in the
    // default direction, blue from bottom to top.
    Bar.SetDirection(fdBorderBottomToTop);
    EXPECT_EQ(Count(Render(Bar), Bar.rect(), QColor(0, 0, 255)), 104 * 104);
    // A count of 0 is raised to 1, so there is always a strip to paint.
    Bar.SetColors(0);
    EXPECT_EQ(Bar.ColorCount(), 1);
}

TEST(TJXColorBar, IndentStaysBelowColorCount)
{
    TJXColorBar Bar;
    Bar.SetIndent(20);
    EXPECT_EQ(Bar.Indent(), 15);
    // Lowering the count pulls the indent down with it, from 15 to 7. SetBar keeps the same rule
    // when both come at once: 9 with 4 colours becomes 3.
    Bar.SetColors(8);
    EXPECT_EQ(Bar.Indent(), 7);
    Bar.SetBar(false, fdBorderTopToBottom, clRed, clLime, 4, 9);
    EXPECT_EQ(Bar.ColorCount(), 4);
    EXPECT_EQ(Bar.Indent(), 3);
}

TEST(TJXColorBar, CenterBelongsToTheBorderFillsOnly)
{
    TJXColorBar Bar;
    Bar.SetDirection(fdCornerTopLeft);
    // Ignored without an error for a corner fill. Changing from a border fill to a corner fill
    // later also drops a centring that was on.
    Bar.SetCenter(true);
    EXPECT_FALSE(Bar.Center());
    Bar.SetDirection(fdBorderTopToBottom);
    Bar.SetCenter(true);
    EXPECT_TRUE(Bar.Center());
    Bar.SetDirection(fdCornerBottomRight);
    EXPECT_FALSE(Bar.Center());
}

TEST(TJXColorBar, CentredFillShowsTheBeginColourAtBothEdgesAndTheEndInTheMiddle)
{
    TJXColorBar Bar;
    Bar.SetColors(4);
    Bar.SetCenter(true);
    const QImage Image = Render(Bar);
    EXPECT_EQ(At(Image, 0, 50), QColor(0, 0, 0));
    EXPECT_EQ(At(Image, 103, 50), QColor(0, 0, 0));
    // Pixels 45 and 58 mirror each other in a bar 104 wide, as 103 - 45 = 58, so both halves must
    // end in blue.
    EXPECT_EQ(At(Image, 45, 50), QColor(0, 0, 255));
    EXPECT_EQ(At(Image, 58, 50), QColor(0, 0, 255));
}

TEST(TJXColorBar, CornerFillEndsInTheBeginColourAtItsCorner)
{
    TJXColorBar Bar;
    Bar.SetColors(4);
    Bar.SetDirection(fdCornerTopLeft);
    const QImage Image = Render(Bar);
    EXPECT_EQ(At(Image, 1, 1), QColor(0, 0, 0));
    EXPECT_EQ(At(Image, 102, 102), QColor(0, 0, 255));
}

TEST(TJXColorBar, IndentRotatesTheBandsByWholeBands)
{
    TJXColorBar Bar;
    Bar.SetColors(4);  // bands of 26 pixels: 0, 85, 170, 255
    Bar.SetIndent(1);
    const QImage Image = Render(Bar);
    // Pixel 10 is in the first band, which now shows the second colour. Pixel 90 is in the last
    // band, 78 to 103, where the first colour comes round again.
    EXPECT_EQ(At(Image, 10, 50), QColor(0, 0, 85));
    EXPECT_EQ(At(Image, 90, 50), QColor(0, 0, 0));
}

TEST(TJXColorBar, RadiusRepaintsOnlyTheRoundedShapes)
{
    QWidget Form;
    auto* Bar = new TJXColorBar(&Form);
    Bar->SetShape(fsCircle);
    Form.show();
    QApplication::processEvents();
    // Attached once the first paint is done, so that showing the form is not counted.
    PaintCounter Counter(*Bar);
    Bar->SetRadius(10);
    QApplication::processEvents();
    EXPECT_EQ(Counter.Paints, 0);
    Bar->SetShape(fsRoundSquare);
    QApplication::processEvents();
    // The change of shape paints as well, so the count so far is the base from which the new
    // radius must add exactly one.
    const int AfterShape = Counter.Paints;
    Bar->SetRadius(20);
    QApplication::processEvents();
    EXPECT_EQ(Counter.Paints, AfterShape + 1);
}

TEST(TJXColorBar, CircleOnAWideBarKeepsTheParentOutsideTheCentredCircle)
{
    TJXColorBar Bar;
    Bar.SetBounds(0, 0, 200, 100);
    Bar.SetShape(fsCircle);
    const QImage Image = Render(Bar, Magenta);
    EXPECT_EQ(At(Image, 100, 50), QColor(0, 0, 136));  // band 8 of 16 starts at the centre
    // The circle is as wide as the bar is high, 100 pixels, and so spans about x 50 to 150. The
    // points at 49 and 151 lie just beyond its sides, and the last two near corners of the square
    // around it.
    for (QPoint Outside : {QPoint(0, 0), QPoint(49, 50), QPoint(151, 50), QPoint(55, 5), QPoint(145, 95)})
        EXPECT_EQ(At(Image, Outside.x(), Outside.y()), Magenta) << Outside.x() << "," << Outside.y();
    for (QPoint Inside : {QPoint(52, 50), QPoint(148, 50), QPoint(100, 2), QPoint(100, 97)})
        EXPECT_NE(At(Image, Inside.x(), Inside.y()), Magenta) << Inside.x() << "," << Inside.y();
}

TEST(TJXColorBar, AfterPaintedFiresAtTheEndOfEveryPaint)
{
    TJXColorBar Bar;
    int Fired = 0;
    // The sender is compared so that two paints count as 2 only if the bar names itself both
    // times.
    Bar.AfterPainted = [&](QObject* Sender) { Fired += Sender == &Bar; };
    Render(Bar);
    Render(Bar);
    EXPECT_EQ(Fired, 2);
}

TEST(TJXColorBar, ReviewPicture)
{
    QWidget Form;
    Pin(Form);
    // Room for eight bars at steps of 70, which makes 570 by 220. The six shapes in the second row
    // end at 10 + 5 * 90 + 80 = 540 and fit as well.
    Form.resize(8 * 70 + 10, 3 * 70 + 10);
    for (int D = 0; D < 8; ++D) {
        auto* Bar = new TJXColorBar(&Form);
        Bar->SetBounds(10 + D * 70, 10, 60, 60);
        Bar->SetBar(false, TJXCBFillDir(D), clYellow, clNavy, 8, 0);
    }
    for (int S = 0; S < 6; ++S) {
        auto* Bar = new TJXColorBar(&Form);
        Bar->SetBounds(10 + S * 90, 80, 80, 50);
        Bar->SetShape(TJXCBFillShape(S));
    }
    auto* Centred = new TJXColorBar(&Form);
    Centred->SetBounds(10, 140, 200, 60);
    Centred->SetBar(true, fdBorderLeftToRight, clRed, clWhite, 12, 3);
    std::printf("%s\n", qPrintable(SaveForReview(Render(Form), QStringLiteral("JXColorBar"))));
}
