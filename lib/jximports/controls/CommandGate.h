#pragma once
// The one step before every command. A button's click (mouse, mnemonic, the
// dialog's Enter), a menu or toolbar action, a key the form handles (F-keys,
// Ctrl+PgUp/PgDn, Ctrl+Del), a navigator button, a tab or a spin arrow runs
// on what the user sees: before the command gets its event, the focused
// control hands in its typed text by the same step as leaving it (an open
// cell editor writes its cell). When the text is refused, the command's event
// is dropped: the focus and the text stay in the control, and the reason is
// shown once.
//
// A control takes part by naming its step with SetHandIn; a window may name
// one for a control of its own as well. A control whose focus-out already
// runs the step (LeavesOnFocusOut) is left to it when the click moves the
// focus anyway. With nothing typed the gate does nothing at all.
#include <QObject>

#include <functional>

class QWidget;

struct THandIn {
    // Whether the control holds text not yet handed in.
    std::function<bool()> Pending;
    // Hands the text in as leaving the control does; raises when it is
    // refused, after keeping the focus and the text in the control. An
    // EAbort means the control has told the user already.
    std::function<void()> Step;
    // The control's own focus-out runs Step: a click that takes the focus
    // elsewhere needs no gate.
    bool LeavesOnFocusOut = true;
};

// Names the step of Control (replacing one named before).
void SetHandIn(QWidget& Control, THandIn HandIn);

// Marks Button as a way out of its window without the window's result
// ("Abbrechen"): the window's close guard takes in what is typed and asks
// about it, so the gate does not store it on the way.
void SetWayOut(QWidget& Button);

// Runs the step of the focused control (or of the control holding it); true
// when nothing was pending or the text was taken, false when it was refused
// and the user told why.
bool HandInFocusedText();
// Whether the focused control holds typed text not yet handed in.
bool TypedTextPending();

// Installs the application's gate once, and puts it before the application's
// other filters (a form's key preview) installed since.
void InstallCommandGate();
