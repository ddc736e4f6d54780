// One drag across libraries: from a framed panel onto a button bar and onto
// the chart, driven by hand-built Qt drag events in place of the drag's loop.
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "tests/lib/kalvorutil/chart/ChartFixture.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>

#include <gtest/gtest.h>

namespace {

// Enter, move and drop at one point of Target; false when the move was refused.
bool DropAt(QWidget* Target, QPoint At, const QMimeData* Data)
{
    // Offering both move and copy leaves the choice of action to the target. The move event is
    // sent whatever the answer to the enter event was, so the result rests on the move alone.
    const Qt::DropActions Actions = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent Enter(At, Actions, Data, Qt::LeftButton, {});
    QApplication::sendEvent(Target, &Enter);
    QDragMoveEvent Move(At, Actions, Data, Qt::LeftButton, {});
    QApplication::sendEvent(Target, &Move);
    // A refused move ends in a leave event and no drop, so the target's drop handler stays
    // untouched.
    if (!Move.isAccepted()) {
        QDragLeaveEvent Leave;
        QApplication::sendEvent(Target, &Leave);
        return false;
    }
    QDropEvent Drop(At, Actions, Data, Qt::LeftButton, {});
    QApplication::sendEvent(Target, &Drop);
    return true;
}

class CrossDrag : public ChartFixture {
protected:
    void SetUp() override
    {
        ChartFixture::SetUp();
        // Runner is static and outlives the test, so the old one is kept for TearDown to put back.
        Saved = TDragSupport::Runner;
        Panel = std::make_unique<TJXPanel>();
        Panel->Drag.OnEndDrag = [this](QObject* Sender, QObject* Target, int X, int Y) {
            EXPECT_EQ(Sender, Panel.get());
            Ends.append({Target, QPoint(X, Y)});
        };
    }
    void TearDown() override
    {
        // The runner set by DragPanelTo refers to locals of a finished call; it must not stay
        // behind for a later drag.
        TDragSupport::Runner = Saved;
        Panel.reset();
        ChartFixture::TearDown();
    }
    // The panel's drag, dropped at At on Target.
    bool DragPanelTo(QWidget* Target, QPoint At)
    {
        bool Taken = false;
        // Captures by reference, which holds because BeginDrag runs it before DragPanelTo returns.
        // The returned action tells the panel's drag how it ended: a refused drop gives
        // IgnoreAction, and OnEndDrag then reports a null target.
        TDragSupport::Runner = [&](QDrag& Drag) {
            Taken = DropAt(Target, At, Drag.mimeData());
            return Taken ? Qt::MoveAction : Qt::IgnoreAction;
        };
        Panel->Drag.BeginDrag(true);
        return Taken;
    }

    std::function<Qt::DropAction(QDrag&)> Saved;
    std::unique_ptr<TJXPanel> Panel;
    QList<QPair<QObject*, QPoint>> Ends;
};

}  // namespace

TEST_F(CrossDrag, APanelDroppedOnAButtonBarReachesItsDropEvent)
{
    TJXButtonBar Bar;
    Bar.ButtonOptions.SetCount(3);
    QObject* DroppedFrom = nullptr;
    Bar.Drag.OnDragOver = [&](QObject*, QObject* Source, int, int, TDragState, bool& Accept) {
        // Accepting by source shows that the bar is told the panel itself, not some inner object
        // of the drag.
        Accept = Source == Panel.get();
    };
    Bar.Drag.OnDragDrop = [&](QObject* Sender, QObject* Source, int, int) {
        EXPECT_EQ(Sender, &Bar);
        DroppedFrom = Source;
    };
    EXPECT_TRUE(DragPanelTo(&Bar, {10, 30}));
    EXPECT_EQ(DroppedFrom, Panel.get());
    ASSERT_EQ(Ends.size(), 1);
    EXPECT_EQ(Ends[0].first, &Bar);
    // The end event carries the drop point in the target's own coordinates, unchanged from the
    // {10, 30} sent.
    EXPECT_EQ(Ends[0].second, QPoint(10, 30));
}

TEST_F(CrossDrag, TheChartRefusesUnlessItsHandlerAccepts)
{
    TZahnschemaPhoto& Chart = Aktiv();
    // The events go to the inner picture control, yet the chart's handlers answer with the chart
    // as Sender. The panel's OnEndDrag still names the picture as target.
    TZPImage& Picture = Chart.PictureControl();
    int Asked = 0;
    Chart.OnDragOver = [&](QObject*, QObject* Source, int, int, TDragState, bool&) {
        EXPECT_EQ(Source, Panel.get());
        ++Asked;  // leaves Accept as it came: false
    };
    EXPECT_FALSE(DragPanelTo(&Picture, {40, 40}));
    // Enter and move may each ask the handler, so the exact number of calls is left open.
    EXPECT_GT(Asked, 0);
    ASSERT_EQ(Ends.size(), 1);
    EXPECT_EQ(Ends[0].first, nullptr);

    QObject* DroppedFrom = nullptr;
    Chart.OnDragOver = [&](QObject*, QObject*, int, int, TDragState, bool& Accept) { Accept = true; };
    Chart.OnDragDrop = [&](QObject* Sender, QObject* Source, int, int) {
        EXPECT_EQ(Sender, &Chart);
        DroppedFrom = Source;
    };
    EXPECT_TRUE(DragPanelTo(&Picture, {40, 40}));
    EXPECT_EQ(DroppedFrom, Panel.get());
    // Ends still holds the refused drag at index 0, so the accepted one is at index 1.
    ASSERT_EQ(Ends.size(), 2);
    EXPECT_EQ(Ends[1].first, &Picture);
}

TEST_F(CrossDrag, ADragStartedOnTheChartEndsInItsEndDrag)
{
    TZahnschemaPhoto& Chart = Aktiv();
    QList<QObject*> Targets;
    Chart.OnEndDrag = [&](QObject*, QObject* Target, int, int) { Targets << Target; };
    TDragSupport::Runner = [](QDrag&) { return Qt::IgnoreAction; };  // Esc
    Chart.Drag().BeginDrag(true);
    // Comparing the whole list checks two things: the handler ran exactly once, and its target was
    // null.
    EXPECT_EQ(Targets, QList<QObject*>{nullptr});
}
