#pragma once
// "Finanzierungs-Daten bearbeiten": the instalment terms in an editable grid,
// each with its effective annual interest rate. "OK" keeps a pending edit of
// a term above 0; any other pending edit, and every one on cancel, is dropped.
#include "lib/jximports/controls/TForm.h"

class QPushButton;
class TDBGrid;

class TdlgKredit : public TForm {
public:
    explicit TdlgKredit(QWidget* Owner = nullptr);

    // "OK": a pending edit of a term above 0 is posted; a term already there
    // (the table's handler showed why) still ends the dialog, any other
    // refused post is shown and the dialog stays open.
    void btnOkClick();

    TDBGrid* grdKredit;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHilfe;

protected:
    void AusstehendesVerwerfen();
    bool AusstehendesSpeichern();
    void FormCloseQuery(bool& CanClose) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void FormClose(TCloseAction& Action) override;
};
