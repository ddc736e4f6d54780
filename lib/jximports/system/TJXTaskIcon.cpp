/*
 * Shows an icon in the notification area and lets it stand in for a minimised window. What the
 * user does to the icon comes in through OnActivated, is replayed as mouse messages into
 * WindowProc, and leaves as events, a popup menu or a Restore. State changes of the application
 * window come in through the event filter, which fires the minimise and restore events and, with
 * AutoActive, switches the icon on or off. Icon and hint are kept here while the icon is off and
 * reach the area when it is switched on.
 */
#include "lib/jximports/system/TJXTaskIcon.h"

#include <QCursor>
#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QMenu>
#include <QWidget>

namespace {

class TSystemTrayArea : public TJXTaskIconArea {
public:
    TSystemTrayArea()
    {
        // OnActivated is tested at each signal, because calling an empty std::function throws and
        // TJXTaskIcon clears it when it goes.
        QObject::connect(&Tray, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason Reason) {
            if (OnActivated)
                OnActivated(Reason);
        });
    }
    bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void SetIcon(const QIcon& Icon) override { Tray.setIcon(Icon); }
    void SetToolTip(const QString& Text) override { Tray.setToolTip(Text); }
    void SetVisible(bool Visible) override { Tray.setVisible(Visible); }
    bool IsVisible() const override { return Tray.isVisible(); }
    void PopUp(QMenu* Menu, QPoint At) override { Menu->popup(At); }

private:
    QSystemTrayIcon Tray;
};

}  // namespace

std::unique_ptr<TJXTaskIconArea> SystemTrayArea()
{
    return std::make_unique<TSystemTrayArea>();
}

TJXTaskIcon::TJXTaskIcon(QObject* Owner, std::unique_ptr<TJXTaskIconArea> Area)
    : QObject(Owner), FArea(std::move(Area))
{
    // Area must not be null, as it is used here unchecked. An Owner that is null or no widget
    // leaves no application window, and Minimize and Restore then act as Open and Close.
    FArea->OnActivated = [this](QSystemTrayIcon::ActivationReason Reason) { Activated(Reason); };
    if (auto* Widget = qobject_cast<QWidget*>(Owner))
        SetApplicationWindow(Widget->window());
}

TJXTaskIcon::~TJXTaskIcon()
{
    // The filter and the callback both lead back to this object, so they are cut before the icon
    // is taken away.
    SetApplicationWindow(nullptr);
    FArea->OnActivated = nullptr;
    if (FActive)
        FArea->SetVisible(false);
}

void TJXTaskIcon::SetApplicationWindow(QWidget* Window)
{
    // FApplicationWindow is a QPointer, so a window destroyed in the meantime reads as null and is
    // not touched. Without the removal the old window would go on sending its events here.
    if (FApplicationWindow)
        FApplicationWindow->removeEventFilter(this);
    FApplicationWindow = Window;
    if (Window)
        Window->installEventFilter(this);
}

void TJXTaskIcon::ShowInArea()
{
    FArea->SetIcon(FIcon);
    FArea->SetToolTip(FHint);
}

void TJXTaskIcon::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    // FActive changes before the area is called, and icon and tooltip are set before the icon
    // becomes visible.
    FActive = Value;
    if (Value)
        ShowInArea();
    FArea->SetVisible(Value);
}

void TJXTaskIcon::SetHint(const QString& Value)
{
    // The cut comes before the comparison: two texts that differ only after character 62 count as
    // the same, and the area is not updated.
    const QString Cut = Value.left(MaxHintLength);
    if (Cut == FHint)
        return;
    FHint = Cut;
    if (FActive)
        ShowInArea();
}

void TJXTaskIcon::SetIcon(const QIcon& Value)
{
    FIcon = Value;
    if (FActive)
        ShowInArea();
}

void TJXTaskIcon::SetPopupMenu(QMenu* Value)
{
    FPopupMenu = Value;
    // UniqueConnection keeps a menu that is set twice from being connected twice. The connection
    // of a replaced menu stays, which is why Notification compares the pointer before it clears
    // FPopupMenu.
    if (Value)
        connect(Value, &QObject::destroyed, this, &TJXTaskIcon::Notification, Qt::UniqueConnection);
}

void TJXTaskIcon::Notification(QObject* Component)
{
    if (FPopupMenu && static_cast<QObject*>(FPopupMenu) == Component)
        FPopupMenu = nullptr;
}

bool TJXTaskIcon::Open()
{
    const bool Was = FActive;
    SetActive(true);
    return Was;
}

bool TJXTaskIcon::Close()
{
    const bool Was = FActive;
    SetActive(false);
    return Was;
}

bool TJXTaskIcon::Minimize()
{
    if (!FAutoActive || !FApplicationWindow)
        return Open();
    // With AutoActive only the window is minimised here; the icon follows through eventFilter and
    // ApplicationMinimized. FActive is read first because that may already change it during
    // showMinimized.
    const bool Was = FActive;
    FApplicationWindow->showMinimized();
    return Was;
}

bool TJXTaskIcon::Restore()
{
    // Without a window to bring back, or without AutoActive, restoring just removes the icon.
    // Otherwise ApplicationRestored removes it once the window's state changes.
    if (!FAutoActive || !FApplicationWindow)
        return Close();
    const bool Was = FActive;
    // Shown minimised first, so the restore below is a state change like the user's own.
    if (FApplicationWindow->isHidden())
        FApplicationWindow->showMinimized();
    // Back as it was before the minimise: a maximised window stays maximised.
    FApplicationWindow->setWindowState(FApplicationWindow->windowState() & ~Qt::WindowMinimized);
    FApplicationWindow->show();
    FApplicationWindow->activateWindow();
    return Was;
}

void TJXTaskIcon::Fire(const TNotifyEvent& Event)
{
    if (Event)
        Event(this);
}

void TJXTaskIcon::WindowProc(unsigned Msg, unsigned MouseMessage)
{
    if (Msg != WM_TASKICON)
        return;
    switch (MouseMessage) {
    case WM_LBUTTONDOWN:
        ClickPending = true;
        break;
    case WM_LBUTTONDBLCLK:
        DblClickPending = true;
        break;
    case WM_LBUTTONUP:
        if (ClickPending) {
            // The flag is cleared before the event, so a release that arrives while the handler
            // runs does not fire it again. A release without a press before it does nothing.
            ClickPending = false;
            Fire(OnClick);
            if (FRestoreOnClick == tiSingle)
                Restore();
        }
        if (DblClickPending) {
            DblClickPending = false;
            Fire(OnDblClick);
            if (FRestoreOnClick == tiDouble)
                Restore();
        }
        break;
    case WM_RBUTTONUP:
        // OnPopup runs before FPopupMenu is read, so its handler can still fill or exchange the
        // menu.
        Fire(OnPopup);
        if (FPopupMenu)
            FArea->PopUp(FPopupMenu, QCursor::pos());
        break;
    default:
        break;
    }
}

void TJXTaskIcon::Activated(QSystemTrayIcon::ActivationReason Reason)
{
    switch (Reason) {
    case QSystemTrayIcon::Trigger:
        WindowProc(WM_TASKICON, WM_LBUTTONDOWN);
        WindowProc(WM_TASKICON, WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::DoubleClick:
        // This sends no WM_LBUTTONDOWN, so the release fires OnDblClick but not another OnClick.
        WindowProc(WM_TASKICON, WM_LBUTTONDBLCLK);
        WindowProc(WM_TASKICON, WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::Context:
        WindowProc(WM_TASKICON, WM_RBUTTONUP);
        break;
    default:
        break;
    }
}

bool TJXTaskIcon::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FApplicationWindow || Event->type() != QEvent::WindowStateChange)
        return false;
    // Only a change of the minimised flag counts: going from maximised to normal fires neither
    // event.
    const bool WasMinimized = static_cast<QWindowStateChangeEvent*>(Event)->oldState().testFlag(Qt::WindowMinimized);
    const bool IsMinimized = FApplicationWindow->isMinimized();
    if (IsMinimized && !WasMinimized)
        ApplicationMinimized();
    else if (WasMinimized && !IsMinimized)
        ApplicationRestored();
    // The event is only observed; false lets the window handle it as usual.
    return false;
}

void TJXTaskIcon::ApplicationMinimized()
{
    // The event fires with or without AutoActive, and FAutoActive is read afterwards, so the
    // handler can still switch it.
    Fire(AppOnMinimize);
    if (!FAutoActive)
        return;
    SetActive(true);
    // Hidden once the minimise is through: showMinimized shows the window
    // again right after the state change this runs in.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The state is tested again when the queued call runs, since the window may have been
            // restored or the icon closed by then. With this as context, the call is dropped if
            // the icon object is destroyed first.
            if (FApplicationWindow && FApplicationWindow->isMinimized() && FActive && FArea->IsAvailable()
                && FArea->IsVisible())
                FApplicationWindow->hide();
        },
        Qt::QueuedConnection);
}

void TJXTaskIcon::ApplicationRestored()
{
    Fire(AppOnRestore);
    if (FAutoActive)
        SetActive(false);
}
