#pragma once
// The plan screen's print button: which documents the print choice offers,
// the choice itself and the run of the chosen document; and the plan
// comparison, after which the chart returns to the level it showed.
#include "documents/DruckAuswahl.h"

class QWidget;
class TDialogFabrik;
class TPlanSitzung;

class TDruckAblauf {
public:
    explicit TDruckAblauf(TPlanSitzung& S) : Sitzung(S) {}

    // SenderSenden: called by the send choice with the send button, which
    // goes straight to the patient information.
    void btnDruckenClick(bool SenderSenden);
    void PlanVergleichZeigen();

    // The document buttons the settings, the booking and a practice-system
    // hand-over leave visible, in stacking order.
    TDruckKnoepfe Sichtbar() const;
    // The practice calculation (and with it the HKP and forms) is offered.
    bool PraxisAngeboten() const;

private:
    void Ausfuehren(int Wahl);
    void PlanVergleichAnzeigen();
    TPlanSitzung& Sitzung;
};

// Registers the print choice and the form choice with the plan session's
// dialog factory.
void DruckDialogeRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner);
