#pragma once
// The plan screen: the window of the plan session. The host window creates
// it once and reaches it through frmGzs. The form builds its controls, makes
// its session, forwards every handler to it and shows the session's view
// state after each change notice; the logic and the tables are the
// session's (plan/PlanSitzung.h).
#include "lib/jximports/controls/PageControl.h"
#include "lib/jximports/controls/TForm.h"
#include "plan/PlanSitzung.h"
#include "plan/TOpenDialog.h"

#include <QPointer>

#include <array>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class T_DBEdit;
class TJXStatusBar;
class QAbstractButton;
class QAction;
class QScrollArea;
class TButWin;
class TJXButtonBar;
class TZahnschemaPhoto;
class TJXImage;
class TJXScrollImage;
class TDBGrid;
class T_DBMemo;
class QSlider;
class QTimer;
class T_DBEditButton;

class TfrmGzs : public TForm {
public:
    explicit TfrmGzs(QWidget* Owner = nullptr);
    ~TfrmGzs() override;

    // Places the window by the stored placement, then runs it modally.
    int ShowModal();
    // The first activation, also where no window manager activates the window.
    void Aktivieren();

    std::unique_ptr<TPlanSitzung> Sitzung;

    TZahnschemaPhoto* ZahnSchemaPhoto;
    TPageControl* PageControl1;
    // The customer of the shown voucher; the host binds it to a voucher field.
    T_DBEdit* edKunde;
    T_DBEditButton* edPatientenName;
    T_DBEdit* edBenutzer;
    QLabel* lblKunde;
    QPushButton* btnImport;
    QPushButton* btnUndo;
    QPushButton* btnNeuePlanung;
    QPushButton* btnCancel;
    QPushButton* btnRGTEST;
    QPushButton* btnOk;
    QPushButton* btnHilfe;
    QPushButton* btnOnline;
    QPushButton* btnPlanungSuchen;
    QPushButton* btnDrucken;
    QPushButton* btnSenden;
    QPushButton* btnEmpfangen;
    QPushButton* btnBrimmet;
    QPushButton* btnOberkiefer;
    QPushButton* btnUnterKiefer;
    QPushButton* btn3D;
    QPushButton* btnSumme;
    QCheckBox* chbRendered;
    QComboBox* cbKasse;
    QComboBox* cbPraxis;
    // The header of the tab "Planung": its panel, the findings panel over
    // it and the amounts; the level arrangement moves controls between them.
    QWidget* Panel1;
    QWidget* Panel4;
    QGroupBox* gbBetraege;
    QGroupBox* gbKredit;
    QComboBox* luLaufzeit;
    QLabel* stRate;
    QPushButton* btnKredit;
    QGroupBox* gbAbrechnung;
    QComboBox* cbPlanungNr;
    QComboBox* luLabor;
    QComboBox* cbBonus;
    QPushButton* btnFestkosten;
    QPushButton* btnPreisspiegel;
    QLineEdit *edLeistung, *edMaterial, *edLabor, *edPraxis, *edKasse, *edPatient;
    QLabel *Label2, *lblLeistung, *lblMaterial, *lblLabor, *lblPraxis, *lblKasse, *lblPatient;
    // The header switches: cost bearers of laboratory and practice, insurer
    // and price group, the boxes of the optional kinds and of billing, and
    // the photo tab's speed buttons that mirror the boxes.
    QComboBox *luKoTr, *luKoTrPraxis, *luKasse, *luPreis;
    QLabel *lblKoTr, *lblKoTrPraxis, *lblKasseName, *lblPreis;
    QCheckBox *chbFunktion, *chbAest, *chbWahlPos, *chbLabor, *chbPraxis;
    QPushButton *btnFunktionPhoto, *btnAestPhoto, *btnWahlPosPhoto, *btnLabor, *btnPraxis;
    TOpenDialog* od;
    QMenu* puStatus;
    // Panels: 0 and 4 margins, 1 status and hints, 2 "Benutzer", 3 the
    // logged-in user.
    TJXStatusBar* StatusBar1;

    // The session's tables that other parts name on the form.
    TTable& tblBuchung;
    TTable& tblKassen;
    TTable& tblPraxis;
    TTable& tblKassAnt;
    TTable& tblAdressen;
    TDataSource& dsKassen;
    TDataSource& dsPraxis;
    TDataSource& dsKasseAnt;
    TField& tblBuchungKundenNr() const { return Sitzung->tblBuchungKundenNr(); }
    TField& tblBuchungLaborTyp() const { return Sitzung->tblBuchungLaborTyp(); }
    TField& tblBuchungLaborNr() const { return Sitzung->tblBuchungLaborNr(); }

    // The page control's change, with the index of the tab now shown.
    void PageControl1Change(int Seite);
    void btnOKClick();
    void btnCancelClick();
    void cmInfoClick();
    void puStatusPopup();
    void Anwenden();
    // While the screen is hidden (its creation, the host's set-up before the
    // show) the session's changes reach the controls once, when the
    // outermost of these scopes ends, instead of at each step.
    class TAnwendenSammeln {
    public:
        explicit TAnwendenSammeln(TfrmGzs& Form);
        ~TAnwendenSammeln();
        TAnwendenSammeln(const TAnwendenSammeln&) = delete;
        TAnwendenSammeln& operator=(const TAnwendenSammeln&) = delete;

    private:
        // The screen may be released meanwhile (a database check rebuilds it).
        QPointer<TfrmGzs> Form;
        int Ausnahmen;
    };

    // ---- Practice positions: the session's.
    void PraxisPositionenBerechnen() { Sitzung->PraxisPositionenBerechnen(); }
    void PraxisPositionBewerten() { Sitzung->PraxisPositionBewerten(); }
    bool AbdingungPruefen(int Zahn) { return Sitzung->AbdingungPruefen(Zahn); }
    void BrueckenSpannenText(QString& Text) { Sitzung->BrueckenSpannenText(Text); }

    // ---- Hand-over import: the session's.
    TImportErgebnis PlanungImportieren() { return Sitzung->PlanungImportieren(); }
    void KuerzelUebersetzen(const QString& Schluessel, const QString& Kuerzel, TKuerzelArt Art)
    {
        Sitzung->KuerzelUebersetzen(Schluessel, Kuerzel, Art);
    }
    bool ImportWahlVorhanden(const QString& Kuerzel, int Zahn) { return Sitzung->ImportWahlVorhanden(Kuerzel, Zahn); }

    // ---- Group, symbol and findings bars, tooth menu and keys.
    QWidget* Panel6;
    QScrollArea* sbxGruppe;
    QScrollArea* sbxJumbo;
    TJXButtonBar* tbGruppePhoto;
    TJXButtonBar* tbJumboPhoto;
    TJXButtonBar* tbBefund1;
    TJXButtonBar* tbBefund2;
    // The schematic tab's bars; that tab stays hidden, so they stay empty.
    TButWin* tbGruppe;
    TButWin* tbJumbo;
    QMenu* puGruppe;
    QMenu* puTools;
    QMenu* puZahn;
    QAbstractButton* btnBearbeiten;
    void btnBearbeitenClick();
    // VezIrudu's button and one-click bar, and the quick findings button.
    QAbstractButton* btnVezIrudu;
    QScrollArea* sbxOCG;
    TJXButtonBar* tbOCGPhoto;
    QWidget* pnlEasyClick;
    QAbstractButton* btnEasyClick;
    // The price mirror over the lower plan's positions grid (plan/PlanPreisspiegel.cpp).
    void btnPreisspiegelClick();

    // ---- The rest of the tab "Planung" (plan/TfrmGzs_planung.cpp): the
    // chart's column with the buttons under the chart and the jaw plans
    // under it (Panel8, narrow screens), the jaw plans beside the chart
    // (Panel20, wide screens), the kind of work, the treating dentist, the
    // laboratory addresses' button and the automatic statutory reference.
    QWidget* pnlSchema;
    QWidget* Panel8;
    QWidget* Panel20;
    TDBGrid *grdPlanungOK, *grdPlanungUK, *grdPlanungOK1, *grdPlanungUK1;
    QCheckBox* chbKPREF;
    T_DBEditButton* luArbeitsart;
    QLabel* lblArbeitsart;
    QComboBox* luBehandler;
    QLabel* lblBehandler;
    QPushButton* btnLaborBearbeiten;

    // Status line: panel 1 takes what the other panels' 200 pixels leave.
    void StatusBar1Resize();

    // ---- Tabs "Bilder" and "Videos" (plan/TfrmGzs_bilder.cpp). Slot k is
    // index k - 1; BtnBild[k - 1] holds "Kamera" to "Vollbild".
    QWidget* pnlBilder;
    QWidget* pnlBilderTop;
    QWidget* pnlBilderBottom;
    std::array<QWidget*, 4> pnlBild;
    std::array<TJXImage*, 4> ImgBild;
    std::array<T_DBEdit*, 4> EdtBild;
    std::array<T_DBMemo*, 4> MemBild;
    std::array<std::array<QPushButton*, 5>, 4> BtnBild;
    QWidget* pnlVollbild;
    TJXImage* imgVollbild;
    std::array<QPushButton*, 11> VidSpeedButton;
    QWidget* VideoScreen;
    QLabel* TextImage;
    QSlider* TrackBar1;
    QTimer* ZeitUhr;
    // The player's buttons play, pause and stop (index btPlay ... btStop),
    // enabled by the player's mode.
    QWidget* MediaPlayer1 = nullptr;
    std::array<QPushButton*, 3> MediaPlayer1Knopf;
    void pnlBilderResize();
    void pnlBilderTopResize();
    void BtnBild1234Resize(int Slot);
    void VideoTitelZeichnen(const QString& Text) { Sitzung->VideoTitelZeichnen(Text); }
    void Bild1Laden() { Sitzung->Bild1Laden(); }
    void Bild2Laden() { Sitzung->Bild2Laden(); }
    void Bild3Laden() { Sitzung->Bild3Laden(); }
    void Bild4Laden() { Sitzung->Bild4Laden(); }
    bool BilderInDatenbankLaden() { return Sitzung->BilderInDatenbankLaden(); }
    void BilderAusDatenbankEntfernen() { Sitzung->BilderAusDatenbankEntfernen(); }

    // ---- Help menu and the commands of the tooth menu, help menu and
    // toolbar (plan/TfrmGzs_kommandos.cpp).
    QMenu* puHilfe;
    void btnHilfeClick();

    // ---- Tab "Zahnkreuz" (plan/TfrmGzs_zahnkreuz.cpp): the cells by name
    // (edZK183, st18, edZKOKB, ...), the jaw buttons, the two pick lists and
    // the chart picture.
    QScrollArea* sbxZahnkreuz;
    std::map<QString, T_DBEdit*> ZKZellen;
    std::map<QString, QLabel*> ZKZahnnummern;
    QLabel* lblPlan;
    QPushButton* btnZKOK;
    QPushButton* btnZKUK;
    QPushButton* btnAbrechnung;
    QPushButton* btnHKPParam;
    TDBGrid* grdPlanungen;
    TDBGrid* grdBefund;
    TJXScrollImage* ImgZs;
    QMenu* puZahnkreuz;
    QMenu* puZKPlanung;
    QMenu* puZKBefund;

protected:
    void FormCreate();
    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void BuildControls();
    void KopfBauen();
    void KopfAnwenden();
    QString BelegText(const QString& Feld) const;
    void KopfSchalterBauen();
    void KopfSchalterAnwenden();
    bool BuchungsFlag(const char* Feld) const;
    std::vector<std::pair<QWidget*, TControlZustand*>> KopfControls;
    void RegisterDialogs();
    void FormResize();
    // The width the plan page needs beside the chart: frames, bars, header.
    int BreiteNebenSchema() const;
    // A minimised plan screen takes the host window along off the screen
    // and back.
    void HostFensterFolgen();
    bool HostVersteckt = false;
    void Handle(const std::function<void()>& Handler);
    void LeistenBauen();
    void LeistenAnwenden();
    void LeistenDialogeRegistrieren();
    void ZahnMenueAnwenden();
    std::vector<std::pair<QAction*, TMenuePunkt*>> ZahnMenuePunkte;
    void KommandosBauen();
    void KommandosDialogeRegistrieren();
    void HilfeMenueAnwenden();
    std::vector<std::pair<QAction*, TMenuePunkt*>> HilfeMenuePunkte;

    // The material dialog in the dialog factory and the tooth menu's command.
    void MaterialAnbinden();

    // The picture and video tabs: built, their dialogs registered, shown.
    void BilderBauen();
    void BilderDialogeRegistrieren();
    void BilderAnwenden();
    void ZahnkreuzBauen();
    void ZahnkreuzAnwenden();
    int ZKBildStand = -1;
    // Code entry: the cells', lists' and menus' events to the session, and
    // the focus, marking and menu state back (plan/TfrmGzs_zkeingabe.cpp).
    void ZahnkreuzEingabeBinden();
    void ZahnkreuzEingabeAnwenden();
    QAction *puZKNeuaufbau = nullptr, *puZKZahnSymboleLoeschen = nullptr, *puZKSymboleLoeschen = nullptr,
            *puZKZahnLoeschen = nullptr, *puZKZahnkreuzLoeschen = nullptr, *puZKAbrechnung = nullptr,
            *puZKAbrechnungStrich = nullptr, *cmZKPlanung = nullptr, *cmZKBefund = nullptr;
    void VideoKnoepfeAnordnen();
    void PlanungBauen();
    void PlanungAnwenden();
    void SchemaSpalteAnordnen();
    qint64 TextImageSchluessel = 0;

    std::vector<std::pair<QWidget*, TControlZustand*>> Gespiegelt;
    bool Anwendend = false;
    int Sammeln = 0;
    bool AnwendenAusstehend = false;
};

// The plan screen while one exists, else nullptr.
extern TfrmGzs* frmGzs;
