#pragma once
// "VDDS-Versand": the practice completes its billing-centre file with the
// laboratory vouchers it received before the file goes to the billing centre.
// The file is imported from anywhere, its invoices listed; a voucher mail
// (.SVQ container) is attached to an invoice, the completed file written into
// the working folder (program folder + "Vdds") and the dial-up program that
// sends it started on request.
#include "lib/kalvorutil/data/TempTbl.h"
#include "patients/TRzDatei.h"
#include "platform/engine/TDataSource.h"
#include "lib/jximports/controls/TForm.h"

class QLineEdit;
class QPushButton;
class TDBGrid;

class TfrmVddsImport : public TForm {
public:
    explicit TfrmVddsImport(QWidget* Owner = nullptr);
    ~TfrmVddsImport() override;

    static constexpr int mrCancel = 2;

    TTempTable tblImp;
    TDataSource dsImp;
    TDBGrid* grdImp;
    QLineEdit* edtKunde;
    QLineEdit* edtVersion;
    QLineEdit* edtDatum;
    QLineEdit* edtSystem;
    QPushButton* btnImport;
    QPushButton* btnLabAdd;
    QPushButton* btnLabDel;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // Attaches the voucher container at Path to the current invoice row.
    void AddLabVoucher(const QString& Path);

    void btnImportClick();
    void btnLabAddClick();
    void btnLabDelClick();
    void btnSaveClick();
    // The rows of the invoice table in table order.
    QList<TRzRechnung> Rechnungen();

    bool Geaendert() const { return Changed; }
    // Test seam: the running voucher number of the page-image names.
    int BelegNummer() const { return N; }
    QString Arbeitsordner() const { return Rz.Arbeitsordner; }
    QString Tempordner() const { return TempFolder; }
    QString DateiName() const { return FileName; }

protected:
    void FormCloseQuery(bool& CanClose) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void Importieren(const QString& Vorwahl);
    void ZeilenStatus();
    void SpeichernStatus();
    void SeitenLoeschen(const QString& LabSvq);
    void GespeichertMarkieren();

    TRzDatei Rz;
    QString TempFolder;
    QString FileName;
    bool Changed = false;
    bool Gezeigt = false;
    int N = 0;
};
