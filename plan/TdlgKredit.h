#pragma once
// "Finanzierungs-Daten bearbeiten": the instalment terms in an editable grid,
// each with its effective annual interest rate. "OK" keeps a pending edit of
// a term above 0; cancel leaves it.
#include "lib/jximports/controls/TForm.h"

class QPushButton;
class TDBGrid;

class TdlgKredit : public TForm {
public:
    explicit TdlgKredit(QWidget* Owner = nullptr);

    // "OK": a pending edit of a term above 0 is posted; a post the table
    // refuses (its handler showed why) still ends the dialog.
    void btnOkClick();

    TDBGrid* grdKredit;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHilfe;

protected:
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
};
