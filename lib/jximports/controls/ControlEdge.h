#pragma once
// The edge of a control's event handler: nothing raised inside a key, mouse or
// focus handler may leave it, so the error goes to the user there.
#include <QEvent>
#include <QKeyEvent>

#include <exception>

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
