// The segmented progress bar: its writers' rules and the segments at their pixels.
#include "lib/jximports/controls/JXProgressBar.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Most tests put a bar on a plain form sized to fit it, drive it through its setters and read the
// result back from a rendered picture, by exact colour at chosen pixels. The others check getters,
// the change event or the number of paints. The pixel numbers rest on the bar's starting size of
// 250 by 17 with a two-pixel edge, so the inner area runs from x 2 to 247. Segments of 8 pixels
// with 2 between them repeat every 10. A change to those starting values shifts nearly all the
// expected positions here.
const QColor Navy(0, 0, 128), White(255, 255, 255);

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // The counter filters the widget's events without owning the widget. Declare it after the
    // form, so that it goes first and unhooks itself.
    explicit PaintCounter(QWidget& W) { W.installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // The comparison yields 0 or 1, so other event types leave the count as it is.
        Paints += Event->type() == QEvent::Paint;
        // Returning false passes the event on. Returning true would swallow the paint and the
        // widget would stay undrawn.
        return false;
    }
};

// The x of every run of segment colour along row Y: its start and width.
QList<QPair<int, int>> Runs(const QImage& Image, int Y, const QColor& C)
{
    QList<QPair<int, int>> Out;
    // The inner loop leaves X on the first pixel after a run, and the outer ++X then skips it.
    // Nothing is lost, since that pixel is known not to have the colour. A run that touches the
    // right edge is closed by the width check and still recorded.
    for (int X = 0; X < Image.width(); ++X) {
        if (At(Image, X, Y) != C)
            continue;
        const int Start = X;
        while (X < Image.width() && At(Image, X, Y) == C)
            ++X;
        Out.append({Start, X - Start});
    }
    return Out;
}

}  // namespace

TEST(TJXProgressBar, StartsAsAnEmptyLoweredBarWithWhitePercentText)
{
    TJXProgressBar Bar;
    EXPECT_EQ(Bar.size(), QSize(250, 17));
    EXPECT_EQ(Bar.Min(), 0);
    EXPECT_EQ(Bar.Max(), 100);
    EXPECT_EQ(Bar.Position(), 0);
    EXPECT_EQ(Bar.SegmentColor(), clNavy);
    EXPECT_EQ(Bar.SegmentIndent(), 2);
    EXPECT_EQ(Bar.SegmentSize(), 8);
    EXPECT_EQ(Bar.BorderStyle(), bsLowered);
    EXPECT_EQ(Bar.BorderIndent(), 1);
    EXPECT_EQ(Bar.Color(), clBtnFace);
    EXPECT_FALSE(Bar.ParentColor());
    EXPECT_EQ(Bar.FontColor(), clWhite);
    EXPECT_EQ(Bar.Caption(), QStringLiteral("0%"));
}

TEST(TJXProgressBar, FortyPercentFillsTenSegmentsOfEightPixelsTenApartFromXTwo)
{
    QWidget Form;
    Pin(Form);
    auto* Bar = new TJXProgressBar(&Form);
    Form.resize(Bar->size());
    Bar->SetPosition(40);
    const QImage Image = Render(Form);
    // 40 per cent of the 25 segments is 10. They start at 2, 12, 22 and so on up to 92, each 8
    // wide, so the last one ends at x 99.
    QList<QPair<int, int>> Expected;
    for (int K = 0; K < 10; ++K)
        Expected.append({2 + 10 * K, 8});
    EXPECT_EQ(Runs(Image, 8, Navy), Expected);
    // the rest of the inner area is the bar's colour
    EXPECT_EQ(At(Image, 150, 8), Face);
}

TEST(TJXProgressBar, AFullBarHasTwentyFiveSegmentsTheLastCutAtTheInnerEdge)
{
    QWidget Form;
    Pin(Form);
    auto* Bar = new TJXProgressBar(&Form);
    Form.resize(Bar->size());
    Bar->SetPosition(100);
    const QList<QPair<int, int>> R = Runs(Render(Form), 8, Navy);
    // An assertion rather than an expectation, because R.last() on an empty list would be invalid.
    ASSERT_EQ(R.size(), 25);
    EXPECT_EQ(R.last(), qMakePair(242, 6));  // 242 .. 247, the frame starts at 248
}

TEST(TJXProgressBar, WritersKeepPositionInsideTheRange)
{
    TJXProgressBar Bar;
    int Changes = 0;
    // Counts an event only if the bar itself is the sender, so a wrong sender shows up as a
    // missing change.
    Bar.OnChange = [&](QObject* Sender) { Changes += Sender == &Bar; };
    // The value is clamped to 0, where the position already stands. No event comes from it, which
    // is why the count after the next call is 1 and not 2.
    Bar.SetPosition(-5);
    EXPECT_EQ(Bar.Position(), 0);
    Bar.SetPosition(150);
    EXPECT_EQ(Bar.Position(), 100);
    EXPECT_EQ(Changes, 1);
    Bar.SetPosition(100);  // unchanged: no event
    EXPECT_EQ(Changes, 1);

    Bar.SetMax(60);  // below Position: Position follows
    EXPECT_EQ(Bar.Position(), 60);
    Bar.SetMin(70);  // above Max: ignored
    EXPECT_EQ(Bar.Min(), 0);
    Bar.SetMin(-1);
    EXPECT_EQ(Bar.Min(), 0);
    // Position has to lie below the coming minimum for the next step to move it. From 60 it would
    // simply stay.
    Bar.SetPosition(10);
    Bar.SetMin(20);  // above Position: Position follows
    EXPECT_EQ(Bar.Position(), 20);
    Bar.SetMax(10);  // below Min: ignored
    EXPECT_EQ(Bar.Max(), 60);
}

TEST(TJXProgressBar, PercentRoundsHalvesToEvenAndIsZeroForAnEmptyRange)
{
    TJXProgressBar Bar;
    // A range of 200 makes one step half a per cent, so odd positions land exactly on a half.
    Bar.SetMax(200);
    Bar.SetPercent(50);
    EXPECT_EQ(Bar.Position(), 100);
    EXPECT_EQ(Bar.GetPercent(), 50);

    // The two halves are needed together: rounding up would give 1 for the first, and cutting off
    // would give 1 for the second.
    Bar.SetPosition(1);  // 0.5 % rounds to 0, 1.5 % to 2
    EXPECT_EQ(Bar.GetPercent(), 0);
    Bar.SetPosition(3);
    EXPECT_EQ(Bar.GetPercent(), 2);

    QWidget Form;
    Pin(Form);
    auto& Empty = *new TJXProgressBar(&Form);
    Form.resize(Empty.size());
    // Moves off zero first, so that the later 0 proves the position followed the maximum.
    Empty.SetPosition(50);
    Empty.SetMax(0);  // Max = Min: Position follows to 0
    EXPECT_EQ(Empty.Max(), 0);
    EXPECT_EQ(Empty.Position(), 0);
    // With Max equal to Min the share would be a division by zero. The percentage is 0 instead,
    // and no segment is drawn.
    EXPECT_EQ(Empty.GetPercent(), 0);
    EXPECT_EQ(Count(Render(Form), Form.rect(), Navy), 0);
}

// The share of the bar counts from Min: with Min 20 and Max 120 the
// position 60 is 40 per cent, ten of the twenty-five segments.
TEST(TJXProgressBar, ARangeNotStartingAtZeroFillsAndCountsFromMin)
{
    const struct {
        const char* Row;
        int Position;
        int Percent;
        int Segments;
    } Cases[] = {
        {"at Min", 20, 0, 0},
        {"forty per cent", 60, 40, 10},
        {"at Max", 120, 100, 25},
    };
    QWidget Form;
    Pin(Form);
    auto* Bar = new TJXProgressBar(&Form);
    Form.resize(Bar->size());
    Bar->SetMax(120);
    // Position is still 0 here, so raising the minimum also carries it to 20.
    Bar->SetMin(20);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        Bar->SetPosition(C.Position);
        EXPECT_EQ(Bar->GetPercent(), C.Percent);
        EXPECT_EQ(Runs(Render(Form), 8, Navy).size(), C.Segments);
    }
    // The way back also counts from Min: 20 plus half of the 100 steps is 70. Taking half of Max
    // would give 60.
    Bar->SetPercent(50);
    EXPECT_EQ(Bar->Position(), 70);
}

TEST(TJXProgressBar, ATallBarFillsFromTheBottomUp)
{
    QWidget Form;
    Pin(Form);
    auto* Bar = new TJXProgressBar(&Form);
    // Higher than wide, which is what turns the filling direction. The inner area now covers rows
    // 2 to 97.
    Bar->resize(20, 100);
    Form.resize(Bar->size());
    Bar->SetPosition(50);  // 10 possible segments, 5 drawn; inner bottom edge 98
    const QImage Image = Render(Form);
    // Segment K covers rows 90 - 10K to 97 - 10K. The first and last row of each are probed, then
    // the row just above, which must be gap. For K = 4 that is rows 50 to 57 with the gap at 49.
    for (int K = 0; K < 5; ++K) {
        EXPECT_EQ(At(Image, 10, 97 - 10 * K), Navy) << K;
        EXPECT_EQ(At(Image, 10, 90 - 10 * K), Navy) << K;
        EXPECT_EQ(At(Image, 10, 89 - 10 * K), Face) << K;
    }
    EXPECT_EQ(Count(Image, QRect(2, 2, 16, 48), Navy), 0);  // rows 2 .. 49 above the fifth
}

TEST(TJXProgressBar, ShowPercentDrawsTheTextOverTheBar)
{
    QWidget Form;
    Pin(Form);
    auto* Bar = new TJXProgressBar(&Form);
    Form.resize(Bar->size());
    Bar->SetShowPercent(true);
    Render(Form);
    EXPECT_EQ(Bar->Caption(), QStringLiteral("0%"));
    Bar->SetPosition(40);
    Render(Form);
    EXPECT_EQ(Bar->Caption(), QStringLiteral("40%"));

    Bar->SetShowPercent(false);
    // The count covers the whole form, so white in the frame would fail it as well as leftover
    // text.
    EXPECT_EQ(Count(Render(Form), Form.rect(), White), 0);
}

// The white text vanished on the light empty part of the bar: each part of
// the text now stands out from what lies behind it.
TEST(TJXProgressBar, ThePercentTextContrastsWithThePartOfTheBarBehindIt)
{
    struct Case {
        const char* Row;
        int Position;
        bool DarkText, WhiteText;
    };
    const Case Cases[] = {
        {"empty: dark on the light face", 0, true, false},
        {"full: white on the navy segments", 100, false, true},
        {"half: both", 50, true, true},
    };
    const QColor Navy(0, 0, 128);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        QWidget Form;
        Pin(Form);
        auto* Bar = new TJXProgressBar(&Form);
        Form.resize(Bar->size());
        Bar->SetShowPercent(true);
        // At 50 the filling ends near the middle of the bar, where the text stands, so the text
        // lies partly on segments and partly on the empty face.
        Bar->SetPosition(C.Position);
        const QImage I = Render(Form);
        // Columns 95 to 154 and rows 2 to 14: the full inner height around the bar's centre at x
        // 125.
        const QRect Text(95, 2, 60, 13);
        int Dark = 0, Light = 0;
        for (int Y = Text.top(); Y <= Text.bottom(); ++Y)
            for (int X = Text.left(); X <= Text.right(); ++X) {
                const QColor P = At(I, X, Y);
                // Only exact black and exact white count. Blended pixels at the edges of the
                // letters fall into neither sum, so the checks below ask for presence and not for
                // an amount.
                Dark += P == QColor(0, 0, 0);
                Light += P == White;
            }
        EXPECT_EQ(Dark > 0, C.DarkText);
        EXPECT_EQ(Light > 0, C.WhiteText);
        SaveForReview(I, QStringLiteral("JXProgressBar_percent_%1").arg(C.Position));
    }
}

// A loop that sets Position must see the bar without returning to the event
// loop: each writer paints at once.
TEST(TJXProgressBar, WritersPaintAtOnceWithoutTheEventLoop)
{
    QWidget Form;
    Pin(Form);
    auto* Bar = new TJXProgressBar(&Form);
    Form.resize(Bar->size());
    Form.show();
    // Lets the first paint caused by show() go by before the counter is attached, so that counting
    // starts at 0.
    QApplication::processEvents();
    PaintCounter Counter(*Bar);
    // No events are processed from here on. A paint that was merely queued would leave the count
    // unchanged and fail the checks.
    Bar->SetPosition(10);
    EXPECT_EQ(Counter.Paints, 1);
    Bar->SetPosition(5);
    EXPECT_EQ(Counter.Paints, 2);
    // A size of 0 is raised to 1. That still differs from the previous 8, so it paints.
    Bar->SetSegSize(0);
    EXPECT_EQ(Bar->SegmentSize(), 1);
    EXPECT_EQ(Counter.Paints, 3);
    Bar->SetSegSize(1);  // unchanged
    EXPECT_EQ(Counter.Paints, 3);
}

TEST(TJXProgressBar, ReviewPicture)
{
    QWidget Form;
    Pin(Form);
    Form.resize(280, 150);
    int Y = 10;
    // The bars stand at y 10, 35 and 60, which leaves 85 for the disabled one. They end at x 260,
    // just left of the tall bar at 265.
    for (int P : {0, 40, 100}) {
        auto* Bar = new TJXProgressBar(&Form);
        Bar->move(10, Y);
        Bar->SetShowPercent(true);
        Bar->SetPosition(P);
        Y += 25;
    }
    auto* Off = new TJXProgressBar(&Form);
    Off->move(10, Y);
    Off->SetPosition(40);
    Off->setEnabled(false);
    auto* Tall = new TJXProgressBar(&Form);
    Tall->setGeometry(265, 10, 12, 100);
    Tall->SetPosition(40);
    // Nothing is asserted about the picture. The test prints what SaveForReview returns and leaves
    // the judgement to a person.
    std::printf("%s\n", qPrintable(SaveForReview(Render(Form), QStringLiteral("JXProgressBar"))));
}
