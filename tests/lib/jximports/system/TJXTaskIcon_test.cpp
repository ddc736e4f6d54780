// The notification-area icon: its click sequence, hint, menu and the
// application window's minimise and restore. The notification area is a test
// double except where Qt's own tray icon is the point; the offscreen platform
// has no notification area, so no test here sees an icon drawn or clicked by
// a real desktop.
#include "lib/jximports/system/TJXTaskIcon.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives the notification-area icon without a desktop and checks its events, its state and what
// happens to the application window. TFakeArea takes the place of the real area and writes what
// the icon asks of it into a TAreaState, which the tests read. TIconOnWindow joins a shown window,
// the fake area and the icon, and counts the events fired. Input arrives either as mouse messages
// through Send or as Qt activation reasons through Activate. Changes of window state need
// processEvents before they are checked.
struct TAreaState {
    bool Available = true;
    bool Visible = false;
    QString ToolTip;
    QIcon Icon;
    // Records the menus asked for, in order; no menu is really opened, so a test never waits in
    // one.
    std::vector<QMenu*> PoppedUp;
};

class TFakeArea : public TJXTaskIconArea {
public:
    // Keeps a reference only, so the state must outlive the area.
    explicit TFakeArea(TAreaState& State) : State(State) {}
    bool IsAvailable() const override { return State.Available; }
    void SetIcon(const QIcon& Icon) override { State.Icon = Icon; }
    void SetToolTip(const QString& Text) override { State.ToolTip = Text; }
    void SetVisible(bool Visible) override { State.Visible = Visible; }
    bool IsVisible() const override { return State.Visible; }
    void PopUp(QMenu* Menu, QPoint) override { State.PoppedUp.push_back(Menu); }
    // Lets a test play the user's click by raising the activation that Qt's tray icon would
    // report.
    void Activate(QSystemTrayIcon::ActivationReason Reason) { OnActivated(Reason); }

private:
    TAreaState& State;
};

// A shown application window with an icon in a notification area that works.
struct TIconOnWindow {
    // Declared first so that it is destroyed last: an icon that is still active hides its area
    // when it is destroyed, and that writes here. Window also outlives Icon for the same reason of
    // order.
    TAreaState State;
    QWidget Window;
    // Not owned. The icon owns the area, so this pointer is dangling once Icon has been reset.
    TFakeArea* Area;
    std::unique_ptr<TJXTaskIcon> Icon;
    int Clicks = 0, DblClicks = 0, Popups = 0, Minimized = 0, Restored = 0;

    TIconOnWindow()
    {
        auto Owned = std::make_unique<TFakeArea>(State);
        // Must be taken before the unique_ptr is moved into the icon.
        Area = Owned.get();
        Window.resize(200, 100);
        Window.show();
        Icon = std::make_unique<TJXTaskIcon>(&Window, std::move(Owned));
        // The handlers capture this, so the object must stay where it was built and not be copied
        // or moved.
        Icon->OnClick = [this](QObject* Sender) {
            EXPECT_EQ(Sender, Icon.get());
            ++Clicks;
        };
        Icon->OnDblClick = [this](QObject*) { ++DblClicks; };
        Icon->OnPopup = [this](QObject*) { ++Popups; };
        Icon->AppOnMinimize = [this](QObject*) { ++Minimized; };
        Icon->AppOnRestore = [this](QObject*) { ++Restored; };
    }
    // Feeds mouse messages straight into the icon's WindowProc, in the order given and past the
    // area.
    void Send(std::initializer_list<unsigned> Messages)
    {
        for (unsigned Message : Messages)
            Icon->WindowProc(TJXTaskIcon::WM_TASKICON, Message);
    }
};

constexpr unsigned Down = TJXTaskIcon::WM_LBUTTONDOWN;
constexpr unsigned Up = TJXTaskIcon::WM_LBUTTONUP;
constexpr unsigned Dbl = TJXTaskIcon::WM_LBUTTONDBLCLK;
constexpr unsigned RightUp = TJXTaskIcon::WM_RBUTTONUP;

}  // namespace

TEST(TJXTaskIcon, TheMouseSequenceFiresEventsAndRestoresOnTheChosenClick)
{
    // A double click arrives as Down, Up, Dbl, Up. The first Up completes a click, Dbl fires the
    // double click, and the last Up has no Down before it and so adds no second click: 1 and 1.
    const struct {
        const char* Name;
        TJXTIClick RestoreOnClick;
        std::initializer_list<unsigned> Messages;
        int Clicks, DblClicks, Popups;
        bool Restored;
    } Rows[] = {
        {"a double click fires each event once and restores with tiDouble", tiDouble, {Down, Up, Dbl, Up}, 1, 1, 0,
         true},
        {"tiNever only fires the events", tiNever, {Down, Up, Dbl, Up}, 1, 1, 0, false},
        {"tiSingle restores on a single click", tiSingle, {Down, Up}, 1, 0, 0, true},
        {"a single click does not restore with tiDouble", tiDouble, {Down, Up}, 1, 0, 0, false},
        {"a release without a press fires nothing", tiSingle, {Up}, 0, 0, 0, false},
        {"the right release fires OnPopup", tiSingle, {RightUp}, 0, 0, 1, false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TIconOnWindow F;
        F.Icon->SetRestoreOnClick(Row.RestoreOnClick);
        // Minimising is what activates the icon and hides the window here; the asserts make sure
        // that this state is reached before the messages are sent.
        F.Window.showMinimized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(F.Icon->Active());
        ASSERT_FALSE(F.Window.isVisible());
        F.Send(Row.Messages);
        EXPECT_EQ(F.Clicks, Row.Clicks);
        EXPECT_EQ(F.DblClicks, Row.DblClicks);
        EXPECT_EQ(F.Popups, Row.Popups);
        // Visibility alone is not enough, since Qt also counts a minimised window as visible.
        EXPECT_EQ(F.Window.isVisible() && !F.Window.isMinimized(), Row.Restored);
        EXPECT_EQ(F.Icon->Active(), !Row.Restored);
        EXPECT_EQ(F.Restored, Row.Restored ? 1 : 0);
    }
}

TEST(TJXTaskIcon, QtsActivationReasonsFeedTheMouseSequence)
{
    TIconOnWindow F;
    // Keeps the window and the icon as they are, so that only the events are measured.
    F.Icon->SetRestoreOnClick(tiNever);
    QMenu Menu;
    F.Icon->SetPopupMenu(&Menu);
    F.Area->Activate(QSystemTrayIcon::Trigger);
    EXPECT_EQ(F.Clicks, 1);
    EXPECT_EQ(F.DblClicks, 0);
    // The click count stays at 1: Qt has already reported the first click as Trigger, and the
    // double click must not count it again.
    F.Area->Activate(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(F.Clicks, 1);
    EXPECT_EQ(F.DblClicks, 1);
    F.Area->Activate(QSystemTrayIcon::Context);
    EXPECT_EQ(F.Popups, 1);
    EXPECT_EQ(F.State.PoppedUp, std::vector<QMenu*>{&Menu});
}

TEST(TJXTaskIcon, ADestroyedPopupMenuIsForgotten)
{
    TIconOnWindow F;
    auto Menu = std::make_unique<QMenu>();
    F.Icon->SetPopupMenu(Menu.get());
    // The icon does not own its menu, so it has to notice the deletion. A right click afterwards
    // still fires OnPopup but asks the area for no menu.
    Menu.reset();
    EXPECT_EQ(F.Icon->PopupMenu(), nullptr);
    F.Send({RightUp});
    EXPECT_EQ(F.Popups, 1);
    EXPECT_TRUE(F.State.PoppedUp.empty());
}

TEST(TJXTaskIcon, TheHintKeepsItsFirst62Characters)
{
    TIconOnWindow F;
    // The text has 68 characters and is padded with two dots to 70. Its first 62 end within the
    // name, at "Dr. Ann".
    const QString Seventy = QStringLiteral("Quorbel: Planung und Abrechnung von Zahnersatz, Praxis Dr. Anna Berg")
                                .leftJustified(70, QLatin1Char('.'));
    ASSERT_EQ(Seventy.size(), 70);
    F.Icon->SetHint(Seventy);
    EXPECT_EQ(F.Icon->Hint(), Seventy.left(62));
    EXPECT_EQ(F.State.ToolTip, QString());   // not shown while inactive
    F.Icon->Open();
    EXPECT_EQ(F.State.ToolTip, Seventy.left(62));
    // While the icon is active, a new hint reaches the area at once, without another Open.
    F.Icon->SetHint(QStringLiteral("Quorbel"));
    EXPECT_EQ(F.State.ToolTip, QStringLiteral("Quorbel"));
    QPixmap Picture(16, 16);
    Picture.fill(Qt::red);
    F.Icon->SetIcon(QIcon(Picture));
    EXPECT_FALSE(F.State.Icon.isNull());
}

TEST(TJXTaskIcon, OpenCloseMinimizeAndRestoreReturnThePreviousState)
{
    TIconOnWindow F;
    // Open and Close return whether the icon was active before the call, so the first Open gives
    // false and the second true.
    EXPECT_FALSE(F.Icon->Open());
    EXPECT_TRUE(F.State.Visible);
    EXPECT_TRUE(F.Icon->Open());
    EXPECT_TRUE(F.Icon->Close());
    EXPECT_FALSE(F.State.Visible);
    EXPECT_FALSE(F.Icon->Close());

    EXPECT_FALSE(F.Icon->Minimize());   // AutoActive: the window goes to the icon
    QCoreApplication::processEvents();
    EXPECT_TRUE(F.Icon->Active());
    EXPECT_FALSE(F.Window.isVisible());
    EXPECT_EQ(F.Minimized, 1);
    // True because the icon was active; restoring removes it and shows the window again.
    EXPECT_TRUE(F.Icon->Restore());
    EXPECT_FALSE(F.Icon->Active());
    EXPECT_TRUE(F.Window.isVisible());
    EXPECT_FALSE(F.Window.isMinimized());
    EXPECT_EQ(F.Restored, 1);

    // Now the window is left alone, and Restore still has to take the icon away.
    F.Icon->SetAutoActive(false);
    EXPECT_FALSE(F.Icon->Minimize());   // without AutoActive only the icon opens
    EXPECT_TRUE(F.Icon->Active());
    EXPECT_FALSE(F.Window.isMinimized());
    EXPECT_TRUE(F.Icon->Restore());
    EXPECT_FALSE(F.Icon->Active());
}

// Before, the restore always showed the window normal, so a maximised
// window came back from the icon at its small size.
TEST(TJXTaskIcon, ADoubleClickRestoresAWindowAsItWasMinimised)
{
    for (bool Maximized : {true, false}) {
        SCOPED_TRACE(Maximized ? "maximised" : "normal");
        TIconOnWindow F;
        if (Maximized)
            F.Window.showMaximized();
        // Qt adds the minimised state to the maximised one instead of replacing it, so the earlier
        // state is still there to return to.
        F.Window.showMinimized();
        QCoreApplication::processEvents();
        ASSERT_FALSE(F.Window.isVisible());
        F.Area->Activate(QSystemTrayIcon::DoubleClick);
        QCoreApplication::processEvents();
        EXPECT_TRUE(F.Window.isVisible());
        EXPECT_FALSE(F.Window.isMinimized());
        EXPECT_EQ(F.Window.isMaximized(), Maximized);
        EXPECT_EQ(F.Restored, 1);
    }
}

TEST(TJXTaskIcon, DestroyingAnActiveIconRemovesIt)
{
    TIconOnWindow F;
    F.Icon->Open();
    ASSERT_TRUE(F.State.Visible);
    // State belongs to the fixture and can still be read afterwards; F.Area must not be used from
    // here on.
    F.Icon.reset();
    EXPECT_FALSE(F.State.Visible);
    F.Window.showMinimized();   // the window's filter went with the icon
    QCoreApplication::processEvents();
    EXPECT_TRUE(F.Window.isVisible());
}

TEST(TJXTaskIcon, QtsTrayIconFollowsActive)
{
    QWidget Window;
    // With no area passed, the icon creates its own on Qt's tray icon, whose visible flag can be
    // followed even where nothing is drawn.
    TJXTaskIcon Icon(&Window);
    Icon.Open();
    EXPECT_TRUE(Icon.Area().IsVisible());
    Icon.Close();
    EXPECT_FALSE(Icon.Area().IsVisible());
}

TEST(TJXTaskIcon, MinimisingWithoutANotificationAreaKeepsTheWindowShown)
{
    // The offscreen platform has no notification area, as many desktops.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QWidget Window;
    Window.resize(200, 100);
    Window.show();
    TJXTaskIcon Icon(&Window);
    int Minimized = 0;
    Icon.AppOnMinimize = [&](QObject*) { ++Minimized; };
    // The minimise event still fires and the icon still becomes active, but the window must not be
    // hidden, because the user would have no icon to bring it back with.
    Window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(Minimized, 1);
    EXPECT_TRUE(Icon.Active());
    EXPECT_TRUE(Window.isVisible());
    // Showing the window by other means than the icon also has to end the active state.
    Window.showNormal();
    EXPECT_FALSE(Icon.Active());
}
