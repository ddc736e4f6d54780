#pragma once
// The plan screen's send button: which choices the send dialog offers, the
// choice itself and the run of the chosen document in send mode, the
// hand-overs to the archive module and the mail stack.
//
// Every run ends as a print run does, also when its routine raises: send
// mode cleared, "&Drucken" as it was before the click and "&Senden" as the
// screen allows it. The error itself travels on to the screen's edge.
#include "documents/VersandAuswahl.h"

class QWidget;
class TDialogFabrik;
class TdlgMailStapel;
class TPlanSitzung;
enum class TPlanSeite;

class TVersandAblauf {
public:
    explicit TVersandAblauf(TPlanSitzung& S) : Sitzung(S) {}

    void btnSendenClick();
    // Send mode as asked, then the patient-information run with the send
    // button as sender: mailed in mail mode, else handed to the archive
    // module (the tooth cross when the tooth-cross page is in front).
    void PatInfoSenden(bool MailModus);

    // What the settings, the booking, a practice-system hand-over and the
    // archive module leave on offer.
    TVersandKnoepfe Angebot() const;

private:
    void Ausfuehren(int Wahl);
    // Brings a page to the front through the page-change handler, unless
    // it is in front already.
    void SeiteNachVorn(TPlanSeite Seite);
    TPlanSitzung& Sitzung;
};

// Registers the send choice with the plan session's dialog factory.
void VersandDialogeRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner);

// The mail stack while the send choice shows it.
extern TdlgMailStapel* dlgMailStapel;
