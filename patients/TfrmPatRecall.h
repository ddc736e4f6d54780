#pragma once
// "Patienten-Recall-System": the due recall entries, all participants and
// the recall settings with the message templates. From here the recall run
// starts for the due entries or the marked ones; participants are created
// and edited in the patient record sheet.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include "lib/jximports/controls/TForm.h"

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDBGrid;
class TRecallMarkierung;
class TfrmPatRecallDoit;

class TfrmPatRecall : public TForm {
public:
    explicit TfrmPatRecall(QWidget* Owner = nullptr);
    ~TfrmPatRecall() override;

    TTable tblRecall;    // the due entries
    TTable tblPatient;   // every participant
    TTable tblAdressen;
    TTable tblParam;
    TDataSource dsRecall, dsPatient, dsParam;

    QTabWidget* pgcRecall;
    QWidget *tshAktuell, *tshAlle, *tshEinstellungen;
    TDBGrid* grdRecall;
    TDBGrid* grdPatient;
    QComboBox* cbSortierung;
    QPushButton *btnRecallDoit, *btnRecallDelay, *btnBearbeiten, *btnPatientInsert, *btnLoeschen, *btnDrucken,
        *btnAnzSichern, *btnPatientSearch;
    QSpinBox* edIntervall;
    QSpinBox* edLaufzeit;
    QLineEdit* edMailHead;
    QPlainTextEdit* memMailText;
    QPlainTextEdit* memSMSText;
    QPushButton *btnSpeichern, *btnAbbrechen;
    std::vector<QPushButton*> Platzhalter;

    TRecallMarkierung* MarkRecall = nullptr;
    TRecallMarkierung* MarkPatient = nullptr;

    // The outside steps, replaceable by tests: the print job, the run window
    // and the patient sheet (a PatNummer, empty for a new patient; true on
    // OK with the Counter of the recall row the sheet stood on, -1 for none).
    std::function<bool(int PrinterIndex, QString ReportFile, const QString& SelectionFormula, bool Preview,
                       const QStringList* Formulas, int Copies, int DocKind, const QString& ExportFile,
                       bool Landscape)>
        Drucken;
    std::function<void(TfrmPatRecallDoit&)> DoitZeigen;
    std::function<bool(const QString& PatNummer, int& RecallCounter)> PatientBearbeiten;

    void FormShow() override;
    void FormClose();
    void btnRecallDoitClick();
    void btnRecallDelayClick();
    void btnBearbeitenClick();
    void btnPatientInsertClick();
    void btnLoeschenClick();
    void btnDruckenClick();
    void btnAnzSichernClick();
    void btnSpeichernClick();
    void btnAbbrechenClick();
    void PlatzhalterClick(const QString& Text);
    void cbSortierungChange();
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void ButtonsAktualisieren();
    // The settings are being edited.
    bool ParamInBearbeitung() const;

protected:
    using TForm::FormClose;
    void FormCloseQuery(bool& CanClose) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* SeiteEinstellungen();
    void TabellenVorbereiten();
    void SpaltenLaden();
    void ParamLesen();
    void ParamSchreiben();
    void SeiteGewechselt(int Neu);
    void Auffrischen();
    bool FaelligeSeite() const;
    TTable& AktuelleTabelle();
    TDBGrid* AktuellesGrid();
    TRecallMarkierung* AktuelleMarkierung();
    void ZuRecallZeile(int Counter);

    int LetzteSeite = 0;
    bool Lesend = false;
    bool Gezeigt = false;
};
