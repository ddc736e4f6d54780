// The scroll box's positions, automatic range and scroll events.
#include "lib/kalvorutil/controls/MsgScrollBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Checks a box that scrolls the children of its content widget, and that range, position, bar
// thumb and child offsets stay in step. SetUp gives each test a shown box of 200 by 100 with one
// tall child, and collects the OnScroll calls in Events as pairs of a direction letter and a
// position. Tests act either on the box's scroll bar settings or on the bar widget that Bar finds,
// and then look at the other side. Events keeps growing, so tests clear it before an action whose
// reports they want to see alone.
class ScrollBox : public testing::Test {
protected:
    TMsgScrollBox Box;
    QWidget* Tall = nullptr;
    QList<std::pair<QChar, int>> Events;

    void SetUp() override
    {
        Box.resize(200, 100);
        // Children belong on the content widget, not on the box itself; as their Qt parent it also
        // deletes them.
        Tall = new QWidget(Box.Content());
        Tall->setGeometry(0, 0, 50, 400);
        Box.OnScroll = [this](QChar Richtung, int NeuePos) { Events.append({Richtung, NeuePos}); };
        // Showing the box shows Tall too. Children that tests add afterwards need their own
        // show(), since Qt keeps a new child of a visible parent hidden.
        Box.show();
    }
    // Finds the box's own bar by its type and orientation, so a plain QScrollBar among the
    // children is not picked up. Returns null when there is none.
    TMsgScrollBarWidget* Bar(Qt::Orientation Kind)
    {
        for (auto* W : Box.findChildren<TMsgScrollBarWidget*>())
            if (W->orientation() == Kind)
                return W;
        return nullptr;
    }
};

}  // namespace

TEST_F(ScrollBox, ChildBeyondTheBottomMakesAVerticalRange)
{
    EXPECT_EQ(Box.VertScrollBar.Range(), 400);
    EXPECT_FALSE(Bar(Qt::Vertical)->isHidden());
    EXPECT_TRUE(Bar(Qt::Horizontal)->isHidden());
    // The last position is the range less the visible part, which is read from the content widget
    // because the frame takes some of the 100 pixels. The child's width of 50 fits, so no
    // horizontal bar is shown.
    EXPECT_EQ(Box.VertScrollBar.LargestPosition(), 400 - Box.Content()->height());
}

TEST_F(ScrollBox, PositionIsClampedAndMovesTheChildren)
{
    const int Largest = Box.VertScrollBar.LargestPosition();
    Box.VertScrollBar.SetPosition(10000);
    EXPECT_EQ(Box.VertScrollBar.Position(), Largest);
    // Scrolling moves the children against the position: at position p, a child placed at the top
    // has y = -p.
    EXPECT_EQ(Tall->y(), -Largest);
    Box.VertScrollBar.SetPosition(-5);
    EXPECT_EQ(Box.VertScrollBar.Position(), 0);
    EXPECT_EQ(Tall->y(), 0);

    // While loading, a position may lie outside the range. EndLoading applies the limit
    // afterwards.
    Box.BeginLoading();
    Box.VertScrollBar.SetPosition(10000);
    EXPECT_EQ(Box.VertScrollBar.Position(), 10000) << "stored as read while loading";
    Box.EndLoading();
    EXPECT_EQ(Box.VertScrollBar.Position(), Largest);
}

TEST_F(ScrollBox, EveryActionOfAnOwnBarIsReported)
{
    TMsgScrollBarWidget* V = Bar(Qt::Vertical);
    V->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(Events.size(), 1);
    // One line step is 8 pixels, and the event carries the new position.
    EXPECT_EQ(Events[0], std::make_pair(QChar(u'V'), 8));
    EXPECT_EQ(Box.VertScrollBar.Position(), 8);

    // Thumb tracking without Tracking: reported, position unchanged.
    V->setSliderPosition(50);
    ASSERT_EQ(Events.size(), 2);
    // The event carries the box's position of 8, not the 50 the thumb was dragged to.
    EXPECT_EQ(Events[1], std::make_pair(QChar(u'V'), 8));
    EXPECT_EQ(Box.VertScrollBar.Position(), 8);

    // The end of a mouse action on the bar is reported as end scroll.
    const QPoint Arrow(V->width() / 2, V->height() - 3);
    QMouseEvent Press(QEvent::MouseButtonPress, Arrow, V->mapToGlobal(Arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent Release(QEvent::MouseButtonRelease, Arrow, V->mapToGlobal(Arrow), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(V, &Press);
    // The press may itself scroll, so the position is read after it; the release has to report
    // this value.
    const int AfterPress = Box.VertScrollBar.Position();
    // Drops the reports of the press, so that the ones checked below come from the release alone.
    Events.clear();
    QApplication::sendEvent(V, &Release);
    ASSERT_FALSE(Events.isEmpty());
    EXPECT_EQ(Events.last(), std::make_pair(QChar(u'V'), AfterPress));

    // With Tracking on, the same kind of thumb movement also moves the contents, and the event
    // carries the new 60.
    Box.VertScrollBar.Tracking = true;
    Events.clear();
    V->setSliderPosition(60);
    EXPECT_EQ(Box.VertScrollBar.Position(), 60);
    EXPECT_EQ(Events.last(), std::make_pair(QChar(u'V'), 60));
}

TEST_F(ScrollBox, ASeparateScrollBarInsideIsNotReported)
{
    // Both actions below move this bar's value, yet it is only a child of the contents, so
    // OnScroll must stay silent.
    auto* Inner = new QScrollBar(Qt::Vertical, Box.Content());
    Inner->setRange(0, 100);
    Inner->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Inner->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(ScrollBox, AutoRangeFollowsChildrenMarginAndRightAlignedWidths)
{
    auto* Wide = new QWidget(Box.Content());
    Wide->setGeometry(300, 0, 50, 20);
    Wide->show();
    Box.HorzScrollBar.Margin = 10;
    Box.CalcAutoRange();
    // The right edge at 300 + 50, plus the margin of 10.
    EXPECT_EQ(Box.HorzScrollBar.Range(), 360);

    Wide->move(400, 0);
    // 400 + 50 + 10, reached without another call to CalcAutoRange.
    EXPECT_EQ(Box.HorzScrollBar.Range(), 460) << "moving the child grows the range";

    for (int W : {20, 30}) {
        auto* Right = new QWidget(Box.Content());
        Right->resize(W, 10);
        Right->show();
        SetAlign(Right, alRight);
    }
    Box.CalcAutoRange();
    // Right-aligned children count by width and not by where they stand: 20 + 30 are added to the
    // 460.
    EXPECT_EQ(Box.HorzScrollBar.Range(), 460 + 50);
}

TEST_F(ScrollBox, RangeSetByHandSwitchesAutoScrollOff)
{
    Box.HorzScrollBar.SetRange(1000);
    EXPECT_FALSE(Box.AutoScroll());
    EXPECT_EQ(Box.HorzScrollBar.Range(), 1000);
    Box.SetAutoScroll(true);
    // Switching automatic scrolling on again replaces the 1000 with the right edge of Tall, 50.
    EXPECT_EQ(Box.HorzScrollBar.Range(), 50);
}

TEST_F(ScrollBox, ScrollInViewBringsAChildIntoTheClientArea)
{
    auto* Far = new QWidget(Box.Content());
    Far->setGeometry(0, 300, 40, 20);
    Far->show();
    Box.ScrollInView(Far);
    // The child's bottom at 320 lies below the visible part, so the box scrolls just far enough
    // for the lower edges to meet.
    EXPECT_EQ(Far->y() + Far->height(), Box.Content()->height());

    Box.ScrollInView(Tall);  // starts above the client area: back to its top
    EXPECT_EQ(Tall->y(), 0);
}

TEST_F(ScrollBox, ResizeFiresOnResize)
{
    int Fired = 0;
    // Counts a call only when the sender is the box itself.
    Box.OnResize = [&](QObject* Sender) { Fired += Sender == &Box; };
    Box.resize(220, 120);
    EXPECT_EQ(Fired, 1);
}

// The box's colour fills it inside the frame and between the children,
// wherever the box is scrolled to.
TEST_F(ScrollBox, TheColourFillsTheBoxInsideItsFrame)
{
    Box.SetColor(QColor(0, 128, 0));
    QImage Shot = Box.grab().toImage();
    // x 120 is to the right of Tall, which is 50 wide, so the pixel shows the box's own
    // background.
    EXPECT_EQ(Shot.pixelColor(120, 50), QColor(0, 128, 0)) << "beside the child";
    EXPECT_NE(Shot.pixelColor(0, 0), QColor(0, 128, 0)) << "the frame keeps its own colours";
    Box.VertScrollBar.SetPosition(300);
    Shot = Box.grab().toImage();
    EXPECT_EQ(Shot.pixelColor(120, 50), QColor(0, 128, 0)) << "scrolled";
}

// The wheel over the box's own bar moves thumb and contents together, line
// by line, with Tracking off (the quick-entry window's setting) as with it
// on, and every line step is reported.
TEST_F(ScrollBox, TheWheelOverItsBarMovesThumbAndContentsTogether)
{
    struct Case {
        bool Tracking;
        int Notches;  // positive: towards the end
    } Cases[] = {{false, 1}, {false, 2}, {true, 1}};
    // The number of lines per notch is a desktop setting, so the expected distance is worked out
    // from it.
    const int Lines = QApplication::wheelScrollLines();
    for (const Case& C : Cases) {
        Box.VertScrollBar.SetPosition(0);
        Box.VertScrollBar.Tracking = C.Tracking;
        // Cleared after the reset to 0, so that the last event checked below stems from the wheel.
        Events.clear();
        TMsgScrollBarWidget* V = Bar(Qt::Vertical);
        const QPointF At(V->width() / 2.0, V->height() / 2.0);
        // One notch is 120 units, and a negative vertical delta turns towards the end.
        QWheelEvent Wheel(At, V->mapToGlobal(At), QPoint(), QPoint(0, -120 * C.Notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(V, &Wheel);
        // With 3 lines per notch, two notches make 2 * 3 * 8 = 48 pixels; large line settings are
        // capped at the last position.
        const int Expected = std::min(C.Notches * Lines * 8, Box.VertScrollBar.LargestPosition());
        EXPECT_EQ(Box.VertScrollBar.Position(), Expected) << C.Tracking << C.Notches;
        EXPECT_EQ(V->sliderPosition(), Expected) << "the thumb stands where the contents are";
        EXPECT_EQ(Tall->y(), -Expected);
        ASSERT_FALSE(Events.isEmpty());
        EXPECT_EQ(Events.last(), std::make_pair(QChar(u'V'), Expected));
        // And back up.
        QWheelEvent Up(At, V->mapToGlobal(At), QPoint(), QPoint(0, 120 * C.Notches), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(V, &Up);
        EXPECT_EQ(Box.VertScrollBar.Position(), 0);
        EXPECT_EQ(V->sliderPosition(), 0);
        EXPECT_EQ(Tall->y(), 0);
    }
}
