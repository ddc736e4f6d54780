#pragma once
// "Parameter": the settings dialog. Its data-aware controls edit the host
// window's two parameter records and the shared tables of banks, tooth
// shades, appointment texts, insurers, point values and insurer shares; the
// process-wide setting variables are copied into their controls when it
// shows and back in the save steps (core/ParameterRegeln.h), which run when
// it closes with "&Speichern", F4 or a service action (modal result 5).
//
// The data path, the video path, the CD drive and the card reader are held
// by the dialog until it saves, so "&Abbrechen" leaves the running program
// and the settings file on the folders they had.
//
// The pages "Drucker", "E-Mail" and "Benutzer" are filled through
// DruckerSeite, EMailSeite and BenutzerSeite, which the frame calls at each
// step of the dialog (core/TfrmParameter_seiten.cpp).
#include "core/ParameterRegeln.h"
#include "core/ParameterSeitenRegeln.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QMap>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TBlobField;
class TBenutzerPflege;
class TSpeedButton;
class T_DBComboBox;
class T_DBEdit;
class T_DBRadioGroup;
class TDBGrid;
class TDBWertListe;
class TDialogFabrik;
class TJXDBCheckBox;
class TJXPathEdit;
class TOpenDialog;
class TSysInfoSource;

// The result of the service actions: the plan screen ends itself after it.
inline constexpr int mrParameterDienst = 5;

// The moments at which the frame calls the pages "Drucker", "E-Mail" and "Benutzer".
enum class TSeitenSchritt {
    Erstellen,   // creation: build the page's controls
    Laden,       // show: copy the setting variables into the controls
    Speichern,   // the page's save step
    Betreten,    // the page was chosen
    Verlassen,   // another page was chosen
    Schliessen,  // the dialog closes, saving or not
};

// The windows the parameter pages open by name (practitioners, credit terms),
// for a factory of the plan screen or of the pages themselves.
void ParameterDialogeRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner);

class TfrmParameter : public TForm {
public:
    explicit TfrmParameter(QWidget* Owner = nullptr);
    ~TfrmParameter() override;

    // Hides every page but Seite and shows it.
    void NurSeiteZeigen(QWidget* Seite);

    // ---- Frame.
    QTabWidget* pgcParameter;
    QWidget *tshStammdaten, *tshParameter, *tshTexte, *tshBanken, *tshDrucker, *tshEMail, *tshBenutzer;
    QPushButton *btnSpeichern, *btnAbbrechen, *btnHilfe;

    // ---- "Stammdaten".
    T_DBEdit* edAnschriftText;
    T_DBEdit* edLabor[5];
    T_DBEdit* edAbsenderZeile;
    QLineEdit* edDatenPfad;
    QToolButton* btnDatenPfad;
    QLineEdit* edVideoPfad;
    QToolButton* btnVideoPfad;
    QComboBox* cbCDLaufwerk;
    TDBWertListe* cbStartseite;
    TJXPathEdit* edDsWinPfad;
    QLabel* lblAbrechNr;
    T_DBEdit* edAbrechNr;
    QComboBox* cbKartenleser;
    QCheckBox* chkTwain16Bit;
    TJXDBCheckBox* chkGemeinschaftspraxis;
    TJXDBCheckBox* chkPatEinblenden;
    TJXDBCheckBox* chkPatEinlesen;
    QPushButton* btnBehandler;
    QPushButton* btnPatinfoTexte;
    QPushButton* btnTabellenreparatur;
    QPushButton* btnWerksvorgaben;

    // ---- "Parameter".
    T_DBEdit* edWaehrung;
    T_DBEdit* edMwstName;
    T_DBEdit* edMwstSatz;
    T_DBRadioGroup* rgEuroDruck;
    T_DBEdit* edEuroSymbol;
    T_DBEdit* edEuroFaktor;
    TDBWertListe* cbKoTrLabor;
    TDBWertListe* cbKoTrPraxis;
    T_DBComboBox* cbKassePreis;
    T_DBComboBox* cbPrivatPreis;
    TDBWertListe* cbPunktwert;
    TDBWertListe* cbPunktwertPrivat;
    TDBWertListe* cbPraxisPunktwert;
    TDBGrid* grdPunktwerte;
    TDBGrid* grdKassenanteile;
    TDBWertListe* cbKassenanteil;
    TDBWertListe* cbLaufzeit;
    QPushButton* btnKredit;
    QComboBox* cbPlanFunAest;
    QCheckBox *chkPlanFun, *chkPlanAest, *chkPlanWahlpos, *chkPlanLabor, *chkPlanPraxis;
    T_DBComboBox* cbVorgabePlanungNr;
    TJXDBCheckBox *chkTypArbartSchrittweise, *chkPlanungSchrittweise, *chkAbrechnungsAssistent, *chkBelegSplit;
    TJXDBCheckBox *chkMatabfrageZeigen, *chkUseNeueReports, *chkGleicheZeilenSort;
    QCheckBox *chkSendKostenanfrage, *chkSendLaborAuftrag, *chkSendLaborBeleg, *chkSendPraxisBeleg, *chkSendPatInfo,
        *chkSendZahnkreuz, *chkSendAAEE;

    // ---- "Texte".
    TJXDBCheckBox* chkArbFarbeAuto;
    TDBGrid* grdZahnfarben;
    TDBGrid* grdTermine;
    TDBGrid* grdKassen;

    // ---- "Banken".
    TTable tblBank;
    TDataSource dsBank;
    TDBWertListe* cbBank;
    T_DBEdit* edBankName;
    T_DBEdit* edBLZ;
    T_DBEdit* edKonto;
    QPushButton* btnBankNeu;
    QPushButton* btnBankLoeschen;

    // ---- "Drucker": one row per document class 0, 4 and 5.
    struct TDruckerZeile {
        int Klasse = 0;
        QComboBox* cbDrucker = nullptr;
        QSpinBox* seAnzahl = nullptr;
        QCheckBox* chkVorschau = nullptr;
        QCheckBox* chkQuerdruck = nullptr;
        QSpinBox *seOben = nullptr, *seUnten = nullptr, *seLinks = nullptr;
        QCheckBox* chkKoFu = nullptr;
    };
    TDruckerZeile DruckerZeilen[3];
    T_DBEdit *edLaborBelegName, *edPatAntText, *edFussPatinfo, *edFussRechnung, *edFussPraxisKalk;
    T_DBComboBox* cbLaborBelegDrucken;
    TJXDBCheckBox* chkHKPFormular;
    QPushButton *btnLogoImportieren, *btnLogoBearbeiten, *btnLogoLoeschen;
    QPushButton *btnFussImportieren, *btnFussBearbeiten, *btnFussLoeschen;

    // ---- "E-Mail".
    QComboBox* cbMethode;
    QStackedWidget* nbMail;
    QWidget *MailStd, *MailApi;
    QComboBox* cbBelegVersandArt;
    QLineEdit* edPostAusPfad;
    QToolButton* btnPostAusPfad;
    QLineEdit* edPostEinPfad;
    QToolButton* btnPostEinPfad;
    // "MailStd".
    QLineEdit *edEMailAdresse, *edAbsender, *edSMTP, *edPOP3, *edKontoName, *edUserPW;
    QComboBox* cbDFUE;
    QCheckBox* chkVerbTrennen;
    QCheckBox* chkAuthentifizierung;
    QCheckBox* chkSMTPFromPOP3;
    QLabel *lblSMTPKontoName, *lblSMTPUserPW;
    QLineEdit *edSMTPKontoName, *edSMTPUserPW;
    QCheckBox* chkKlartextAnmeldung;
    QCheckBox* chkAutoMail;
    QLabel* lblZeitintervall;
    QSpinBox* seZeitintervall;
    QCheckBox* chkAutoLoeschen;   // never shown
    // "MailApi".
    QLineEdit *edApiEMailAdresse, *edApiAbsender;
    QCheckBox* chkLocalLogon;
    QLabel *lblLocalKontoName, *lblLocalKontoPW;
    QLineEdit *edLocalKontoName, *edLocalKontoPW;
    QCheckBox *chkLocalLogonSmtp, *chkLocalLogonPop3, *chkLocalLogonStay, *chkLocalDialog, *chkLocalDelete;
    // The dial-up connections of the host's dial-up component; tests hand in their own.
    std::function<QStringList()> DfuVerbindungen;

    // ---- "Benutzer".
    QWidget* pnlBenutzer;
    TDBGrid* grdBenutzer;
    TSpeedButton *btnBenutzerEinfuegen, *btnBenutzerBearbeiten, *btnBenutzerLoeschen, *btnBenutzerSpeichern,
        *btnBenutzerVerwerfen;
    T_DBEdit *edBenutzer, *edPasswort;
    TJXDBCheckBox *chkZLJumbos, *chkKunden, *chkParameterRecht, *chkELab, *chkBenutzerBearbeiten;

    // The values the dialog holds for the setting variables until it saves.
    QString DatenPfad, VideoPfad, CDPfad;
    int Kartenleser = 0;

    // Where the CD drive list finds the mounted media; tests hand in their own.
    const TSysInfoSource* Maschine;
    // Confirms the factory restore with the support password dialog; true when confirmed.
    std::function<bool()> SupportPasswortBestaetigt;

    // ---- Handlers.
    void edDatenPfadExit();
    void edVideoPfadExit();
    void btnDatenPfadClick();
    void btnVideoPfadClick();
    // Fills the CD drive list from the mounted removable media.
    void CDLaufwerkeFuellen();
    void cbCDLaufwerkChange();
    void cbKartenleserChange();
    void chkGemeinschaftspraxisClick();
    void btnBehandlerClick();
    void btnPatinfoTexteClick();
    void btnKreditClick();
    void btnTabellenreparaturClick();
    void btnWerksvorgabenClick();
    void btnBankNeuClick();
    // The bank with number Nummer chosen in the forms' list.
    void BankGewaehlt(const QVariant& Nummer);
    void btnBankLoeschenClick();
    void btnHilfeClick();
    void pgcParameterChange();
    // The values of the controls the save steps take over.
    TParameterWerte Werte() const;

    // "Drucker".
    void btnGrafikImportierenClick(bool Logo);
    void btnGrafikBearbeitenClick(bool Logo);
    void btnGrafikLoeschenClick(bool Logo);
    // "E-Mail".
    void cbMethodeChange();
    void cbDFUEChange();
    void chkAuthentifizierungClick();
    void chkSMTPFromPOP3Click();
    void chkAutoMailClick();
    void chkLocalLogonClick();
    // Leaving an address edit; raises the error for an address that cannot be one.
    void edEMailAdresseExit(QLineEdit* Edit);
    void btnPostAusPfadClick();
    void btnPostEinPfadClick();
    void edPostAusPfadExit();
    void edPostEinPfadExit();
    // "Benutzer".
    void btnBenutzerEinfuegenClick();
    void btnBenutzerBearbeitenClick();
    void btnBenutzerLoeschenClick();
    void btnBenutzerSpeichernClick();
    void btnBenutzerVerwerfenClick();
    // The users page's controls after an action.
    void BenutzerZustand();
    bool BenutzerEingabeAbschliessen();
    void ZeilenSpeichern();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void showEvent(QShowEvent* Event) override;

private:
    void StammdatenBauen();
    void ParameterBauen();
    void TexteBauen();
    void BankenBauen();
    void FormCreate();
    void EinstellungenLaden();
    void Speichern();
    // The tables the dialog's controls edit, and what they held when it opened.
    QList<TDataSet*> BearbeiteteTabellen() const;
    void ZustandMerken();
    void Verwerfen();
    // What the user changed since the dialog opened: its own values, the
    // printer and e-mail pages, and the rows its controls edit.
    bool Geaendert() const;
    void PfadWaehlen(QLineEdit* Edit, QString& Wert, const QString& Titel, const QString& Filter,
                     const QString& Datei, const QString& Erweiterung);
    TOpenDialog& OpenDialog();
    TDialogFabrik& Dialoge();
    void SeitenSchritt(TSeitenSchritt Schritt);
    void DruckerBauen();
    void EMailBauen();
    void BenutzerBauen();
    void DruckerLaden();
    void DruckerSpeichern();
    std::vector<TDruckEinstellung> DruckWerte() const;
    void EMailLaden();
    void EMailSpeichern();
    TEMailWerte EMailWerte() const;
    void EMailAdressePruefen();
    void MailOrdnerWaehlen(QLineEdit* Edit, QString& Wert, const QString& Titel);
    TBlobField* Grafikfeld(bool Logo) const;
    TBenutzerPflege& Benutzer();

    // The pages of the printing, e-mail and user settings.
    virtual void DruckerSeite(TSeitenSchritt Schritt);
    virtual void EMailSeite(TSeitenSchritt Schritt);
    virtual void BenutzerSeite(TSeitenSchritt Schritt);

    std::unique_ptr<TOpenDialog> EigenerOpenDialog;
    std::unique_ptr<TDialogFabrik> EigeneDialoge;
    std::unique_ptr<TBenutzerPflege> BenutzerRegeln;
    int LetzteSeite = 0;
    // Set by the users page's close check.
    bool BenutzerErlaubenSchliessen = true;
    struct TGemerkteTabelle {
        TDataSet* Tabelle = nullptr;
        bool Bearbeitet = false;   // already in edit or insert state when the dialog opened
        QList<QVariant> Werte;     // its record then, for a table that was
    };
    QList<TGemerkteTabelle> Gemerkt;
    // The banks "&Neu" stored (for their number) since the dialog opened;
    // a cancelled dialog takes them back.
    QList<int> NeueBanken;
    // The stored values of banks stored on the way while they were typed
    // into ("&Neu", or another bank chosen and "Ja").
    QMap<int, QList<QVariant>> GespeicherteBanken;
    void BankVorDemSpeichernMerken();
    struct TDialogStand {
        TParameterWerte Werte;
        std::vector<TDruckEinstellung> Drucker;
        TEMailWerte EMail;
        bool operator==(const TDialogStand&) const = default;
    };
    std::optional<TDialogStand> Geoeffnet;
    // The mail folders as the dialog holds them until it saves.
    QString PostAusPfad, PostEinPfad;
    // While a refused address edit takes the focus back, the other address
    // edit's exit is not checked: two refused edits would pass the focus
    // back and forth for ever.
    bool AdresseWirdGeprueft = false;
};

// The dialog while it exists, else nullptr.
extern TfrmParameter* frmParameter;
