#pragma once
// "3D-Ansichten": the current booking in a findings view and a plan view
// side by side, each turned to front, sides, jaws or the jaws with the
// prosthetics free-standing, with the patient's face optionally overlaid.
// Views are collected into a print list of at most 14 pictures, printed or
// sent as the 3D patient information; the selection can be stored as the
// station's default and is offered again when the window opens.
#include "documents/Ansicht3D.h"
#include "documents/PatInfo3D.h"
#include "lib/jximports/controls/TForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TDialogFabrik;
class TGZSAnsicht;
class TPlanSitzung;
struct TAnsichtVorgaben;

class TfrmGzsAnsicht : public TForm {
public:
    TfrmGzsAnsicht(TPlanSitzung& S, QWidget* Owner = nullptr);
    ~TfrmGzsAnsicht() override;

    // The plan screen's presets: both views and the print options.
    void Vorbereiten(const TAnsichtVorgaben& V);
    void ZeigeBefundAnsicht(int Buchung, int Ebene);
    void ZeigePlanungAnsicht(int Buchung, int Ebene);
    void KieferBilderLaden(bool Befund, bool Planung);

    TGZSAnsicht* AnsichtBefund;
    TGZSAnsicht* AnsichtPlanung;
    QToolButton* sbBefund[7];   // front, right, left, upper, lower, upper and lower free-standing
    QToolButton* sbPlanung[7];
    QToolButton* sbBefundFace;
    QToolButton* sbPlanungFace;
    QCheckBox* chbBefundDrucken;
    QCheckBox* chbPlanungDrucken;
    QComboBox* cbBefundNr;
    QComboBox* cbPlanungNr;
    QListWidget* lbDrulist;
    QLabel* Image1;
    QPushButton *btnUp, *btnDn, *btnDl;
    QCheckBox *chbMitPatAnteil, *chbMitInfoText, *chbLaborKalkulation, *chbPraxisKalkulation, *chbExportAnDsWin;
    QPushButton *btnDrucken, *btnSenden, *btnMappeDrucken, *btnMappeSenden;
    QPushButton *btnVorgabe, *btnAllesWeg, *btnHelp, *btnCancel;

    TDruckliste3D Druckliste;
    TAnsicht3DOptionen Optionen;

    // Handlers (public for the tests).
    void ErsteAktivierung();
    void AnsichtWaehlen(bool Befund, int Art);
    void FaceClick(bool Befund);
    void chbBefundDruckenClick(bool Befund, bool Gedrueckt);
    void lbDrulistClick();
    void btnUpClick();
    void btnDnClick();
    void btnDlClick();
    void btnAllesWegClick();
    void btnVorgabeClick();
    void cbBefundNrCloseUp();
    void cbPlanungNrCloseUp();
    void btnDruckenClick(TPatInfo3DDruck::TKnopf Knopf);
    void AnsichtSpeichern(bool Befund);
    void Schliessen();

    int Buchung() const { return BuchungsNr; }
    int BefundEbene() const { return BefEbene; }
    int PlanEbene() const { return PlEbene; }
    // Whether a stored preset was found (test seam).
    bool VorgabeVorhanden() const { return VorgabeDa; }

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void FormCreate();
    void ListeAnzeigen();
    void KnoepfeAnzeigen(bool Befund);
    void Neuzeichnen(bool Befund);
    bool Fragen(bool Befund, const QString& Name, bool& Alle, bool& Abbruch);
    TGZSAnsicht* Ansicht(bool Befund) const { return Befund ? AnsichtBefund : AnsichtPlanung; }
    QString EintragName(bool Befund) const;

    TPlanSitzung& Sitzung;
    int BuchungsNr = 0;
    int BefEbene = 0;
    int PlEbene = 1;
    int StartEbene = 0;
    bool ErsteAktivierungOffen = true;
    bool VorgabeDa = false;
    bool GeschlossenGeschrieben = false;
    bool VomTestlauf = false;
};

// Registers the window with the plan session's dialog factory.
void Ansicht3DRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner);
