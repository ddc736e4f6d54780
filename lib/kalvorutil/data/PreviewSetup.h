#pragma once
// The print set-up of the preview ("Drucker einrichten"): printer name, copies
// and the range of pages, read back when the dialog closes.
#include <QDialog>

#include <cstdint>

class QLineEdit;
class QRadioButton;
class QSpinBox;

class TfrmPreviewSetup : public QDialog {
public:
    explicit TfrmPreviewSetup(QWidget* Parent = nullptr);
    int ShowModal();

    // Set before showing, read after closing.
    QString PrinterName;
    uint16_t Copies = 1, PageCount = 1, FirstPage = 1, LastPage = 1, CurrentPage = 1;

    QLineEdit* edtName;
    QSpinBox* edtKopien;
    QRadioButton* rbnAlles;
    QRadioButton* rbnAktuell;
    QRadioButton* rbnVon;
    QSpinBox* edtVon;
    QSpinBox* edtBis;

    void FormShow();
    void rbnAllesClick();
    void rbnAktuellClick();
    void rbnVonClick();
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
};

extern TfrmPreviewSetup* frmPreviewSetup;
