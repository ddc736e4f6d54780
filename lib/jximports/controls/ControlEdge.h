#pragma once
// The edge of a control's event handler: nothing raised inside a key, mouse or
// focus handler may leave it, so the error goes to the user there.
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>

#include <exception>

class QWidget;

// An error goes to the user through the message service; an abort stays silent.
void ReportControlError(const std::exception& E);
// Runs a step that may raise from inside an event handler.
template <class F>
void AtControlEdge(F&& Step)
{
    try {
        Step();
    } catch (const std::exception& E) {
        ReportControlError(E);
    }
}

// A form's key preview: a key press goes to Handler(key, modifiers) before
// the control gets it; true when the handler used the key up. A handler that
// raised has shown its error there and counts as RaisedUsesKey says.
template <class F>
bool PreviewKey(QEvent* Event, F&& Handler, bool RaisedUsesKey = true)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    const auto* Key = static_cast<QKeyEvent*>(Event);
    bool Consumed = RaisedUsesKey;
    AtControlEdge([&] { Consumed = Handler(Key->key(), Key->modifiers()); });
    return Consumed;
}

// Whether the user really left a control that checks its value on leaving.
// A control that refuses its value sets the focus back from inside its
// focus-out; Qt then sends a focus-out to the control the focus was moving
// to, which never got the focus: that control was not left and must not
// check (and report) anything. A window losing the activation (to a message
// box, to another program) keeps its focused control: no leaving either.
class TControlEntry {
public:
    void Enter() { Inside = true; }
    // True once per leaving of an entered control.
    bool Leave(const QFocusEvent& Event)
    {
        if (Event.reason() == Qt::ActiveWindowFocusReason)
            return false;
        const bool Was = Inside;
        Inside = false;
        return Was;
    }

private:
    bool Inside = false;
};

// A mouse press that took the focus from a control which then kept it (its
// value was refused on leaving and the user told so) is dropped before it
// reaches the control under the mouse: the click never happens, so an "OK"
// under the mouse does not meet the refused value again and report it twice.
// Call it after the leaving was handled; it does nothing when the control
// was left or the focus moved by other means than the mouse.
void KeepFocusAgainstPress(const QWidget& Control, const QFocusEvent& Event);

// Esc and Enter are the dialog's: its cancel, and its default button when it
// has one. A control that has the focus lets such a key go on to its window
// (ignores the event) instead of taking it.
bool KeyForTheDialog(const QWidget& Control, const QKeyEvent& Key);
