#pragma once
// Asks for the day's support password before a service operation that can
// damage data. The caller creates it, shows it modally and goes on only with
// mrOk; a wrong entry is announced here and closes the dialog with mrCancel.
#include "core/SupportPassword.h"
#include "lib/jximports/controls/TForm.h"

class QLineEdit;
class QPushButton;

class TdlgSupportPW : public TForm {
public:
    explicit TdlgSupportPW(QWidget* Owner = nullptr);

    // The day whose password counts; tests set another.
    TDateTime Datum = Date();
    // Counts the wrong entries; the run's own unless a test gives another.
    TSupportPasswordGate* Gate = &SupportPasswordGate();

    QLineEdit* edtPassword;
    QPushButton* btnSave;
    QPushButton* btnDont;

    void btnSaveClick();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
