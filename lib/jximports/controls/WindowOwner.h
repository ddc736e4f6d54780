#pragma once
// Every dialog belongs to the window it was opened from, so that the window
// system keeps it above that window: a click on the program's window must
// not raise the window over a dialog that then waits for the user unseen.
class QApplication;
class QWidget;

// The window a dialog opened now belongs to: the modal window on top, else
// the active one; nullptr when the program has no active window.
QWidget* DialogOwner();

// Makes the application give each dialog an owner as it is shown: one shown
// without an owner, and a modal one whose owner is hidden (a window that
// cannot be seen cannot hold it), belongs to DialogOwner().
void GiveDialogsAnOwner(QApplication& App);
