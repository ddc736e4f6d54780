// The animated label: its cycle length and text origin, the direction switch,
// loops and holds stepped tick by tick, the writers' rules, and the raised and
// lowered texts at their pixels.
#include "lib/jximports/controls/JXAnimatedLabel.h"

#include "tests/support/RenderCheck.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Drives an animated label without its timer: the tests set text, direction, hold and steps, start
// the label, call TimerTick() themselves and compare positions and notices with values worked out
// from the cycle. The form owns the window and the label and counts the label's five notices, so
// each test starts from zero counts. Expected cycles come from the measured text width plus the
// label's own width, so they hold for whatever width the font gives. Only the last test lets the
// event loop do the stepping.
struct Form {
    QWidget W;
    TJXAnimatedLabel* L;
    int Loops = 0, Steps = 0, Starts = 0, Stops = 0, Resets = 0;
    Form()
    {
        Pin(W);
        W.resize(300, 100);
        L = new TJXAnimatedLabel(&W);
        L->OnLabelLoop = [this](QObject*) { ++Loops; };
        L->OnLabelStep = [this](QObject*) { ++Steps; };
        L->OnLabelStart = [this](QObject*) { ++Starts; };
        L->OnLabelStop = [this](QObject*) { ++Stops; };
        L->OnLabelReset = [this](QObject*) { ++Resets; };
    }
    int TextWidth() const { return QFontMetrics(L->font()).horizontalAdvance(L->_Text()); }
};

}  // namespace

TEST(TJXAnimatedLabel, StartsStaticCentredAndStoppedWithItsInitialValues)
{
    Form F;
    TJXAnimatedLabel& L = *F.L;
    EXPECT_EQ(L.size(), QSize(105, 20));
    EXPECT_FALSE(L._Designing());
    EXPECT_EQ(L._Direction(), aldStatic);
    EXPECT_EQ(L._HoldOn(), alsLoop);
    EXPECT_EQ(L._PositionMax(), 0);
    EXPECT_EQ(L._PositionStart(), 0);
    EXPECT_EQ(L._TextAlignHorz(), alhCenter);
    EXPECT_EQ(L._TextAlignVert(), alvCenter);
    EXPECT_EQ(L._TextStyle(), altNormal);
    EXPECT_TRUE(L._TextVisible());
    EXPECT_EQ(L._TimeLoops(), 1);
    EXPECT_EQ(L._TimeSteps(), 1);
    EXPECT_EQ(L._TimeDelay(), 100u);
    EXPECT_EQ(L.focusPolicy(), Qt::NoFocus);
    // A static label has nothing to run, so the start is refused without a notice.
    L.StartLabel();
    EXPECT_FALSE(L._Designing());
    EXPECT_EQ(F.Starts, 0);
    // Writing the running flag does nothing outside a designer.
    L.SetLabelDir(aldRightToLeft);
    L.SetDesigning(true);
    EXPECT_FALSE(L._Designing());
}

TEST(TJXAnimatedLabel, RightToLeftCyclesFromJustOutsideTheRightEdgeToJustOutsideTheLeft)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldRightToLeft);
    const int TW = F.TextWidth();
    ASSERT_GT(TW, 20);
    // The cycle is the label's width plus the text's, the way from one outside edge to the other.
    // With a text 40 wide it is 145: position 0 puts the text at x = 105, position 145 at x = -40.
    EXPECT_EQ(F.L->_PositionMax(), TW + 105);
    F.L->SetPosStart(0);
    EXPECT_EQ(F.L->TextOrigin().x(), 105);
    // Setting the start also moves the current position, which is why the origin changes without a
    // tick.
    F.L->SetPosStart(uint16_t(TW + 105));
    EXPECT_EQ(F.L->TextOrigin().x(), -TW);
    F.L->SetLabelDir(aldLeftToRight);
    // The start stood at the end of the cycle, so mirroring gives Max - Max = 0. Left to right,
    // position 0 lies outside the left edge, so the text doesn't jump when it turns round.
    EXPECT_EQ(F.L->Position(), 0);
    EXPECT_EQ(F.L->TextOrigin().x(), -TW);
}

TEST(TJXAnimatedLabel, ReversingTheDirectionMirrorsTheStartAndCrossingAxesStartsAtTheAlignedText)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    // The cycle is text width plus label width, so a label of 145 - TextWidth() cancels the font
    // out of the sum.
    F.L->SetLabelDir(aldRightToLeft);
    // Make the cycle exactly 145, as with a text 40 pixels wide.
    F.L->SetBounds(0, 0, 145 - F.TextWidth(), 20);
    ASSERT_EQ(F.L->_PositionMax(), 145);
    F.L->SetPosStart(20);
    F.L->SetLabelDir(aldLeftToRight);
    // Mirrored within the cycle: 145 - 20 = 125.
    EXPECT_EQ(F.L->_PositionStart(), 125);
    EXPECT_EQ(F.L->Position(), 125);

    F.L->SetLabelDir(aldBottomToTop);
    // The mirrored 125 belongs to the horizontal axis and is dropped. The new start is the label's
    // height of 20 less the aligned y, the place where the upward moving text lies exactly where
    // it would rest.
    EXPECT_EQ(F.L->_PositionStart(), 20 - F.L->AlignedPoint().y());
    F.L->SetLabelDir(aldFlashing);
    EXPECT_EQ(F.L->_PositionStart(), 0);  // capped by the flashing label's cycle of 0
    EXPECT_EQ(F.L->_PositionMax(), 0);
}

TEST(TJXAnimatedLabel, FlashingThreeLoopsStopsAfterSixTicksWithTheTextVisible)
{
    Form F;
    F.L->SetText(QStringLiteral("Achtung"));
    F.L->SetLabelDir(aldFlashing);
    F.L->SetTimeLoops(3);
    F.L->StartLabel();
    EXPECT_TRUE(F.L->_Designing());
    EXPECT_EQ(F.Starts, 1);
    // Each tick flips the visibility and two ticks make one loop, so three loops take six ticks
    // and the last one leaves the text showing.
    QList<bool> Visible;
    for (int I = 0; I < 6; ++I) {
        ASSERT_TRUE(F.L->_Designing()) << "stopped before tick " << I;
        F.L->TimerTick();
        Visible << F.L->_TextVisible();
    }
    EXPECT_EQ(Visible, (QList<bool>{false, true, false, true, false, true}));
    EXPECT_FALSE(F.L->_Designing());
    EXPECT_EQ(F.Loops, 3);
    EXPECT_EQ(F.Steps, 6);
    EXPECT_EQ(F.Stops, 1);
}

TEST(TJXAnimatedLabel, FlashingWithHoldNeverStartsAgainAfterTheLastLoop)
{
    Form F;
    F.L->SetLabelDir(aldFlashing);
    F.L->SetLabelHold(alsNever);
    F.L->StartLabel();
    for (int I = 0; I < 4; ++I)
        F.L->TimerTick();
    EXPECT_TRUE(F.L->_Designing());
    // The loop count is still the initial 1, so every second tick ends the last loop and the label
    // starts over. Four ticks give 2 loops and, with the first StartLabel(), 3 start notices.
    EXPECT_EQ(F.Loops, 2);
    EXPECT_EQ(F.Starts, 3);
}

TEST(TJXAnimatedLabel, HoldsThatNeedAPlaceAreRefusedWhileFlashing)
{
    Form F;
    // This hold is accepted while the label is static; the switch to flashing then has to take it
    // back to alsLoop. The writes after it are refused directly.
    F.L->SetLabelHold(alsMaximum);
    F.L->SetLabelDir(aldFlashing);
    EXPECT_EQ(F.L->_HoldOn(), alsLoop);
    F.L->SetLabelHold(alsMaximum);
    EXPECT_EQ(F.L->_HoldOn(), alsLoop);
    F.L->SetLabelHold(alsTextAlign);
    EXPECT_EQ(F.L->_HoldOn(), alsLoop);
    F.L->SetLabelHold(alsNever);
    EXPECT_EQ(F.L->_HoldOn(), alsNever);
}

TEST(TJXAnimatedLabel, ZeroStepsAndLoopsBecomeOneAndTheStartIsCappedAtTheCycle)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldRightToLeft);
    // The initial value is 1 already, so a different value goes in first to show that it is the 0
    // that turns into 1.
    F.L->SetTimeSteps(5);
    F.L->SetTimeSteps(0);
    EXPECT_EQ(F.L->_TimeSteps(), 1);
    F.L->SetTimeLoops(4);
    F.L->SetTimeLoops(0);
    EXPECT_EQ(F.L->_TimeLoops(), 1);
    F.L->SetPosStart(60000);
    EXPECT_EQ(F.L->_PositionStart(), F.L->_PositionMax());
    // The cycle is derived from text and label, so a written maximum has no effect.
    F.L->SetPosMax(3);
    EXPECT_EQ(F.L->_PositionMax(), F.TextWidth() + 105);
    // A static label has no cycle, so its steps are capped at 0.
    F.L->SetLabelDir(aldStatic);
    F.L->SetTimeSteps(7);
    EXPECT_EQ(F.L->_TimeSteps(), 0);
}

TEST(TJXAnimatedLabel, AStyledTextWidensTheCycleByTwoAndIndentsTheAlignedTextByOne)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldTopToBottom);
    F.L->SetTextAlignHorz(alhLeft);
    F.L->SetTextAlignVert(alvTop);
    const int Plain = F.L->_PositionMax();
    // On the vertical axis the cycle is the font's height plus the label's height of 20.
    EXPECT_EQ(Plain, QFontMetrics(F.L->font()).height() + 20);
    EXPECT_EQ(F.L->AlignedPoint(), QPoint(0, 0));
    for (TJXALabelTextStyle S : {altRaised, altLowered}) {
        SCOPED_TRACE(int(S));
        F.L->SetTextStyle(S);
        EXPECT_EQ(F.L->_PositionMax(), Plain + 2);
        EXPECT_EQ(F.L->AlignedPoint(), QPoint(1, 1));
        // Back to normal before the next style, so that each one is measured as a change from the
        // plain text.
        F.L->SetTextStyle(altNormal);
    }
    F.L->SetTextAlignHorz(alhRight);
    F.L->SetTextStyle(altRaised);
    // Aligned right, the extra pixel counts from the other side: the label's 105 less the text and
    // less one.
    EXPECT_EQ(F.L->AlignedPoint().x(), 105 - F.TextWidth() - 1);
}

TEST(TJXAnimatedLabel, ARaisedTextHasItsLightAboveLeftAndShadowBelowRight)
{
    Form F;
    // With a narrow letter the copies shifted by one pixel stay visible beside the text, so the
    // first column of each colour tells the direction of the shift.
    F.L->SetText(QStringLiteral("I"));
    F.L->SetTextStyle(altRaised);
    F.L->SetColor(clWhite);
    const QImage I = Render(*F.L);
    const QRect All = I.rect();
    ASSERT_GT(Count(I, All, WindowText), 0);
    // Each colour's leftmost column: light one left of the text, shadow one right.
    auto Leftmost = [&](const QColor& C) {
        for (int X = 0; X < I.width(); ++X)
            if (Count(I, QRect(X, 0, 1, I.height()), C) > 0)
                return X;
        // The text is centred, well away from column 0, so a colour that is not painted at all
        // gives -1 and fails the comparisons.
        return -1;
    };
    EXPECT_EQ(Leftmost(HighlightText), Leftmost(WindowText) - 1);
    EXPECT_EQ(Leftmost(Shadow3D), Leftmost(WindowText) + 1);
    F.L->SetTextStyle(altLowered);
    const QImage J = Render(*F.L);
    // The first search holds the raised picture by reference, so the lowered one needs its own.
    auto LeftmostJ = [&](const QColor& C) {
        for (int X = 0; X < J.width(); ++X)
            if (Count(J, QRect(X, 0, 1, J.height()), C) > 0)
                return X;
        return -1;
    };
    EXPECT_EQ(LeftmostJ(Shadow3D), LeftmostJ(WindowText) - 1);
    EXPECT_EQ(LeftmostJ(HighlightText), LeftmostJ(WindowText) + 1);
}

TEST(TJXAnimatedLabel, MovingWithTheStartAtZeroCountsAWrapAsALoop)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldRightToLeft);
    F.L->SetTimeLoops(2);
    F.L->SetTimeSteps(10);
    F.L->SetPosStart(0);
    ASSERT_EQ(F.L->Position(), 0);
    const int Max = F.L->_PositionMax();
    F.L->StartLabel();
    int Ticks = 0;
    // The limit on the ticks keeps a label that fails to stop from hanging the test.
    while (F.L->_Designing() && Ticks < 1000) {
        F.L->TimerTick();
        ++Ticks;
    }
    // Two passes of the cycle, each ending with the wrap.
    int Pos = 0, Wraps = 0, Expected = 0;
    // A wrap takes the cycle off the position and keeps the rest, and landing exactly on the
    // maximum is not yet a wrap. With a cycle of 145 the 15th step reaches 150 and becomes 5; the
    // 29th lands on 145 and stays; the 30th reaches 155, wraps to 10 and ends the second loop.
    while (Wraps < 2) {
        Pos += 10;
        ++Expected;
        if (Pos > Max) {
            Pos -= Max;
            ++Wraps;
        }
    }
    EXPECT_EQ(F.Loops, 2);
    EXPECT_EQ(Ticks, Expected);
    EXPECT_FALSE(F.L->_Designing());
}

TEST(TJXAnimatedLabel, AStartPositionInsideTheCycleCountsTheStepThatReachesIt)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldLeftToRight);
    F.L->SetPosStart(30);
    F.L->SetTimeSteps(7);
    const int Max = F.L->_PositionMax();
    F.L->StartLabel();
    int Ticks = 0;
    while (F.L->_Designing() && Ticks < 1000) {
        F.L->TimerTick();
        ++Ticks;
    }
    // From 30 round the whole cycle back to the first position at or past 30.
    int Pos = 30, Expected = 0;
    // The end is the step that crosses 30 from below. With a cycle of 145 the 17th step reaches
    // 149 and becomes 4, then 11, 18, 25 and 32 follow: 32 is past 30 and 25 was not, so the loop
    // ends after 21 steps.
    do {
        Pos += 7;
        if (Pos > Max)
            Pos -= Max;
        ++Expected;
    } while (!(Pos >= 30 && Pos - 7 < 30));
    EXPECT_EQ(Ticks, Expected);
    EXPECT_EQ(F.L->Position(), Pos);
    EXPECT_EQ(F.Loops, 1);
}

TEST(TJXAnimatedLabel, HoldAtMaximumRestsJustOutsideTheFarEdge)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldRightToLeft);
    F.L->SetLabelHold(alsMaximum);
    F.L->SetTimeSteps(50);
    // Entering the horizontal axis started the text where it is aligned.
    const int Start = F.L->_PositionStart();
    EXPECT_EQ(Start, 105 - F.L->AlignedPoint().x());
    const int Max = F.L->_PositionMax();
    F.L->StartLabel();
    int Ticks = 0;
    while (F.L->_Designing() && Ticks < 100) {
        F.L->TimerTick();
        ++Ticks;
    }
    EXPECT_EQ(F.L->Position(), Max);
    // The hold moves the start along with the position, so the label now counts its resting place
    // as its start.
    EXPECT_EQ(F.L->_PositionStart(), Max);
    EXPECT_EQ(F.L->TextOrigin().x(), -F.TextWidth());
    // The stop at the maximum also reaches the new start: two loop notices.
    EXPECT_EQ(F.Loops, 2);
    // The label stops on the first step beyond the maximum, not on one that lands on it. From a
    // start of 73 in a cycle of 145 the steps are 123 and 173, and 72 / 50 + 1 gives the same 2.
    EXPECT_EQ(Ticks, (Max - Start) / 50 + 1);
}

TEST(TJXAnimatedLabel, HoldAtTextAlignStopsWhereThePaintFindsTheAlignedText)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldRightToLeft);
    F.L->SetLabelHold(alsTextAlign);
    F.L->SetTimeSteps(3);
    F.L->StartLabel();
    int Ticks = 0;
    while (F.L->_Designing() && Ticks < 500) {
        F.L->TimerTick();
        // The window is never shown, so nothing paints the label unless the test does. This hold
        // depends on painting, so each tick is followed by a render.
        Render(*F.L);
        ++Ticks;
    }
    EXPECT_FALSE(F.L->_Designing());
    const int AlignedX = F.L->AlignedPoint().x();
    const int X = F.L->TextOrigin().x();
    // Steps of 3 can jump over the aligned x, so the text may rest up to 2 pixels to the left of
    // it.
    EXPECT_TRUE(AlignedX >= X && X > AlignedX - 3) << X << " against " << AlignedX;
}

TEST(TJXAnimatedLabel, LayoutChangesStopTheLabelAndResetReturnsToTheStart)
{
    Form F;
    F.L->SetText(QStringLiteral("Quorbel"));
    F.L->SetLabelDir(aldRightToLeft);
    F.L->SetPosStart(10);
    F.L->StartLabel();
    F.L->TimerTick();
    F.L->SetText(QStringLiteral("Vashel"));
    EXPECT_FALSE(F.L->_Designing());
    // Changing the text stops the label where it is: start 10 plus one tick of step 1 gives 11.
    // Only ResetLabel() goes back to 10.
    EXPECT_EQ(F.L->Position(), 11);
    // Each of the changes below needs a running label, or the check that it stopped would prove
    // nothing.
    F.L->StartLabel();
    F.L->SetBounds(0, 0, 120, 20);
    EXPECT_FALSE(F.L->_Designing());
    F.L->StartLabel();
    QFont Font = F.L->font();
    Font.setPixelSize(20);
    F.L->setFont(Font);
    EXPECT_FALSE(F.L->_Designing());
    F.L->ResetLabel();
    EXPECT_EQ(F.L->Position(), 10);
    EXPECT_EQ(F.Resets, 1);
}

TEST(AnimatedLabelReview, ThreePositionsInEachStyle)
{
    QWidget W;
    Pin(W);
    W.resize(3 * 110, 3 * 24);
    int Row = 0;
    for (TJXALabelTextStyle S : {altNormal, altRaised, altLowered}) {
        for (int Col = 0; Col < 3; ++Col) {
            auto* L = new TJXAnimatedLabel(&W);
            L->SetParentColor(false);
            L->SetColor(clSilver);
            L->SetText(QStringLiteral("Quorbel"));
            L->SetTextStyle(S);
            L->SetLabelDir(aldRightToLeft);
            L->SetBounds(Col * 110, Row * 24, 105, 20);
            // This has to come last: the start is capped at the cycle, and the cycle depends on
            // the text, style, direction and bounds set above. The columns show a quarter, a half
            // and three quarters of the way.
            L->SetPosStart(uint16_t(L->_PositionMax() * (Col + 1) / 4));
        }
        ++Row;
    }
    EXPECT_TRUE(QFile::exists(SaveForReview(Render(W), QStringLiteral("animated_label_styles"))));
}

// A _TimeDelay of 0 keeps a started label still instead of stepping it at
// every turn of the event loop; a real delay later moves it.
TEST(TJXAnimatedLabel, ADelayOfZeroMeansTheLabelDoesNotStep)
{
    Form F;
    F.L->SetText(QStringLiteral("Achtung"));
    F.L->SetLabelDir(aldFlashing);
    F.L->SetDelay(0);
    F.L->StartLabel();
    QTest::qWait(30);
    EXPECT_EQ(F.Steps, 0);
    F.L->SetDelay(5);
    // One loop of flashing is two ticks and the label then stops, so waiting for more than 2 steps
    // would run into the timeout.
    EXPECT_TRUE(QTest::qWaitFor([&F] { return F.Steps >= 2; }, 1000));
}
