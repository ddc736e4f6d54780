#pragma once
// "Modell/Artikulator - Auswahl": the models or articulators of the current
// booking and plan level for one special symbol (-4 models, -7
// articulators). The upper list shows the symbol's jumbos, the lower one
// the plan records of the symbol; "H&inzufügen" writes one record per
// ticked jaw, "&Löschen" and "L&eeren" remove them. For the models a search
// field narrows the jumbos by the start of their names.
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDBGrid;
class TPlanSitzung;

class TdlgModelle : public TForm {
public:
    explicit TdlgModelle(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TdlgModelle() override;

    // Ticks "UK" alone when Unterkiefer, else "OK" alone, and remembers the
    // symbol the caller shows the dialog for.
    void Vorbelegen(int Symbol, bool Unterkiefer);
    int VorgabeSymbol() const { return Vorgabe; }
    // Shows the dialog for the symbol modally: 1 on OK, else -1. The two
    // numbers are kept and not used.
    int ShowSelection(int Symbol, double Wert1, double Wert2);
    // The part of ShowSelection before the dialog shows.
    void Vorbereiten(int Symbol);

    void btnHinzufuegenClick();
    void btnLoeschenClick();
    void btnLeerenClick();
    void edSucheKeyUp();
    // Closes the plan records and gives the jumbo table its order back.
    void Schliessen();

    QLabel* Label1;
    QLabel* lblSuche;
    QLineEdit* edSuche;
    TDBGrid* grdJumbo;
    TDBGrid* grdPlanung;
    QCheckBox* chbOK;
    QCheckBox* chbUK;
    QSpinBox* edMenge;
    QPushButton* btnHinzufuegen;
    QPushButton* btnLoeschen;
    QPushButton* btnLeeren;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    TTable tblPlanung;
    TDataSource dsPlanung;

protected:
    void FormClose(TCloseAction& Action) override;

private:
    void tblPlanungCalcFields(TDataSet& DataSet);
    void SatzSchreiben(int Zahn);

    TPlanSitzung& Sitzung;
    int Symbol = 0;
    int Vorgabe = 0;
    double Wert1 = 1.0, Wert2 = 1.0;
    TDataSource* JumboMaster = nullptr;
    QString JumboMasterFelder;
    bool Geschlossen = false;
};
