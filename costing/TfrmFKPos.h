#pragma once
// "Festzuschuss": the catalogue of fixed-allowance classes beside the
// allowance rows of the current voucher, each row's amount at the voucher's
// insurer share. A double click adds a class or raises its quantity, the
// quantity, tooth area and reason are edited in place, Ctrl+Del zeroes a
// row the engine made or deletes one made by hand. Every change is posted
// at once; "OK" keeps them, and any other way out asks when the rows are no
// longer as the window found them: "Nein" puts those rows back.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <memory>

class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class T_DBEdit;
class T_DBMemo;
class TDBGrid;
class TFestzuschussStand;
class TPlanSitzung;

class TfrmFKPos : public TForm {
public:
    TfrmFKPos(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TfrmFKPos() override;

    TTable tblRV, tblPRV, tblPRVSuch;
    TDataSource dsRV, dsPRV;
    TDBGrid* grdRVPos;
    T_DBMemo* DBMemo5;
    TDBGrid* grdSummen;
    QDoubleSpinBox* speMenge;
    T_DBEdit* DBEdit1;
    T_DBEdit* DBEdit2;
    QPlainTextEdit* Memo1;
    // One line under the rows, shown only where they add up to another
    // amount than the total.
    QLabel* lblRundungsdifferenz;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // The total under the rows as last shown: the subsidy the plan stores
    // for these rows, as a positive amount (test seam).
    double Festzuschusssumme() const { return Summe; }

    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void tblRVCalcFields(TDataSet& DataSet);
    void tblPRVCalcFields(TDataSet& DataSet);
    void tblPRVNewRecord(TDataSet& DataSet);
    void dsPRVDataChange(const TField* Field);
    void grdRVPosRowChanged();
    void grdRVPosDblClick();
    void grdRVPosCalcCellColors(TField* Field, bool Highlight, TColor& AFont, TColor& ABrush, bool& Bold);
    void grdSummenAfterUpdateField(TField* Field);
    void grdSummenCalcCellColors(TField* Field, bool Highlight, TColor& AFont, TColor& ABrush, bool& Bold);
    void speMengeChange();

private:
    void FormCreate();
    void Aufbauen();
    QVariant BelegReferenz() const;
    void ZeigeFestzuschussSumme();
    void MengeAnzeigen();

    TPlanSitzung& Z;
    // The voucher's rows as the window opened on them.
    std::unique_ptr<TFestzuschussStand> Anfang;
    double Summe = 0;
    bool MengeSetzen = false;
};
