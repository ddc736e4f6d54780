#pragma once
// "Material-Auswahl": the materials of one plan level of a booking, on the
// statutory and the private side. The upper list shows the articles of the
// chosen material group, the lower one the level's material rows; the rules
// are TMaterialAuswahl's, the form gathers the user's input and shows its
// state. Created by its caller, Execute once, freed by the caller.
#include "costing/TMaterialAbfrage.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/TForm.h"
#include "plan/MaterialAuswahl.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TDialogFabrik;
class TJXUpDown;
class TPlanSitzung;
class TSpeedButton;

class TdlgMaterial : public TForm {
public:
    explicit TdlgMaterial(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TdlgMaterial() override;

    // Statutory counts and private counts in group order; shown: the modal
    // result; silent: no window shows and the result is 1.
    int Execute(int Buchung, int Ebene, double KasseGold, double KasseFront, double KasseSeite, double KasseTeile,
                int Seite, double PrivatGold, double PrivatFront, double PrivatSeite, double PrivatTeile,
                const QString& LaborNr, bool Zeigen);

    void cbMatgruppeChange();
    void AddBtnClick();
    void DelBtnClick();
    void ClrBtnClick();
    void btnEinlesenClick();
    void btnKasseClick();
    void btnPrivatClick();
    // Shows the rules' state in the controls.
    void Anwenden();

    TMaterialAuswahl Auswahl;

    QComboBox* cbMatgruppe;
    TDBGrid* grdMaterial;
    QLineEdit* edMenge;
    TJXUpDown* udMenge;
    QPushButton* AddBtn;
    TSpeedButton* btnKasse;
    TSpeedButton* btnPrivat;
    QPushButton* ClrBtn;
    QPushButton* DelBtn;
    QPushButton* btnEinlesen;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;
    TDBGrid* grdMatPos;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    // Runs a handler at the dialog's edge: errors are shown, the controls updated.
    void Handle(const std::function<void()>& Handler);
    void grdMatPosKeyDown(int& Key, TShiftState Shift);
    bool Anwendend = false;
};

// The material question of the plan screen, registered in its dialog factory
// under "TdlgMaterial". The silent run makes no window at all.
class TMaterialFenster : public TMaterialAbfrage {
public:
    TMaterialFenster(TPlanSitzung& S, QWidget* O) : Sitzung(S), Owner(O) {}
    int Execute(int Buchung, int Ebene, const TMaterialStueck& Kasse, int Seite, const TMaterialStueck& Privat,
                const QString& LaborNr, bool Zeigen) override;
    // The dialog for the session's booking and level, with no units counted.
    int ShowModal() override;

private:
    TPlanSitzung& Sitzung;
    QWidget* Owner;
};

void MaterialDialogRegistrieren(TDialogFabrik& Fabrik, TPlanSitzung& Sitzung, QWidget* Owner);
