#pragma once
// "Wählen Sie eine Orvanta-Belegmail": the received, neither sent nor stacked
// mails of this station that carry a laboratory voucher container
// ("Rechnung….SVQ"), one row each, sorted by patient or by arrival.
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"
#include "lib/jximports/controls/TForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBGrid;

class TfrmVddsMail : public TForm {
public:
    explicit TfrmVddsMail(QWidget* Owner = nullptr);
    ~TfrmVddsMail() override;

    TTable tblMail;
    TTempTable tList1;
    TDataSource dsList;
    QLineEdit* edtPat;
    TDBGrid* grdList;
    QRadioButton* rbPatient;
    QRadioButton* rbDatum;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // 1 when a mail was chosen (Pfad() then gives its container), else 2.
    int ShowModal();
    QString Pfad() const { return Gewaehlt; }

    // Tests answer in place of the window (the list is filled and sorted).
    static std::function<int(TfrmVddsMail&)> TestAnswer;

    // Preparing the shown window: sort by patient, go to the preset name.
    void FormShow() override;
    void SortierungWechseln();

protected:
    void FormClose(TCloseAction& Action) override;

private:
    void FormCreate();
    void Waehlen(int Result);
    QString Gewaehlt;
};
