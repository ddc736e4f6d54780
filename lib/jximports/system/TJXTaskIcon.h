#pragma once
// An icon with a tooltip in the notification area that reports clicks, double
// clicks and the right-button release, pops up a menu there, and can stand in
// for the application window while it is minimised.
//
// The clicks arrive as the Windows mouse messages of the icon's callback
// (WindowProc), whose pending flags turn a double click into one click and
// one double click; Qt's activation reasons are translated into them.
//
// With AutoActive, minimising the application window shows the icon and
// restoring it removes the icon. The window is hidden while minimised only
// when the icon really shows: a desktop without a notification area would
// otherwise leave no way back to the program.
#include "lib/jximports/controls/ControlTypes.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

enum TJXTIClick { tiDouble, tiNever, tiSingle };

// The notification area as the icon uses it. The default is Qt's tray icon;
// tests hand in their own.
class TJXTaskIconArea {
public:
    virtual ~TJXTaskIconArea() = default;
    // A notification area exists that can show the icon.
    virtual bool IsAvailable() const = 0;
    virtual void SetIcon(const QIcon& Icon) = 0;
    virtual void SetToolTip(const QString& Text) = 0;
    virtual void SetVisible(bool Visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void PopUp(QMenu* Menu, QPoint At) = 0;
    // The area reports what the user did to the icon here.
    std::function<void(QSystemTrayIcon::ActivationReason)> OnActivated;
};

std::unique_ptr<TJXTaskIconArea> SystemTrayArea();

class TJXTaskIcon : public QObject {
public:
    // The callback message and the mouse messages it carries.
    static constexpr unsigned WM_TASKICON = 0x0400 + 1;
    static constexpr unsigned WM_LBUTTONDOWN = 0x0201;
    static constexpr unsigned WM_LBUTTONUP = 0x0202;
    static constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
    static constexpr unsigned WM_RBUTTONUP = 0x0205;
    static constexpr int MaxHintLength = 62;

    // The owner's window is the application window that AutoActive watches.
    explicit TJXTaskIcon(QObject* Owner = nullptr, std::unique_ptr<TJXTaskIconArea> Area = SystemTrayArea());
    ~TJXTaskIcon() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool AutoActive() const { return FAutoActive; }
    void SetAutoActive(bool Value) { FAutoActive = Value; }
    QString Hint() const { return FHint; }
    void SetHint(const QString& Value);
    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon& Value);
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* Value);
    TJXTIClick RestoreOnClick() const { return FRestoreOnClick; }
    void SetRestoreOnClick(TJXTIClick Value) { FRestoreOnClick = Value; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnPopup;
    TNotifyEvent AppOnMinimize;
    TNotifyEvent AppOnRestore;

    // Each returns Active as it was before.
    bool Open();
    bool Close();
    bool Minimize();
    bool Restore();

    // The icon's callback: Msg WM_TASKICON with a mouse message.
    virtual void WindowProc(unsigned Msg, unsigned MouseMessage);
    // The popup menu is forgotten when it is destroyed.
    void Notification(QObject* Component);

    QWidget* ApplicationWindow() const { return FApplicationWindow; }
    void SetApplicationWindow(QWidget* Window);
    const TJXTaskIconArea& Area() const { return *FArea; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Activated(QSystemTrayIcon::ActivationReason Reason);
    void ApplicationMinimized();
    void ApplicationRestored();
    void Fire(const TNotifyEvent& Event);
    void ShowInArea();

    std::unique_ptr<TJXTaskIconArea> FArea;
    QPointer<QWidget> FApplicationWindow;
    bool FActive = false;
    bool FAutoActive = true;
    QString FHint;
    QIcon FIcon;
    QMenu* FPopupMenu = nullptr;
    TJXTIClick FRestoreOnClick = tiDouble;
    bool ClickPending = false;
    bool DblClickPending = false;
};
