#pragma once
// "Material-Datei bearbeiten": the modal editor of the laboratory's
// materials. The rules live in TMaterialSitzung.
#include "catalogue/ArtikelSeiten.h"
#include "catalogue/MaterialSitzung.h"
#include "lib/jximports/controls/TForm.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBWertCombo;
class T_DBComboBox;
class T_DBEdit;
class T_DBMemo;

class TfrmMaterial : public TForm {
public:
    explicit TfrmMaterial(QWidget* Owner = nullptr);
    ~TfrmMaterial() override;

    TMaterialSitzung S;

    QTabWidget* Notebook = nullptr;
    QComboBox* cbListe = nullptr;
    QLineEdit* edNummer = nullptr;
    QPushButton* btnSuchen = nullptr;
    T_DBEdit* edBezeichnung = nullptr;
    std::array<T_DBEdit*, 10> edPreis{};
    QComboBox* cbAbteilung = nullptr;
    QCheckBox* chbMatBuch = nullptr;
    QComboBox* cbCE = nullptr;  // "Wahr" / "Falsch"
    QComboBox* cbEigenlabor = nullptr;
    QLabel* lblEigenlabor = nullptr;
    QCheckBox* chbOhneMwSt = nullptr;
    QCheckBox* chbPacking = nullptr;
    QCheckBox* chbChargen = nullptr;  // "Chargen-Verwaltung", hidden
    T_DBEdit *edDichte = nullptr, *edMindestBestand = nullptr, *edEffektivWert = nullptr, *edChargenNr = nullptr,
             *edLaborBestand = nullptr;
    TDBWertCombo* cbErloeskonto = nullptr;
    T_DBMemo* memInfoText = nullptr;
    // "Parameter": the material-proof group and row, the material-information
    // look-up, and the article's calculation values.
    TDBWertCombo* lcbMNGruppe = nullptr;
    QComboBox* luMNBez = nullptr;
    T_DBEdit *edHersteller = nullptr, *edZusammensetzung = nullptr;
    T_DBMemo* memZusatz = nullptr;
    T_DBEdit *edZeitwert = nullptr, *edMaxMenge = nullptr, *edMengenVorgabe = nullptr, *edSplitAnteil = nullptr;
    T_DBComboBox* cbEinprobe = nullptr;
    // "Umsatz": the turnover of the month and its stock values.
    std::unique_ptr<TUmsatzSeite> UmsatzSeite;
    T_DBEdit *edAnfangsBestand = nullptr, *edLagerBestand = nullptr, *edEinkaufStk = nullptr, *edEinkaufDM = nullptr;
    // "Arbeitsschritte"
    TSchritteSeite* SchrittSeite = nullptr;

    QPushButton* btnImport = nullptr;
    QPushButton* btnEigenlabor = nullptr;
    QPushButton* btnFremdlabor = nullptr;
    QPushButton* btnDsWinExport = nullptr;  // stays hidden
    QLabel* lblNavi = nullptr;

    std::function<void(QWidget* Owner)> ImportDialog;

    void edNummerExit();
    void cbListeChange();
    void cbAbteilungChange();
    void btnSuchenClick();
    void btnImportClick();
    void luMNBezCloseUp();
    void NotebookChange();
    void Anzeigen();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FokusNach(TArtikelFokus Fokus);
    // Before the material shown goes (a close, a search): what is typed is
    // saved or dropped as the user answers the close question; false keeps
    // the window on it.
    bool MaterialEntschieden();
};

// The opener of the catalogue editor's "Mat. &bearbeiten".
void MaterialDateiOeffnen(QWidget* Owner);
