// The host window's task-bar button while an automatic start waits.
#include "tests/programsupport/HostFixture.h"

#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

Qt::WindowType TypeOf(Qt::WindowFlags Flags)
{
    return Qt::WindowType(int(Flags & Qt::WindowType_Mask));
}

class HostTaskbarTest : public HostTest {
protected:
    RecordingHost& StartedHost(const QStringList& Params)
    {
        PrepareDataFolder();
        RecordingHost& H = CreateHost(Params);
        QString Failed;
        H.OpenTables(Failed);
        H.Calls.clear();
        return H;
    }

    // Runs Action from the event loop once the host waits for its start.
    static void OnceWaiting(RecordingHost& H, std::function<void()> Action)
    {
        auto* Poll = new QTimer(&H);
        QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, &H, Action] {
            if (!H.AutostartWaiting)
                return;
            Poll->stop();
            Poll->deleteLater();
            Action();
        });
        Poll->start(0);
    }
};

}  // namespace

// A tool window is the window kind that gets no task-bar button; the native
// window takes the flag in the middle of the first show, without being made
// anew, and keeps its frameless look.
TEST_F(HostTaskbarTest, AWaitingAutomaticStartHasNoTaskbarButtonUntilTheStartComes)
{
    RecordingHost& H = StartedHost({QStringLiteral("/AUTOSTART")});
    H.show();
    H.Activated = true;   // the start sequence is not this test's
    ASSERT_NE(H.windowHandle(), nullptr);
    const QWindow* Native = H.windowHandle();
    EXPECT_TRUE(H.isVisible());
    EXPECT_EQ(TypeOf(H.windowFlags()), Qt::Tool);
    EXPECT_EQ(TypeOf(Native->flags()), Qt::Tool);
    EXPECT_TRUE(Native->flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(H.width(), 0);

    Qt::WindowType WhileWaiting = Qt::Widget;
    OnceWaiting(H, [&] {
        WhileWaiting = TypeOf(H.windowHandle()->flags());
        H.JXOneInstQuorbelSecondStart();
    });
    // The start picture has done its work once the plan screen comes: it
    // does not stand behind it.
    bool ShownBehindPlan = true;
    H.WhilePlanScreenShows = [&] { ShownBehindPlan = H.isVisible(); };
    H.ZeigeGZS();
    EXPECT_EQ(WhileWaiting, Qt::Tool);
    EXPECT_TRUE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));
    EXPECT_FALSE(ShownBehindPlan);
    EXPECT_EQ(H.windowHandle(), Native);
    EXPECT_EQ(TypeOf(H.windowFlags()), Qt::Window);
    EXPECT_EQ(TypeOf(Native->flags()), Qt::Window);
    EXPECT_TRUE(Native->flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(H.width(), 266);
    H.hide();
}

TEST_F(HostTaskbarTest, AnOrdinaryStartKeepsItsTaskbarButton)
{
    RecordingHost& H = StartedHost({});
    H.show();
    H.Activated = true;
    EXPECT_EQ(TypeOf(H.windowFlags()), Qt::Window);
    EXPECT_EQ(TypeOf(H.windowHandle()->flags()), Qt::Window);
    H.hide();
}
