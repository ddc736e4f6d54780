#pragma once
// "Leistungs-Datei bearbeiten": the modal editor of the laboratory's service
// file. The rules live in TLeistungSitzung; the form shows the service and
// calls them from its handlers.
#include "catalogue/ArtikelSeiten.h"
#include "catalogue/DsWinLeistungen.h"
#include "catalogue/LeistungSitzung.h"
#include "lib/jximports/controls/TForm.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class T_DBComboBox;
class TDBWertCombo;
class TDBGrid;
class T_DBEdit;
class T_DBEditButton;
class T_DBMemo;

// The form is also what the DS-WIN dialog works through while it is open.
class TfrmLeistung : public TForm, public TDsExportEditor {
public:
    explicit TfrmLeistung(QWidget* Owner = nullptr);
    ~TfrmLeistung() override;

    TLeistungSitzung S;

    QTabWidget* Notebook = nullptr;
    QComboBox* cbListe = nullptr;
    QLineEdit* edNummer = nullptr;
    QPushButton* btnSuchen = nullptr;
    T_DBEdit* edBezeichnung = nullptr;
    std::array<T_DBEdit*, 10> edPreis{};
    T_DBComboBox* cbSonder = nullptr;
    QComboBox* cbEigenlabor = nullptr;
    QLabel* lblEigenlabor = nullptr;
    T_DBEdit* edKronenzu = nullptr;
    QLabel* lblKronen = nullptr;
    QLabel* Label41 = nullptr;
    T_DBEditButton* _DBEditButton1 = nullptr;
    T_DBEdit* _DBEdit2 = nullptr;
    QLabel* lblReferenz2 = nullptr;
    T_DBEditButton* _DBEditButton2 = nullptr;  // "Referenzleistung 2", the alternative
    T_DBEdit* _DBEdit3 = nullptr;
    T_DBMemo* memInfoText = nullptr;
    T_DBMemo* memAbrInfo = nullptr;  // "Abrech-Info"
    TDBGrid* grdMNLink = nullptr;     // material-proof links
    QCheckBox* chbOhneMwSt = nullptr;
    QCheckBox* chbPacking = nullptr;
    QLabel* lblWaehrung = nullptr;
    // Look-ups: department, revenue account, fixed subsidy (hidden).
    TDBWertCombo *cbAbteilung = nullptr, *cbErloeskonto = nullptr, *cbFestkosten = nullptr;
    // "Parameter"
    T_DBEdit *edZeitwert = nullptr, *edEffektivWert = nullptr, *edMaxMenge = nullptr, *edMengenVorgabe = nullptr;
    T_DBEdit *edPLZQualitaet = nullptr, *edPLZGeraete = nullptr, *edPLZMaterial = nullptr, *edPlzBp = nullptr;
    T_DBComboBox* cbEinprobe = nullptr;
    T_DBEdit* edSplitAnteil = nullptr;
    std::unique_ptr<TUmsatzSeite> UmsatzSeite;
    TSchritteSeite* SchrittSeite = nullptr;

    QPushButton* btnImport = nullptr;
    QPushButton* btnPreiseAendern = nullptr;
    QPushButton* btnDsWinExport = nullptr;
    QPushButton* btnDsWinImport = nullptr;
    QPushButton* btnEigenlabor = nullptr;
    QPushButton* btnFremdlabor = nullptr;
    QProgressBar* pb1 = nullptr;
    QLabel* lblNavi = nullptr;

    // The price dialog; preset with ArtikelPreiseZeigen.
    std::function<void(QWidget* Owner)> PreiseDialog;

    // ---- Handlers.
    void edNummerEnter();
    void edNummerExit();
    void cbListeChange();
    void btnSuchenClick();
    // The search button of reference 1 or 2.
    void ReferenzSuchenClick(int Referenz);
    void btnImportClick();
    void btnPreiseAendernClick();
    void btnDsWinExportClick();
    void btnDsWinImportClick();
    void btnEigenlaborClick();
    void btnFremdlaborClick();
    void NotebookChange();
    void cbEigenlaborChange();
    // The editor of Preis k changed by the user.
    void PreisChange(int k);
    // Shows the current service in the controls that are not data-aware.
    void Anzeigen();

    // Makes the opening's extra controls visible ("Referenzleistung :",
    // "Kronenzuschuss :", "Import/Export...", "Preise ändern").
    void Vorbereiten();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;


    // TDsExportEditor
    TDataSet& Leistungen() override;
    void PreisFlagsSetzen(const std::array<bool, 4>& Flags) override;
    bool ArtikelExportieren() override;
    void ListeWechseln(int Liste) override;
    QString KatalogDatenbank() const override;
    void LeistungenAktualisieren() override;

private:
    void SeiteLeistung(QWidget* Blatt);
    void SeiteParameter(QWidget* Blatt);
    void FokusNach(TLeistungSitzung::TFokus Fokus);
    void ReferenzenFreigeben();
    TDataSource dsTSplit;
    bool Zeigt = false;
};

// The opener of the catalogue editor's "Leist. &bearbeiten": creates the
// editor, shows it modally and releases it.
void LeistungsDateiOeffnen(QWidget* Owner);
