#pragma once
// The catalogue editor "ZL-Jumbo bearbeiten": a fixed dialog with the
// notebook of the catalogue's pages, the navigator over the planning symbols
// and the frame's buttons. It holds a catalogue session and binds its
// widgets to the session's cursors; the rules live in the session.
//
// The page "Jumbos" is built here; the other pages are frames that their
// own parts fill when the page is first shown. Callers preset the form (page, rows, restricted mode)
// before they show it modally.
#include "catalogue/KatalogSitzung.h"
#include "catalogue/SeitenLayout.h"
#include "catalogue/SymbolBilder.h"
#include "lib/jximports/controls/TForm.h"
#include "plan/PlanSitzung.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class T_DBEdit;
class T_DBEditButton;
class T_DBNavigator;
class TDBBild;
class TDBGrid;
class TDBWertCombo;
class TJumboKopie;
class TKatalogCheck;
class TdlgPlanJumListe;
class TdlgPosListe;
class TSymbolSeite;
class TDefektSeite;
class TTexteSeiten;
class TUebersetzungSeiten;

class TfrmSymbole : public TForm {
public:
    // Runs the creation (FormCreate) on a session over the catalogue module;
    // a session given by the caller (tests) takes the default's place.
    explicit TfrmSymbole(QWidget* Owner = nullptr, std::unique_ptr<TKatalogSitzung> Sitzung = {});
    ~TfrmSymbole() override;

    std::unique_ptr<TKatalogSitzung> S;

    // ---- Frame.
    T_DBNavigator* Navi = nullptr;
    QPushButton *btnListe = nullptr, *btnPosListe = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    QTabWidget* tnbZL = nullptr;
    // The page of a design index; nullptr once it was deleted.
    QWidget* Seite(int DesignIndex) const;
    QStringList VorhandeneSeiten() const;
    int AktuelleDesignSeite() const;
    // Shows the page of the design index (the page change runs); false when it is gone or refused.
    bool SeiteZeigen(int DesignIndex);

    // ---- State.
    bool SeitenSperre = false;
    bool Eingeschraenkt = false;
    int AktZahn = 11, AktDefektZahn = 11;
    // The field of the group picture DBImage2 on "Gruppen", which exists
    // once that page was first shown.
    QString DBImage2Feld = QStringLiteral("Bild");
    // Show refused: the restricted mode could not be set up.
    bool Verweigert() const { return AnzeigeVerweigert; }

    // ---- Operations.
    // Users without the right "Kunden": no insert or delete of symbols, no
    // symbol pictures or material defaults, the symbol read-only, and only
    // the practice lines. A step that fails raises, and the editor then
    // refuses to show: half of the restriction would leave the rest open.
    void RestrictEditing();
    // The page change before page NeuerTab shows; false refuses it.
    bool tnbZLChange(int NeuerTab);
    int ShowModal();
    void btnHelpClick();
    void btnCancelClick();
    // The caller's presets, in the callers' order.
    void Vorbereiten(const TSymbolEditorVorgaben& Vorgaben);
    // The translation row's jumbo after the show; nullopt without one.
    std::optional<int> JumboCounterRef() const;

    // ---- Hooks of the other pages.
    std::function<void()> SymbolSeiteLaden;   // pictures, side picture and view of the current symbol
    // The pages "Symbole" and "Defekt-Symbole"; false until first shown and
    // once their page was deleted.
    TSeitenWidget<TSymbolSeite> Symbole;
    TSeitenWidget<TDefektSeite> Defekte;
    std::function<void()> cbPatLangChange;
    // Runs a step of the restricted mode; tests put a failing step here.
    std::function<void(const QString& Schritt)> EinschraenkenSchritt;

    // ---- Page "Jumbos".
    T_DBEdit *edCounter = nullptr, *wwDBSpinEdit1 = nullptr, *_DBEdit4 = nullptr, *_DBEdit1 = nullptr,
             *_DBEdit3 = nullptr;
    TDBWertCombo *DBLookupComboBox1 = nullptr, *wwDBLookupCombo1 = nullptr, *DBLookupComboBox2 = nullptr,
                 *DBLookupComboBox3 = nullptr, *DBLookupComboBox4 = nullptr;
    TDBBild *DBImage1 = nullptr, *DBImage2 = nullptr;
    QLabel *lblBefundAuswahl = nullptr, *lblPatTexte = nullptr, *lblDetail = nullptr, *lblGruTexte = nullptr;
    QPushButton* Button1 = nullptr;
    TKatalogCheck* chbDefekt = nullptr;
    QCheckBox *chbAusblenden = nullptr, *chbAlleAusblenden = nullptr;
    TDBGrid *wwDBGrid4 = nullptr, *wwDBGrid1 = nullptr, *grdZeilen = nullptr;
    TDBWertCombo *cbBerech = nullptr, *cbMaxMengeAuf = nullptr, *cbFunAest = nullptr, *cbPrivat = nullptr,
                 *cbPG = nullptr, *cbNotFlag0 = nullptr;
    std::array<TDBWertCombo*, 4> luNotGruppe{}, cbFlag{};
    std::array<QLabel*, 3> lblOder{};
    QLabel *lblAndNot = nullptr, *lblAnd = nullptr;
    TDBWertCombo *luAndNotGruppe = nullptr, *cbAndNotFlag = nullptr, *luAndGruppe = nullptr, *cbAndFlag = nullptr;
    std::array<TKatalogCheck*, 32> chbZ{}, DBCheckBox{};  // chbZ11..chbZ48, DBCheckBox33..DBCheckBox64
    TKatalogCheck *chbGold = nullptr, *chbZaehne = nullptr, *chbFertigteile = nullptr;
    QPushButton *btnAlles = nullptr, *btnKeiner = nullptr, *btnFZ = nullptr, *btnSZ = nullptr, *btnAP = nullptr,
                *btnKP = nullptr, *SpeedButton2 = nullptr, *btnLeiFZ = nullptr, *btnLeiSZ = nullptr,
                *btnLabor = nullptr, *btnPraxis = nullptr;
    T_DBEditButton* edNummer = nullptr;
    QMenu* popNummer = nullptr;
    QMenu* popJumbo = nullptr;
    QPushButton *btnJumboKopieren = nullptr, *btnJumboEinfuegen = nullptr, *btnJZI = nullptr, *btnLeiBearb = nullptr,
                *btnMatBearb = nullptr, *btnNeuRef = nullptr, *SpeedButton8 = nullptr;
    QComboBox* cbPatLang = nullptr;

    // The check box of a tooth (11..48) and the line's box of it.
    TKatalogCheck* ZahnBox(int Zahn) const;
    TKatalogCheck* ZeilenZahnBox(int Zahn) const;

    // Handlers of the page that the widgets run.
    void edNummerAfterUpdateField();
    void edNummerCustomDlg();
    void ArtikelsuchenClick();
    void cmTitelSuchenClick();
    void btnAPClick();
    void btnKPClick();
    void btnLaborClick();
    void btnPraxisClick();
    // Applies what the session's state says the page shows.
    void JumbosAnzeigen();

    // The pages "Gruppen", "Befund", "Patinfo-Texte" and "Mat.-Vorgaben".
    TSeitenGruppe<TTexteSeiten> Texte;
    // The pages "Import/Export", "VezIrudu" and "Regelversorgung".
    TSeitenGruppe<TUebersetzungSeiten> Uebersetzung;

    // ---- Copying jumbos, lists, side editors, the symbol picture's files
    // and the jumbo-line import.
    std::unique_ptr<TJumboKopie> Kopie;
    // The open dialog "od" of the symbol picture.
    TBildDialog od;
    void btnJumboKopierenClick();
    void btnJumboEinfuegenClick();
    void JumboVorlageClick();
    void btnListeClick();
    void btnPosListeClick();
    void btnLeiBearbClick();
    void btnMatBearbClick();
    void DBImage1DblClick();
    void DBImage1MouseUp(Qt::KeyboardModifiers Shift);
    void btnJZIClick();
    // Show the list dialogs modally (tests answer in their place).
    std::function<int(TdlgPlanJumListe&)> PlanJumListeZeigen;
    std::function<int(TdlgPosListe&)> PosListeZeigen;
    // Prints the lists of "Regelversorgung" and "Import/Export" (PrintReport).
    std::function<bool(int Drucker, QString Bericht, const QString& Auswahl, bool Vorschau, const QStringList* Formeln,
                       int Kopien, int Dokumentart, const QString& Exportdatei, bool Quer)>
        ListeDrucken;
    // The service and material editors, once they exist: they open for the
    // practice (true) or laboratory services, and the material file. Their
    // buttons stay hidden while these are empty.
    static std::function<void(bool Praxis)> LeistungsEditorOeffnen;
    static std::function<void()> MaterialEditorOeffnen;

protected:
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void FormCreate();
    void FormDestroy();
    void RahmenBauen();
    void SeitenBauen();
    void SeiteAufbauen(int Design);
    void JumbosBauen(QWidget* Seite);
    void SymbolBauen(QWidget* Seite);
    void GrillenBauen(QWidget* Seite);
    void ZaehneBauen(QWidget* Seite);
    void BedingungenBauen(QWidget* Seite);
    void GrillenBinden();
    void ListenFuellen();
    void SpaltenSetzen();
    void EreignisseVerbinden();
    void SeiteEntfernen(const QString& Caption);
    void Schritt(const QString& Name, const std::function<void()>& Arbeit);
    void ZahnBindungSetzen();
    void BedingungenFreigeben();
    void ZeileVerlassen();
    void AktionenVerbinden();
    void AktionenFreigeben();
    QWidget* Fokus() const;

    bool AnzeigeVerweigert = false;
    bool Entfernend = false;
    int LetzterTab = 0;
    bool Geschlossen = false;
};

// The plan screen's factory entry: makes the editor for the class name
// "TfrmSymbole".
class TSymbolEditorFenster : public TSymbolEditorDialog {
public:
    explicit TSymbolEditorFenster(std::unique_ptr<TfrmSymbole> Form);
    void Vorbereiten(const TSymbolEditorVorgaben& Vorgaben) override;
    int ShowModal() override;
    QWidget* Widget() override { return Form.get(); }
    std::optional<int> JumboCounterRef() const override;
    std::unique_ptr<TfrmSymbole> Form;
    // Runs in place of the modal loop (tests); the editor is shown meanwhile.
    static std::function<int(TfrmSymbole&)> Skript;
};

// Registers the editor in the plan screen's dialog factory.
void KatalogEditorRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner);

// The open editor, while one exists.
extern TfrmSymbole* frmSymbole;
