#pragma once
// "Praxis-Leistungs-Datei bearbeiten": the modal editor of the practice
// service file. The rules live in TZaLeistungSitzung; the form shows the
// service and calls them from its handlers.
#include "catalogue/ZaLeistungSitzung.h"
#include "lib/jximports/controls/TForm.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class T_DBComboBox;
class TDBGrid;
class T_DBEdit;
class T_DBMemo;

class TfrmZaLeistung : public TForm {
public:
    explicit TfrmZaLeistung(QWidget* Owner = nullptr);
    ~TfrmZaLeistung() override;

    TZaLeistungSitzung S;

    QTabWidget* Notebook = nullptr;
    QComboBox* cbListe = nullptr;
    QLineEdit* edNummer = nullptr;
    QPushButton* btnSuchen = nullptr;
    T_DBEdit* edBezeichnung = nullptr;
    std::array<T_DBEdit*, 10> edPreis{};  // "Punkte 1" .. "Punkte 10"
    T_DBMemo* memInfoText = nullptr;      // Zusatz
    T_DBMemo* memBegruendung = nullptr;   // "Begründung"
    T_DBComboBox* cbKenner = nullptr;     // "Leistung" / "Material"
    QCheckBox* chbAbdingung = nullptr;    // Versand
    // "Parameter"
    TDBGrid* grdPreislisten = nullptr;
    TDBGrid* grdBEMAREF = nullptr;
    QPushButton* btnGozHolen = nullptr;

    QPushButton* btnImport = nullptr;
    QPushButton* btnPunkteAendern = nullptr;
    QLabel* lblNavi = nullptr;

    // The points dialog and the interchange dialog; preset with the real ones.
    std::function<void(QWidget* Owner)> PunkteDialog;
    std::function<void(QWidget* Owner)> ImportDialog;

    void edNummerEnter();
    void edNummerExit();
    void cbListeChange();
    void btnSuchenClick();
    void btnImportClick();
    void btnPunkteAendernClick();
    void btnGozHolenClick();
    // Shows the current service in the controls that are not data-aware.
    void Anzeigen();
    // The reference grid and the DS-WIN button after a list change.
    void ListenTeileSetzen();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FokusNach(TArtikelFokus Fokus);
    bool ImGitter() const;
};

// The opener of the catalogue editor's "Leist. &bearbeiten" in practice mode.
void ZaLeistungsDateiOeffnen(QWidget* Owner);
