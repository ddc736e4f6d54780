#pragma once
// The title-positions dialog ("Titel-Positionen bearbeiten"): the
// sub-positions of one title line in grdSplit, the title's optional lists
// beside them, the price sum below. The work is TTitelPositionen's; the form
// shows it and moves the grids.
#include "costing/BelegZeilen.h"
#include "costing/TitelPositionen.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/TForm.h"

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class TDBGrid;
class TfrmMain;

class TdlgTitelBeleg : public TForm {
public:
    explicit TdlgTitelBeleg(TfrmMain& Host, QWidget* Owner = nullptr);
    ~TdlgTitelBeleg() override;

    // Opens on the current line of Zeilen (the host's voucher lines); returns
    // 2 without showing where nothing is to be decided, else the modal result.
    int Execute(TDataSet& Zeilen, bool TechnikerPruefen, bool WahlAnbieten);

    TTitelPositionen Logik;

    QLabel* paKopf;
    std::array<TDBGrid*, 3> grdListen{};  // grdFunktion, grdAesthetik, grdWahl
    std::array<QPushButton*, 3> btnTiAlle{};
    TDBGrid* grdSplit;
    QToolButton* cbNummer;   // the article search of the row's number
    QToolButton* cbTechnik;  // the technician search of the row
    QLabel* lblEPreis;
    QLabel* paGesamtSplit;
    QPushButton* SpeedButton1;  // "vorheriger Titel"
    QPushButton* SpeedButton2;  // "nächster Titel"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    void OKBtnClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ListeDblClick(int i);
    void btnTiAlleClick(int i);
    void SucheArtikel();
    void SucheTechniker();
    void cbNummerAfterUpdateField();
    void grdSplitAfterUpdateField(TField* Field);
    void grdSplitCalcCellColors(TField* Field, TColor& AFont);
    // The article search (the article table stands on the chosen row on 1).
    std::function<int(TTable& Artikel)> ArtikelSuche;
    std::function<int(TTable& Adressen)> AdressSuche;

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void Aktivieren();
    void SummenZeigen();
    void Weiter(TDBGrid* Grid, int Zellen);
    void Links(TDBGrid* Grid);
    void Runter(TDBGrid* Grid);
    void Ablehnen();

    TfrmMain& H;
    bool Aktiviert = false;
};

// The dialog as the voucher-line rebuild creates it through the plan
// session's factory.
class TTitelBelegFenster : public TTitelBelegDialog {
public:
    TTitelBelegFenster(TfrmMain& Host, QWidget* Owner);
    void Vorbereiten(TDataSet& Zeilen, bool TechnikerPruefen, bool WahlAnbieten) override;
    int ShowModal() override;
    QWidget* Widget() override { return Form.get(); }
    std::unique_ptr<TdlgTitelBeleg> Form;

private:
    TDataSet* Zeilen = nullptr;
    bool Techniker = true, Wahl = false;
};

class TDialogFabrik;
// Registers the title-positions and the voucher-split dialogs.
void BelegDialogeRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner);
