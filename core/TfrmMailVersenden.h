#pragma once
// The small status window of a mail being sent: it stays on top while the
// connection is made and the mail goes out.
#include "lib/jximports/controls/TForm.h"

class QLabel;

class TfrmMailVersenden : public TForm {
public:
    explicit TfrmMailVersenden(QWidget* Owner = nullptr);
    ~TfrmMailVersenden() override;

    // Shows the text and lets it be painted before the next blocking step.
    void ShowStatus(const QString& Text);

    QLabel* lblStatus;
};

// The window while one exists; it clears this when it goes.
extern TfrmMailVersenden* frmMailVersenden;
