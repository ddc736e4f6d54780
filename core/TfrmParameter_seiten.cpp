// The pages "Drucker", "E-Mail" and "Benutzer" of the settings dialog. The
// frame calls each of them at every step (TSeitenSchritt): creation, show,
// its save step, page change and close. Their controls are built in
// TfrmParameter_drucker.cpp, TfrmParameter_email.cpp and TfrmParameter_benutzer.cpp.
#include "core/TfrmParameter.h"

#include "core/TBenutzerPflege.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QTabWidget>

void TfrmParameter::DruckerSeite(TSeitenSchritt Schritt)
{
    switch (Schritt) {
    case TSeitenSchritt::Erstellen: DruckerBauen(); break;
    case TSeitenSchritt::Laden: DruckerLaden(); break;
    case TSeitenSchritt::Speichern: DruckerSpeichern(); break;
    default: break;
    }
}

void TfrmParameter::EMailSeite(TSeitenSchritt Schritt)
{
    switch (Schritt) {
    case TSeitenSchritt::Erstellen: EMailBauen(); break;
    case TSeitenSchritt::Laden: EMailLaden(); break;
    case TSeitenSchritt::Speichern: EMailSpeichern(); break;
    default: break;
    }
}

void TfrmParameter::BenutzerSeite(TSeitenSchritt Schritt)
{
    switch (Schritt) {
    case TSeitenSchritt::Erstellen:
        BenutzerBauen();
        break;
    case TSeitenSchritt::Betreten:
        if (frmMain && !frmMain->CheckUserRight(QStringLiteral("BenutzerBearbeiten"), true)) {
            pgcParameter->setCurrentWidget(tshStammdaten);
            return;
        }
        pnlBenutzer->show();
        BenutzerZustand();
        break;
    case TSeitenSchritt::Verlassen:
        pnlBenutzer->hide();
        break;
    case TSeitenSchritt::Schliessen:
        BenutzerErlaubenSchliessen = true;
        if (!frmMain)
            return;
        if (!BenutzerEingabeAbschliessen()) {
            BenutzerErlaubenSchliessen = false;
            return;
        }
        // A user still being edited is cancelled only when the dialog
        // really closes; a refused close leaves it, and the page, as they were.
        BenutzerErlaubenSchliessen = Benutzer().SchliessenErlaubt();
        if (BenutzerErlaubenSchliessen)
            Benutzer().Verwerfen();
        break;
    default:
        break;
    }
}

TBenutzerPflege& TfrmParameter::Benutzer()
{
    if (!BenutzerRegeln)
        BenutzerRegeln = std::make_unique<TBenutzerPflege>(frmMain->tblUser);
    return *BenutzerRegeln;
}

// A user typed on the page counts as part of the settings: saving the dialog
// stores it, and any other close asks before it is dropped. False keeps the
// dialog open (a refused post, or the question cancelled).
bool TfrmParameter::BenutzerEingabeAbschliessen()
{
    TBenutzerPflege& B = Benutzer();
    if (!B.Bearbeitet() || !B.Eingegeben())
        return true;
    const bool Sichern = ModalResult() == mrOk || ModalResult() == mrParameterDienst;
    if (!Sichern) {
        MessageBeep(TBeepKind::Warning);
        switch (MessageDlg(QStringLiteral("Sollen die Änderungen am Benutzer noch gespeichert werden ?"), mtConfirmation,
                           mbYesNoCancel)) {
        case mrYes: break;
        case mrNo: return true;
        default: return false;
        }
    }
    const bool Gespeichert = B.Speichern();
    BenutzerZustand();
    return Gespeichert;
}
