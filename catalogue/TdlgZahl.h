#pragma once
// The quantity dialog ("Menge eingeben :"), created once at start and kept
// for the whole run in dlgZahl.
#include "lib/jximports/controls/TForm.h"

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The number of a typed quantity: "," and "." both separate the decimals, a
// thousands separator is not taken. Empty for a text that is no number.
std::optional<double> MengeLesen(const QString& Text);

class TdlgZahl : public TForm {
public:
    explicit TdlgZahl(QWidget* Owner = nullptr);

    // Shows Prompt and Quantity ("0.00", all selected); on OK the entered
    // number is stored in Quantity. Returns the modal result, 1 for OK; a
    // cancel leaves Quantity as it was.
    int AskQuantity(const QString& Prompt, double& Quantity);
    // Everything AskQuantity does before the dialog is shown.
    void Prepare(const QString& Prompt, double Quantity);
    // The entered number after OK.
    double Menge() const { return Wert; }

    QLabel* Label1;
    QLineEdit* edZahl;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    // A text that is no number keeps the dialog open with a beep.
    void FormCloseQuery(bool& CanClose) override;

private:
    double Wert = 0;
};

extern TdlgZahl* dlgZahl;
