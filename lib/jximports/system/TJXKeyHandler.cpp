/*
 * Watches key input of the whole application through an event filter and maps keys to clicks,
 * focus changes and menu actions, besides calling its own key events. A key-down is looked at when
 * Qt asks about shortcuts, and the outcome is kept in SeenBeforeShortcuts so that the key press
 * that follows does not process it again. DoKeyDown and DoKeyUp consult the mapping lists through
 * SearchMapping, depending on DoCheckAt, and then call the handler. Destination decides whether
 * keys from other windows than the owner's count. Entries are told when their control is
 * destroyed.
 */
#include "lib/jximports/system/TJXKeyHandler.h"

#include "lib/jximports/controls/KeyCodes.h"
#include "lib/jximports/controls/TSpeedButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace {

// The shift state a key message carries: the modifier keys only, no buttons.
TShiftState KeyShiftState(Qt::KeyboardModifiers Modifiers)
{
    TShiftState Shift;
    if (Modifiers.testFlag(Qt::ShiftModifier))
        Shift |= ssShift;
    if (Modifiers.testFlag(Qt::ControlModifier))
        Shift |= ssCtrl;
    if (Modifiers.testFlag(Qt::AltModifier))
        Shift |= ssAlt;
    return Shift;
}

}  // namespace

QString TJXKHControl::RefusalText() const
{
    return QStringLiteral("KeyHandler reagiert nicht auf die gesamte Applikation");
}

QString TJXKHMenu::RefusalText() const
{
    return QStringLiteral("KeyHandler hört nicht auf Applikation");
}

void ClickControl(QWidget* Control)
{
    // click() does nothing on a disabled button and emits the usual signals on an enabled one.
    if (auto* Button = qobject_cast<QAbstractButton*>(Control)) {
        Button->click();
        return;
    }
    if (auto* Speed = dynamic_cast<TSpeedButton*>(Control)) {
        Speed->Click();
        return;
    }
    // Other controls get a left click simulated in their middle. The press lists the left button
    // as held and the release lists none, as Qt does for real input. sendEvent delivers at once,
    // so events on the stack suffice.
    const QPointF Middle = QRectF(Control->rect()).center();
    QMouseEvent Press(QEvent::MouseButtonPress, Middle, Control->mapToGlobal(Middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Control, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, Middle, Control->mapToGlobal(Middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Control, &Release);
}

TJXKeyHandler::TJXKeyHandler(QObject* Owner)
    : QObject(Owner), FControlsToClick(*this), FControlsToFocus(*this), FMenusToClick(*this)
{
    // Installed on the application object, the filter sees the events of the objects in its
    // thread, not just those of one window.
    if (qApp)
        qApp->installEventFilter(this);
}

TJXKeyHandler::~TJXKeyHandler()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TJXKeyHandler::WatchDestruction(QObject* Target)
{
    // The unique connection keeps a target used by several entries from being reported several
    // times.
    connect(Target, &QObject::destroyed, this, &TJXKeyHandler::Notification, Qt::UniqueConnection);
}

void TJXKeyHandler::Notification(QObject* Component)
{
    // All three lists are searched, since one control may appear in more than one. The object is
    // already being destroyed, so its pointer serves to find the entries and not to call the
    // control.
    for (int I = 0; I < FControlsToClick.Count(); ++I)
        FControlsToClick.GetItem(I)->ForgetControl(Component);
    for (int I = 0; I < FControlsToFocus.Count(); ++I)
        FControlsToFocus.GetItem(I)->ForgetControl(Component);
    for (int I = 0; I < FMenusToClick.Count(); ++I)
        FMenusToClick.GetItem(I)->ForgetControl(Component);
}

bool TJXKeyHandler::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::ShortcutOverride: return KeyBeforeShortcuts(Watched, static_cast<QKeyEvent&>(*Event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return KeyOfQueue(Watched, static_cast<QKeyEvent&>(*Event));
    default: return false;
    }
}

// A key bound as a shortcut in the window goes to its action and never
// reaches the window. Before Qt looks for a shortcut it asks the window
// whether it takes the key itself; that question is where the key is seen
// first, and a key handled here is taken, so no shortcut runs.
bool TJXKeyHandler::KeyBeforeShortcuts(QObject* Watched, QKeyEvent& Event)
{
    // Acts only at the window step; the same question passed on to widgets is ignored here. A
    // focus object that is no widget is left to Qt.
    auto* Window = qobject_cast<QWindow*>(Watched);
    auto* Target = Window ? qobject_cast<QWidget*>(Window->focusObject()) : nullptr;
    if (!Target)
        return false;
    const bool Handled = DoKeyDown(Target, WindowsKeyCode(Event.key(), Event.modifiers()), KeyShiftState(Event.modifiers()));
    // Remembered even when not handled, so that KeyOfQueue does not run DoKeyDown, with its
    // mappings and handler, a second time for the same key.
    SeenBeforeShortcuts = TSeenKey{Event.key(), Event.modifiers(), Handled};
    if (!Handled)
        return false;
    // Accepting is what tells Qt not to run a shortcut; returning true alone would just end the
    // delivery of this event.
    Event.accept();
    return true;
}

// Queued input reaches the top-level window first; from there Qt hands it to
// the focus widget and up its parents, each step passing this filter again.
// Only the first step counts, as the message hook saw each message once.
bool TJXKeyHandler::KeyOfQueue(QObject* Watched, QKeyEvent& Event)
{
    auto* Window = qobject_cast<QWindow*>(Watched);
    if (!Window)
        return false;
    QObject* Focus = Window->focusObject();
    auto* Target = qobject_cast<QWidget*>(Focus);
    if (!Target)
        return false;
    const std::uint16_t Key = WindowsKeyCode(Event.key(), Event.modifiers());
    const TShiftState Shift = KeyShiftState(Event.modifiers());
    if (Event.type() == QEvent::KeyRelease) {
        // A release ends the life of the remembered key, so it can't be mistaken for part of a
        // later press.
        SeenBeforeShortcuts.reset();
        return DoKeyUp(Target, Key, Shift);
    }
    // A key seen before the shortcuts is not seen twice.
    bool Handled = false;
    // Ctrl+S, for instance, runs DoKeyDown at the shortcut question; the press then finds the same
    // key and modifiers and reuses that result. With no match, DoKeyDown runs now.
    if (SeenBeforeShortcuts && SeenBeforeShortcuts->Key == Event.key() &&
        SeenBeforeShortcuts->Modifiers == Event.modifiers())
        Handled = SeenBeforeShortcuts->Handled;
    else
        Handled = DoKeyDown(Target, Key, Shift);
    // Valid for one press only, so an auto-repeated key is processed anew each time.
    SeenBeforeShortcuts.reset();
    if (Handled)
        return true;
    // The character message of a key comes only when its key-down went through.
    const QString Text = Event.text();
    if (Text.isEmpty())
        return false;
    // Passes only the first character of the text to the handler.
    return DoKeyPress(Target, Text.at(0), Shift);
}

TJXKeyHandler::TDestination TJXKeyHandler::DestinationOf(QWidget* Window) const
{
    TDestination Dest;
    Dest.Control = Window;
    Dest.Form = Window ? Window->window() : nullptr;
    const auto* OwnerWidget = qobject_cast<const QWidget*>(parent());
    // Stays false when the owner is not a widget; such a handler gets key events only with
    // dsToHoleApplication.
    Dest.SameForm = Dest.Form && OwnerWidget && OwnerWidget->window() == Dest.Form;
    return Dest;
}

bool TJXKeyHandler::KeyEvent(const TJXKHKeyEvent& Event, const TDestination& Dest, std::uint16_t Key,
                             TShiftState Shift)
{
    // A key of 0 means there is nothing left to report, so the handler is not called.
    if (!Event || Key == 0)
        return false;
    if (Destination != dsToHoleApplication && !Dest.SameForm)
        return false;
    Event(Dest.Form, Dest.Control, Key, Shift);
    // The key was not 0 on entry, so 0 here means that the handler took it.
    return Key == 0;
}

bool TJXKeyHandler::DoKeyDown(QWidget* Window, std::uint16_t Key, TShiftState Shift)
{
    const TDestination Dest = DestinationOf(Window);
    // Once a mapping has acted, the key is set to 0 and KeyEvent leaves OnKeyDown out. DoCheckAt
    // picks key-down or key-up for the search, so one keystroke does not act at both.
    if (DoCheckAt == ccKeyDown && SearchMapping(Dest, Key, Shift))
        Key = 0;
    return KeyEvent(OnKeyDown, Dest, Key, Shift);
}

bool TJXKeyHandler::DoKeyUp(QWidget* Window, std::uint16_t Key, TShiftState Shift)
{
    const TDestination Dest = DestinationOf(Window);
    // The counterpart to DoKeyDown for mappings that are to act on release.
    if (DoCheckAt == ccKeyUp && SearchMapping(Dest, Key, Shift))
        Key = 0;
    return KeyEvent(OnKeyUp, Dest, Key, Shift);
}

bool TJXKeyHandler::DoKeyPress(QWidget* Window, QChar Key, TShiftState Shift)
{
    const TDestination Dest = DestinationOf(Window);
    // Characters have no mappings; they go to OnKeyPress alone, which takes one by setting it to
    // null.
    if (!OnKeyPress || Key.isNull())
        return false;
    if (Destination != dsToHoleApplication && !Dest.SameForm)
        return false;
    OnKeyPress(Dest.Form, Dest.Control, Key, Shift);
    return Key.isNull();
}

template <typename TItem>
bool TJXKeyHandler::Matches(const TItem& Entry, const TDestination& Dest, std::uint16_t Key,
                            TShiftState Shift) const
{
    // An entry without a control can't act. The shift state must be equal, not merely contained:
    // an entry for Ctrl+S does not match Ctrl+Shift+S.
    if (!Entry.Control() || Entry.Key != Key || Entry.ShiftState != Shift)
        return false;
    // An entry meant for the whole application still needs the handler itself set that way;
    // otherwise it works only within the owner's window, like the other entries.
    if (Entry.Destination() == dsToHoleApplication)
        return Destination == dsToHoleApplication || Dest.SameForm;
    return Dest.SameForm;
}

namespace {

template <typename TItem, typename TAction>
bool FirstToAct(const TJXKHCollection<TItem>& Entries, const TAction& Act,
                const std::function<bool(const TItem&)>& Matches)
{
    // Entries are tried in list order and the first whose action returns without an exception ends
    // the search, so of duplicates for one key normally just the first acts.
    for (int I = 0; I < Entries.Count(); ++I) {
        const TItem& Entry = *Entries.GetItem(I);
        if (!Matches(Entry))
            continue;
        // A failing action must not cost the user the key; the next entry may serve.
        try {
            Act(Entry);
            return true;
        } catch (...) {
        }
    }
    // Also reached when each matching entry threw; the search then goes on in the next list.
    return false;
}

}  // namespace

bool TJXKeyHandler::SearchMapping(const TDestination& Dest, std::uint16_t Key, TShiftState Shift)
{
    const auto ControlMatches = [&](const TJXKHControl& E) { return Matches(E, Dest, Key, Shift); };
    const auto MenuMatches = [&](const TJXKHMenu& E) { return Matches(E, Dest, Key, Shift); };
    const auto Click = [](const TJXKHControl& E) { ClickControl(E.Control()); };
    const auto Focus = [](const TJXKHControl& E) { E.Control()->setFocus(Qt::ShortcutFocusReason); };
    const auto Trigger = [](const TJXKHMenu& E) { E.Control()->trigger(); };
    // The order sets the precedence: clicks, then focus, then menus. A list is searched only if
    // the ones before it did nothing, so at most one action completes per key.
    return FirstToAct<TJXKHControl>(FControlsToClick, Click, ControlMatches)
           || FirstToAct<TJXKHControl>(FControlsToFocus, Focus, ControlMatches)
           || FirstToAct<TJXKHMenu>(FMenusToClick, Trigger, MenuMatches);
}
