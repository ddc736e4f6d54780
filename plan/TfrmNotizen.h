#pragma once
// "Notizen": the notes of the host's current voucher in a memo. "OK" writes
// the text into the voucher record and closes with 1. "Abbruch", Esc and the
// close box ask about typed notes alike: "Ja" keeps them as "OK" does, "Nein"
// puts the notes back as they were when the window opened and closes with 2,
// "Abbrechen" stays. Any typing marks the plan as changed.
#include "lib/jximports/controls/TForm.h"

#include <QVariant>

class QPushButton;
class T_DBMemo;
class TDataSource;

class TfrmNotizen : public TForm {
public:
    explicit TfrmNotizen(TDataSource* Beleg, QWidget* Owner = nullptr);
    ~TfrmNotizen() override;

    T_DBMemo* Memo1;
    QPushButton* btnOK;
    QPushButton* btnAbbruch;

    void btnOKClick();
    void btnAbbruchClick();

protected:
    void FormCloseQuery(bool& CanClose) override;

private:
    void Zuruecksetzen();
    TDataSource* Quelle;
    QVariant Vorher;           // the notes when the window opened
    bool WarInBearbeitung;     // the voucher was in edit or insert then
    bool Getippt = false;
};

// The window while it is open, else nullptr.
extern TfrmNotizen* frmNotizen;
