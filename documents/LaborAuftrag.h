#pragma once
// "Labor-Auftrag bearbeiten": the laboratory order of the open booking with
// the voucher's appointments, the shade, the notes, the choices the report
// prints, the recall contacts and the factoring partner. The calendar and the
// four up-downs follow the current appointment and set its date and time.
#include "costing/TBelegVorgang.h"
#include "documents/AuftragsDruck.h"
#include "lib/jximports/controls/TForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class T_DBMemo;
class TDBGrid;
class TJXKalender;
class TJXUpDown;
class TPlanSitzung;
class TRadioGruppe;

class TdlgLaborAuftrag : public TForm, public TLaborAuftragDialog {
public:
    explicit TdlgLaborAuftrag(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TdlgLaborAuftrag() override;

    TAuftragWahl Wahl() const;
    TFactoringWahl Factoring() const;
    QStringList Formeln() const;

    void btnDruckenClick();
    void btnSendenClick();
    // Appointments.
    void kalTermineClick(TDateTime Datum);
    void updTermineZeitClick();
    void updTermineMonatClick();
    void grdTermineColEnter() override;
    void grdTermineAfterUpdateField();
    void grdTermineKeyDelete(const QString& Feld);
    // The date edit's Enter; a refusal is shown, not raised.
    void edtTermineKundeAusEnter();
    void TerminUebernehmen(TDateTime Wert);
    void TerminEditorSchliessen();
    void luZfarbenExit();
    void chbPatRecallClick();
    void chbFactoringClick();

    TDBGrid* grdTermine;
    QLineEdit* edtTermineKundeAus;
    QComboBox* lcbTerBesch;
    TJXKalender* kalTermine;
    TJXUpDown *updTermineMon, *updTermineJahr, *updTermineStd, *updTermineMin;
    QLabel *edtTermineKal, *edtTermineZeit;
    QComboBox* luZfarben;
    T_DBMemo* memNotizen;
    TRadioGruppe *rgpGes, *rgpMat, *rgpVer, *rgpAusdruck;
    QCheckBox* chbPatRecall;
    QLineEdit *edtHandy, *edtEMail;
    QCheckBox *chbFactoring, *chbFactKasse, *chbFactPrivat, *chbFactTeil;
    QPushButton *btnSenden, *btnDrucken, *btnAbbrechen, *btnHilfe;

protected:
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    QWidget* TermineBauen();
    QWidget* KalenderBauen();
    QWidget* AuswahlBauen();
    void Synchronisieren();
    TField* KundeAus() const;

    class TTermineEditor;
    TTermineEditor* TermineEditor = nullptr;
    TPlanSitzung& Sitzung;
    TSchemaBefehleMerker Befehle;
    bool SyncLaeuft = false;
    QString KundeAusFormatVorher;
};
