#pragma once
// The patient record sheet: master data, insurance, recall participation and
// the patient's documents, anamnesis, findings and therapy notes of one
// patient of PATIENT.DB. It starts on a fresh patient; the caller reads the
// patient fields and, after result 1, the chosen document (DokuReferenz).
#include "patients/PatientDatei.h"
#include "patients/Versichertenkarte.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"
#include "lib/jximports/controls/TForm.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class TCtApi;
class T_DBEdit;
class T_DBEditButton;
class T_DBMemo;
class T_DBNavigator;
class T_DBRadioGroup;
class TDBBild;
class TDBGrid;
class TDBWertCheck;
class TDBWertCombo;

class TdlgPatientDaten : public TForm {
public:
    explicit TdlgPatientDaten(QWidget* Owner = nullptr);
    ~TdlgPatientDaten() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    QString PatSuchText;
    int DokuReferenz = -1;
    // The card terminal's driver; none when it is missing (the card button is
    // hidden then). Released when the dialog closes.
    std::unique_ptr<TCtApi> CtApiLib;
    TKartenDaten KartenDaten;

    // Tables of "Daruze".
    TTable tblPatient, tblRecall, tblSuchen, tblKassen, tblKoTr, tblZaKoTr, tblBuchungX, tblBelegeX;
    TDataSource dsPatient, dsRecall, dsKassen, dsKoTr, dsZaKoTr, dtsBuchungX;

    QTabWidget* PageControl1;
    QLabel* lblStatus;
    QLabel* lblName;
    T_DBNavigator* DBNavigator1;
    T_DBNavigator* DBNavigator2;
    QPushButton* btnDrucken;
    QPushButton* btnVKarte;
    QPushButton* BitBtn3;    // "OK"
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;

    T_DBEditButton* edNummer;
    T_DBEdit *edName, *edVorname, *edStrasse, *edPLZ, *edOrt, *edGeburtstag, *edTitel, *edNamenZusatz, *edLand;
    T_DBEdit *edVersNummer, *edVKDatum, *edChipID, *edLeseDatum, *edMail, *edMobil;
    TDBWertCombo *edGeschlecht, *cbVersTyp, *cbBildTyp, *cbStatus, *cbStatusErg, *luKasse, *luKoTr, *luKoTrPraxis,
        *luZfarben;
    TDBBild* edBild;
    // Recall.
    T_DBEdit *edLastRecall, *edIntervall, *edNextRecall, *edLaufzeit, *edPatDatum, *edKontaktMail, *edKontaktSMS;
    // Documents.
    TDBGrid* grdDokus;
    QPushButton* btnDokusBearb;
    // Anamnesis, findings, therapy.
    T_DBEdit *edZEJahre, *edPatGroesse, *edFZbreite, *edFZlaenge, *edFZstellung, *edBisshebung;
    TDBWertCheck* cbAllergiker;
    T_DBMemo *mmUnvertraeglich, *mmBemerkung1, *mmBemerkung2, *mmArbeitsunterlagen, *mmSonstiges;
    TDBWertCombo *cbHauttyp, *cbZahnform, *cbOkklusion;
    T_DBRadioGroup *rgBissLage, *rgInzisiven, *rgNasenbasis, *rgBissHebSenk;
    std::vector<T_DBEdit*> edMessungen;
    std::vector<TDBWertCheck*> cbFrontzahnstellung, cbTherapie;
    T_DBEdit *edFZgarnitur, *edSZgarnitur;

    // Handlers.
    void FormCreate();
    void edNummerExit();
    void edNummerButtonClick();
    void edBildDblClick();
    void luZfarbenExit();
    void edtLastChange();
    void dsPatientDataChange();
    void tblBuchungXCalcFields(TDataSet& DataSet);
    void dtsBuchungXDataChange();
    void btnDokusBearbClick();
    void btnDruckenClick();
    void BitBtn3Click();
    void btnVKarteClick();
    bool ReadInsuranceCard();
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);

    // Asks for the picture file; tests answer here. Empty: cancelled.
    std::function<QString(const QString& Title, const QString& Filter)> BildDateiWaehlen;
    // Whether new shades go into the host's shade table, and that table.
    std::function<bool()> ArbFarbeAuto;
    TTable* Zfarben = nullptr;

    // Opened for the patient of a booking: the booking keeps its patient, so
    // "OK", which would hand one back, is disabled; "Abbrechen" still asks
    // about corrections typed on the sheet.
    void NurPatientDerBuchung();
    // Bookings "Dokumente" leaves out: the plan on screen is listed once.
    void DokumenteOhne(const QList<int>& Buchungen);

protected:
    // Closing without "OK" asks before typed changes go.
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* PageAllgemein();
    QWidget* PageAnamnese();
    QWidget* PageBefund1();
    QWidget* PageBefund2();
    QWidget* PageTherapie();
    void OpenTables();
    void PostWhenEditing();
    void KassenAuffrischen();
    // Closing without "OK" asks before typed changes go; false: stay open.
    bool SchliessenAbfragen();
    void FokusUebernehmen();
    bool NummerFehlt();
    void VorDemWechsel();
    TPatientRecall Rules{tblPatient, tblRecall};
    QWidget* AfterNummer = nullptr;
    bool PatientDerBuchung = false;
    QList<int> DokumenteAusgelassen;
    // Whether the patient had changes when the number edit was entered.
    bool BearbeitetVorNummer = false;
};
