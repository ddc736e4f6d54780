#pragma once
// "Formular-Auswahl": the HKP and the additional forms to print or send in
// one run. "&Starten" prints the ticked forms in their order and closes.
#include "documents/FormularDruck.h"
#include "lib/jximports/controls/TForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TPlanSitzung;

class TdlgFormularAuswahl : public TForm {
public:
    explicit TdlgFormularAuswahl(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TdlgFormularAuswahl() override;

    void btnOKClick();
    void PraxisZeilenFuellen();
    // The boxes by index: chbHKP, then chbFormular01 to chbFormular06.
    std::array<QCheckBox*, FormularAnzahl> Boxen() const;
    // The ticked boxes; a hidden box never counts.
    TFormularHaken Haken() const;

    QLabel* Label1;
    QCheckBox *chbHKP, *chbFormular01, *chbFormular02, *chbFormular03, *chbFormular04, *chbFormular05,
        *chbFormular06;
    QPushButton *btnOK, *btnCancel, *btnHelp;

private:
    TPlanSitzung& Sitzung;
};

// The dialog while it exists.
extern TdlgFormularAuswahl* dlgFormularAuswahl;
