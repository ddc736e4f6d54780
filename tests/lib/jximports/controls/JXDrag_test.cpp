// Drag and drop between the controls, driven by hand-built Qt drag events: the
// drag's loop is replaced by a script that plays the window system's part.
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/controls/JXGroupBox.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// One step of the script: an event of the window system at a target.
struct Step {
    enum Kind { Enter, Move, Leave, Drop } What;
    QWidget* Target;
    // Position in Target's own coordinates, handed to the event as it is; a Leave step does not
    // read it, so scripts pass {}.
    QPoint At;
};

// Sends the events of a drag to their targets; answers whether the last
// enter or move was accepted.
bool Play(const QList<Step>& Steps, const QMimeData* Data)
{
    // Holds the answer of the latest enter or move. An empty script answers false, a Leave resets
    // it, and a Drop leaves it as it was.
    bool Accepted = false;
    const Qt::DropActions Actions = Qt::MoveAction | Qt::CopyAction;
    for (const Step& S : Steps) {
        switch (S.What) {
        case Step::Enter: {
            QDragEnterEvent E(S.At, Actions, Data, Qt::LeftButton, {});
            QApplication::sendEvent(S.Target, &E);
            // An accepted enter is not yet a welcome: Qt sends moves only to a target that
            // accepted the enter, so a target can accept to keep hearing moves and still refuse
            // the data with IgnoreAction. Both must be checked here.
            Accepted = E.isAccepted() && E.dropAction() != Qt::IgnoreAction;
            break;
        }
        case Step::Move: {
            QDragMoveEvent E(S.At, Actions, Data, Qt::LeftButton, {});
            QApplication::sendEvent(S.Target, &E);
            Accepted = E.isAccepted();
            break;
        }
        case Step::Leave: {
            QDragLeaveEvent E;
            QApplication::sendEvent(S.Target, &E);
            Accepted = false;
            break;
        }
        case Step::Drop: {
            QDropEvent E(S.At, Actions, Data, Qt::LeftButton, {});
            QApplication::sendEvent(S.Target, &E);
            break;
        }
        }
    }
    return Accepted;
}

class ControlDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runner is static and outlives the fixture. A script left in it would hold a dangling
        // this and run in later tests, so the old one is kept for TearDown.
        Saved = TDragSupport::Runner;
        // Both controls are children of Form, which deletes them. Form is not shown; the events
        // reach the controls through sendEvent.
        Source = new TJXGroupBox(&Form);
        Source->setGeometry(0, 0, 100, 60);
        Target = new TJXCheckBox(&Form);
        Target->setGeometry(0, 100, 100, 17);
        // Records each reported end, so a test can check both that there was exactly one and which
        // target it named; a refused or cancelled drag reports nullptr.
        Source->Drag.OnEndDrag = [this](QObject* Sender, QObject* To, int X, int Y) {
            EXPECT_EQ(Sender, Source);
            Ends.append({To, QPoint(X, Y)});
        };
    }
    void TearDown() override { TDragSupport::Runner = Saved; }

    // The drag's loop plays Steps; records how many drags ran.
    void Script(QList<Step> Steps)
    {
        // Steps is captured by value because the runner is called later, from inside BeginDrag or
        // a mouse move, when Script's argument is gone.
        TDragSupport::Runner = [this, Steps](QDrag& Drag) {
            ++Drags;
            // Cursors describes only the latest drag, while Drags keeps counting until a test
            // resets it.
            Cursors.clear();
            for (const Step& S : Steps) {
                // Steps are played one at a time so that the cursor can be read after each;
                // Cursors therefore gets one entry per step, a Leave or Drop included.
                Play({S}, Drag.mimeData());
                Cursors << TDragSupport::CurrentCursor();
            }
            // The answer is IgnoreAction even after a successful drop. The tests still expect the
            // target in OnEndDrag, so it has to come from the drop event and not from this result.
            return Qt::IgnoreAction;
        };
    }

    // Button is the one that changed and Buttons those held afterwards: a move passes NoButton
    // with LeftButton, a release LeftButton with NoButton.
    void Mouse(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Buttons)
    {
        QMouseEvent E(Type, At, Source->mapToGlobal(At), Button, Buttons, {});
        QApplication::sendEvent(Source, &E);
    }

    QWidget Form;
    TJXGroupBox* Source;
    TJXCheckBox* Target;
    std::function<Qt::DropAction(QDrag&)> Saved;
    int Drags = 0;
    QList<Qt::CursorShape> Cursors;
    QList<QPair<QObject*, QPoint>> Ends;
};

}  // namespace

TEST_F(ControlDrag, StartsAfterTheDragDistanceOrThroughBeginDrag)
{
    const int D = QApplication::startDragDistance();
    struct Case {
        const char* Name;
        TDragMode Mode;
        int BeginThreshold;  // -2: no BeginDrag
        int Moved;
        int Expected;
    };
    // The rows bracket each limit. With a distance of 10, moving from x = 10 to 20 starts a drag
    // and moving to 19 does not; a threshold of 5 starts at 5 and not at 4. The limit itself
    // counts as reached.
    const Case Cases[] = {
        {"automatic at the distance", dmAutomatic, -2, D, 1},
        {"automatic just short of it", dmAutomatic, -2, D - 1, 0},
        {"manual without BeginDrag", dmManual, -2, D + 10, 0},
        {"manual with a threshold of 5", dmManual, 5, 5, 1},
        {"manual short of its threshold", dmManual, 5, 4, 0},
    };
    for (const Case& C : Cases) {
        Drags = 0;
        // An empty script makes the loop return at once; only the count in Drags matters here.
        Script({});
        Source->Drag.DragMode = C.Mode;
        Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
        // Called while the button is down, between press and move. With false the drag is only
        // armed and waits for the pointer to travel the threshold.
        if (C.BeginThreshold != -2)
            Source->Drag.BeginDrag(false, C.BeginThreshold);
        Mouse(QEvent::MouseMove, {10 + C.Moved, 10}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(Drags, C.Expected) << C.Name;
        Mouse(QEvent::MouseButtonRelease, {10 + C.Moved, 10}, Qt::LeftButton, Qt::NoButton);
        // Clears a drag that was armed but did not start, such as threshold 5 moved by 4, so that
        // it cannot carry over into the next row.
        Source->Drag.EndDrag(false);
    }
}

TEST_F(ControlDrag, BeginDragImmediateStartsAtOnceAfterOnStartDrag)
{
    QStringList Order;
    Source->Drag.OnStartDrag = [&](QObject* Sender, TDragObject*&) {
        EXPECT_EQ(Sender, Source);
        Order << QStringLiteral("start");
    };
    // Replaces the scripted loop to note the order. Dragging() is true inside the loop and false
    // once BeginDrag returns, so BeginDrag(true) blocks for the whole drag.
    TDragSupport::Runner = [&](QDrag&) {
        Order << QStringLiteral("run");
        EXPECT_TRUE(Source->Drag.Dragging());
        return Qt::IgnoreAction;
    };
    Source->Drag.BeginDrag(true);
    EXPECT_EQ(Order, (QStringList{QStringLiteral("start"), QStringLiteral("run")}));
    EXPECT_FALSE(Source->Drag.Dragging());
}

TEST_F(ControlDrag, ATargetWithoutOnDragOverRefuses)
{
    Script({{Step::Enter, Target, {5, 5}}, {Step::Move, Target, {6, 5}}, {Step::Drop, Target, {6, 5}}});
    Source->Drag.BeginDrag(true);
    EXPECT_EQ(Cursors, (QList<Qt::CursorShape>{Qt::ForbiddenCursor, Qt::ForbiddenCursor, Qt::ForbiddenCursor}));
    // A refused drag still reports its end, once and with no target, so the source can tidy up in
    // OnEndDrag in either case.
    ASSERT_EQ(Ends.size(), 1);
    EXPECT_EQ(Ends[0].first, nullptr);
}

TEST_F(ControlDrag, TheTargetSeesEnterMoveAndLeaveThenTheDropAndTheSourceItsEnd)
{
    QList<TDragState> States;
    QList<QPoint> Points;
    Target->Drag.OnDragOver = [&](QObject* Sender, QObject* From, int X, int Y, TDragState State, bool& Accept) {
        EXPECT_EQ(Sender, Target);
        EXPECT_EQ(From, Source);
        EXPECT_TRUE(Accept);  // starts true with a handler
        States << State;
        Points << QPoint(X, Y);
        // Splits the control at x = 50: the first visit at 60 and 70 is refused, the second at 30
        // and 31 accepted. The move to 70 is still seen after the refused enter.
        Accept = X < 50;
    };
    QPoint Dropped;
    Target->Drag.OnDragDrop = [&](QObject* Sender, QObject* From, int X, int Y) {
        EXPECT_EQ(Sender, Target);
        EXPECT_EQ(From, Source);
        Dropped = QPoint(X, Y);
    };
    Source->Drag.DragCursor = Qt::PointingHandCursor;
    Script({{Step::Enter, Target, {60, 5}},
            {Step::Move, Target, {70, 6}},
            {Step::Leave, Target, {}},
            {Step::Enter, Target, {30, 7}},
            {Step::Move, Target, {31, 8}},
            {Step::Drop, Target, {31, 8}}});
    Source->Drag.BeginDrag(true);
    // Five states for six steps: the drop arrives through OnDragDrop and does not ask OnDragOver
    // again.
    EXPECT_EQ(States, (QList<TDragState>{dsDragEnter, dsDragMove, dsDragLeave, dsDragEnter, dsDragMove}));
    EXPECT_EQ(Points.value(1), QPoint(70, 6));
    EXPECT_EQ(Cursors, (QList<Qt::CursorShape>{Qt::ForbiddenCursor, Qt::ForbiddenCursor, Qt::ForbiddenCursor,
                                                Qt::PointingHandCursor, Qt::PointingHandCursor,
                                                Qt::PointingHandCursor}));
    EXPECT_EQ(Dropped, QPoint(31, 8));
    ASSERT_EQ(Ends.size(), 1);
    EXPECT_EQ(Ends[0].first, Target);
    EXPECT_EQ(Ends[0].second, QPoint(31, 8));
}

TEST_F(ControlDrag, ACancelledDragEndsWithoutATarget)
{
    // An empty handler leaves Accept at its starting value true, so the target is willing and only
    // the absence of a drop makes the end report nullptr.
    Target->Drag.OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool&) {};
    int Drops = 0;
    Target->Drag.OnDragDrop = [&](QObject*, QObject*, int, int) { ++Drops; };
    // Esc ends the drag's loop without a drop
    Script({{Step::Enter, Target, {5, 5}}, {Step::Move, Target, {6, 5}}});
    Source->Drag.BeginDrag(true);
    EXPECT_EQ(Drops, 0);
    ASSERT_EQ(Ends.size(), 1);
    EXPECT_EQ(Ends[0].first, nullptr);
}

TEST_F(ControlDrag, DataFromAnotherProgramIsRefused)
{
    int Asked = 0;
    Target->Drag.OnDragOver = [&](QObject*, QObject*, int, int, TDragState, bool&) { ++Asked; };
    QMimeData Foreign;
    // the same format with another process's token and a key that exists here
    Foreign.setData(TDragSupport::MimeFormat(), QByteArray("00112233445566778899aabbccddeeff:1"));
    // Play is called directly, without BeginDrag, because no drag of this program is under way
    // when foreign data arrives.
    EXPECT_FALSE(Play({{Step::Enter, Target, {5, 5}}, {Step::Move, Target, {5, 6}}}, &Foreign));
    QMimeData Text;
    Text.setText(QStringLiteral("Hallo"));
    EXPECT_FALSE(Play({{Step::Enter, Target, {5, 5}}}, &Text));
    // The refusal comes before the handler is asked, so a handler may rely on From being a control
    // of this program.
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(TDragSupport::SourceOf(&Foreign), nullptr);
}

TEST_F(ControlDrag, AnErrorInATargetsHandlerIsShownAndTheDragRefused)
{
    Target->Drag.OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool&) {
        throw Exception(QStringLiteral("Ziel gesperrt"));
    };
    // The expected message has to be set before BeginDrag, since the loop, and with it the failing
    // handler, runs inside that call.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Ziel gesperrt"));
    Script({{Step::Enter, Target, {5, 5}}, {Step::Drop, Target, {5, 5}}});
    Source->Drag.BeginDrag(true);
    // One message for the enter and the drop together: after the failed enter the drop does not
    // run the throwing handler again.
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Ziel gesperrt")});
    ASSERT_EQ(Ends.size(), 1);
    EXPECT_EQ(Ends[0].first, nullptr);
}
