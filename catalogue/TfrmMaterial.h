#pragma once
// "Material-Datei bearbeiten": the modal editor of the laboratory's
// materials. The rules live in TMaterialSitzung.
#include "catalogue/MaterialSitzung.h"
#include "lib/jximports/controls/TForm.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TKundenCombo;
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
    // "Parameter": the material-proof row and the material-information look-up.
    QComboBox* luMNBez = nullptr;
    T_DBEdit *edHersteller = nullptr, *edZusammensetzung = nullptr;
    T_DBMemo* memZusatz = nullptr;
    // "Umsatz"
    T_DBEdit *edAnfangsBestand = nullptr, *edLagerBestand = nullptr, *edEinkaufStk = nullptr, *edEinkaufDM = nullptr;
    // "Arbeitsschritte"
    TKundenCombo* lcbKundenNummer = nullptr;
    T_DBMemo* memKundenSchritte = nullptr;
    QPushButton *btnSpeichern = nullptr, *btnAbbrechen = nullptr;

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
};

// The opener of the catalogue editor's "Mat. &bearbeiten".
void MaterialDateiOeffnen(QWidget* Owner);
