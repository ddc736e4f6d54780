#pragma once
// The borderless progress window of long file operations. Its caller owns it
// (on the stack) for the whole copy; the window cannot be closed while the
// copy runs.
#include "lib/jximports/controls/TForm.h"

class QLabel;
class QProgressBar;

class TdlgFileCopyProgress : public TForm {
public:
    explicit TdlgFileCopyProgress(QWidget* Owner = nullptr);

    // Shows the window without modality; an empty header keeps the built-in one.
    void Start(int Maximum, const QString& Header);
    // Negative: one step on; positive: that position; 0: where it is. A
    // non-empty text replaces the progress text.
    void Progress(int Position, const QString& Text);
    // Fills the bar, empties the text, resets the cursor and hides the window.
    void Finish();

    QLabel* lblHeader;
    QLabel* lblProgress;
    QProgressBar* ProgressBar;

protected:
    // The copy goes on whatever the window shows, and its caller keeps the
    // window to the end: neither Esc nor a close may end it before Finish.
    void FormCloseQuery(bool& CanClose) override { CanClose = !Running; }

private:
    void Repaint();
    bool Running = false;
};

extern TdlgFileCopyProgress* dlgFileCopyProgress;
