#pragma once
// The plan screen. The host window creates it once and reaches it through
// frmGzs; other parts of the program read and set the members below. Until
// the screen itself is built it holds only what the host window and the
// settings dialog use.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class TField;
class T_DBEdit;
class TStatusBar;

class TfrmGzs : public QDialog {
public:
    explicit TfrmGzs(QWidget* Owner = nullptr);
    ~TfrmGzs() override;

    // The customer of the shown voucher; the host binds it to a voucher field.
    T_DBEdit* edKunde;
    QLabel* lblKunde;
    QPushButton* btnImport;
    QPushButton* btnNeuePlanung;
    QPushButton* btnCancel;
    QPushButton* btnRGTEST;
    QPushButton* btnOk;
    QPushButton* btnHilfe;
    QPushButton* btnPlanungSuchen;
    QComboBox* cbKasse;
    QComboBox* cbPraxis;
    QFileDialog* od;

    // Panels: 0 and 4 margins, 1 status and hints, 2 "Benutzer", 3 the
    // logged-in user.
    TStatusBar* StatusBar1;

    // The booking shown (BUCHUNG.DB of "Daruze"), open while there is one.
    std::unique_ptr<TTable> tblBuchung;
    TField* tblBuchungKundenNr;
    TTable tblKassen;    // the insurers of ADRESSEN.DB
    TTable tblPraxis;    // the point values
    TTable tblKassAnt;   // the insurers' shares
    TDataSource dsKassen, dsPraxis, dsKasseAnt;

    // Hand-over from the host window.
    QString UebergabeImportDatei;
    QString UebergabeExportDatei;
    bool ModusDsWin = false;
    bool ModusDios = false;
    bool ModusPlanungImp = false;
    bool UebergabeAktiv = false;              // the hand-over mode
    bool UebergabeImportAusstehend = false;

    // Set by the settings dialog's service actions: the close asks nothing
    // and the host checks the database after it.
    bool TabellenreparaturAngefordert = false;
    bool& CloseWithoutQuestions = TabellenreparaturAngefordert;

    void PageControl1Change() {}
    void cmInfoClick() {}
};

// The plan screen while one exists, else nullptr.
extern TfrmGzs* frmGzs;
