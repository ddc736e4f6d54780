#pragma once
#include "lib/jximports/controls/TForm.h"

class QPushButton;
class QSpinBox;
class T_DBEdit;
class TJXDBCheckBox;
class TPlanSitzung;

// "Parameter für den Heil- und Kostenplan": the cost-plan options of the
// booking, written into the booking row, which the caller posts on "OK".
class TfrmHKPParam : public TForm {
public:
    TfrmHKPParam(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TfrmHKPParam() override;

    TJXDBCheckBox* chbUnfall;
    TJXDBCheckBox* chbVersorgungsleiden;
    TJXDBCheckBox* edDirektauszahlung;
    TJXDBCheckBox* chbInterims;
    TJXDBCheckBox* chbIntermediat;
    TJXDBCheckBox* chbUnbrauchbar;
    QSpinBox* spAlter;
    TJXDBCheckBox* chbNEM;
    T_DBEdit* edBegruendung;
    QPushButton* btnOk;

    void FormClose(TCloseAction& Action) override;
    void chbInterimsClick();
    void spAlterChange(int Wert);

private:
    TPlanSitzung& Z;
    bool AlterSetzen = false;
};
