#pragma once
// The voucher-split dialog ("Beleg-Splitting"): which vouchers of the
// laboratory calculation to print, one per cost-bearer group, or all on one
// voucher. It edits the print bytes 9 to 20 of the split record.
#include "costing/BelegSplit.h"
#include "lib/jximports/controls/TForm.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;

class TdlgBelegSplit : public TForm {
public:
    explicit TdlgBelegSplit(QWidget* Owner = nullptr);

    // Preselects the boxes from bytes 0 to 8 (copied into 9 to 17), beeps and
    // shows the dialog: 1 after "OK" or "&Nicht drucken", 2 after cancel.
    int Execute(TBelegSplitAuswahl& Auswahl);

    QGroupBox* GroupBox1;
    // "Kasse 1", "Kasse 2", "Privat 1" to "Privat 5", "Kulanz", "Reklamation".
    std::array<QCheckBox*, 9> chbBeleg{};
    QCheckBox* chbZusammen;
    QPushButton* OKBtn;
    QPushButton* btnNichtDrucken;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    void chbZusammenClick();
    void OKBtnClick();
    void btnNichtDruckenClick();

protected:
    void FormShow() override;

private:
    TBelegSplitAuswahl* Auswahl = nullptr;
};

// The dialog as the plan session's factory hands it to the calculation print.
class TBelegSplitFenster : public TBelegSplitDialog {
public:
    explicit TBelegSplitFenster(QWidget* Owner = nullptr);
    void SetCaption(const QString& Text) override;
    void AllesAufEinenBelegSetzen(bool An) override;
    int Execute(TBelegSplitAuswahl& Auswahl) override;
    QWidget* Widget() override { return Form.get(); }
    std::unique_ptr<TdlgBelegSplit> Form;
};
