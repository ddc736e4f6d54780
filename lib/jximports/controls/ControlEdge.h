#pragma once
// The edge of a control's event handler: nothing raised inside a key, mouse or
// focus handler may leave it, so the error goes to the user there.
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
