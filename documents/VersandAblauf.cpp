/*
 * Takes a click on the send button from the pending booking edit through the choice dialog to the
 * routine of the chosen document. The dialog's modal result leads from the choice to the run, and
 * Ausfuehren branches on it. Send mode is a global flag, so guard objects switch it by scope and
 * clear it even when a routine raises. The same pattern covers the button states and the globals
 * that name an open window.
 */
#include "documents/VersandAblauf.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "costing/TBelegVorgang.h"
#include "documents/ArchivModul.h"
#include "documents/DruckAblauf.h"
#include "documents/FormularAuswahl.h"
#include "lib/jximports/controls/TForm.h"
#include "patients/TdlgMailStapel.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"

TdlgMailStapel* dlgMailStapel = nullptr;

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Send mode for the duration of one document routine.
struct TSendeModusAn {
    TSendeModusAn() { SendeModus = true; }
    ~TSendeModusAn() { SendeModus = false; }
    TSendeModusAn(const TSendeModusAn&) = delete;
    TSendeModusAn& operator=(const TSendeModusAn&) = delete;
};

// How every send run ends, whichever way it leaves: send mode off,
// "&Drucken" as before the click, "&Senden" as the screen allows it. The
// routines that disable the buttons put them back themselves, but not
// when they raise half-way.
class TLaufEnde {
public:
    // Made before the run can disable a button, so DruckenVorher holds the state at the click.
    explicit TLaufEnde(TPlanSitzung& S) : Sitzung(S), DruckenVorher(S.Anzeige.btnDrucken.Enabled) {}
    ~TLaufEnde()
    {
        SendeModus = false;
        Sitzung.Anzeige.btnDrucken.Enabled = DruckenVorher;
        Sitzung.Anzeige.btnSenden.Enabled = Sitzung.SendenMoeglich();
    }
    TLaufEnde(const TLaufEnde&) = delete;
    TLaufEnde& operator=(const TLaufEnde&) = delete;

private:
    TPlanSitzung& Sitzung;
    bool DruckenVorher;
};

// A global that names a window only while the window is shown.
template <class T>
class TSolangeOffen {
public:
    // Does not set the global; the callback handed to Zeigen does. Declared before that call, so a
    // raise out of the dialog leaves no stale pointer.
    explicit TSolangeOffen(T*& G) : Global(G) {}
    ~TSolangeOffen() { Global = nullptr; }
    TSolangeOffen(const TSolangeOffen&) = delete;
    TSolangeOffen& operator=(const TSolangeOffen&) = delete;

private:
    T*& Global;
};

std::function<void(TPlanDialog&)> MitHilfe(int Thema)
{
    return [Thema](TPlanDialog& D) {
        if (auto* F = dynamic_cast<TForm*>(D.Widget()))
            F->HelpContext = Thema;
    };
}

}  // namespace

TVersandKnoepfe TVersandAblauf::Angebot() const
{
    const bool Praxis = TDruckAblauf(Sitzung).PraxisAngeboten();
    TVersandKnoepfe K;
    // The places follow the button order of TVersandKnoepfe, not the numbers in TVersandWahl:
    // place 5, the proposed solutions, is always offered, and places 3 and 6, practice costing and
    // HKP forms, share one answer.
    K.Sichtbar = {Settings.SendKostenanfrage, Settings.SendLaborAuftrag, Settings.SendLaborBeleg, Praxis,
                  Settings.SendPatInfo,       true,                      Praxis,                 Settings.SendAAEE,
                  Settings.SendAAEE,          Settings.SendPatInfo,      Settings.SendZahnkreuz};
    K.Stapel = Settings.SendKostenanfrage || Settings.SendLaborAuftrag || Settings.SendLaborBeleg ||
               Settings.SendPraxisBeleg || Settings.SendPatInfo;
    // The module is looked for only when one of its hand-overs is offered.
    if (Settings.SendPatInfo || Settings.SendZahnkreuz)
        K.ModulVerfuegbar = ArchivModulVerfuegbar();
    return K;
}

void TVersandAblauf::btnSendenClick()
{
    TPlanSitzung& Z = Sitzung;
    // An open edit is written first, so the offer and the run work on the booking as entered; if
    // Post raises, neither starts.
    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Post();
    const TLaufEnde Ende(Z);
    const TVersandKnoepfe Knoepfe = Angebot();
    const int Wahl = Z.Dialoge.Zeigen(S("TdlgVersandAuswahl"), [&Knoepfe](TPlanDialog& D) {
        if (auto* F = DialogFenster<TdlgVersandAuswahl>(D))
            F->KnoepfeSetzen(Knoepfe);
    });
    // Stored before the run, a cancel included; Ausfuehren does nothing for a result it has no
    // case for.
    Z.DruckAuswahlErgebnis = Wahl;
    Ausfuehren(Wahl);
}

// Branches with guards need their own braces, because a case label may not jump past an
// initialised local. Guards go in reverse order of declaration, so Ebene ends while send mode is
// still on.
void TVersandAblauf::Ausfuehren(int Wahl)
{
    TPlanSitzung& Z = Sitzung;
    switch (Wahl) {
    case vwKostenanfrage: {
        const TSendeModusAn An;
        const TZahnkreuzEbeneBewahren Ebene(Z);
        Z.tshZahnkreuzEnter();
        Z.PendingVoucherKind = 4;
        Z.Dialoge.Zeigen(S("TdlgKostenAnfrage"), MitHilfe(50));
        break;
    }
    case vwLaborauftrag: {
        const TSendeModusAn An;
        const TZahnkreuzEbeneBewahren Ebene(Z);
        Z.tshZahnkreuzEnter();
        Z.PendingVoucherKind = 8;
        const TSolangeOffen<TLaborAuftragDialog> Offen(dlgLaborAuftrag);
        Z.Dialoge.Zeigen(S("TdlgLaborAuftrag"), [](TPlanDialog& D) {
            // MitHilfe's result is called on the spot, since Zeigen gets one callback and this one
            // also publishes the window.
            MitHilfe(51)(D);
            if (auto* L = dynamic_cast<TLaborAuftragDialog*>(D.Widget()))
                dlgLaborAuftrag = L;
        });
        break;
    }
    case vwLaborkalkulation: {
        const TSendeModusAn An;
        Z.LaborKalkulationDrucken(1);
        break;
    }
    case vwPraxiskalkulation: {
        const TSendeModusAn An;
        Z.PraxisKalkulationDrucken(1);
        break;
    }
    case vwPatienteninformation:
    case vwPatInfoArchivModul:
        // On a chart page the run takes the patient information, not the tooth cross.
        SeiteNachVorn(TPlanSeite::tshZahnschemaPhoto);
        Z.PatInfoSenden(Wahl == vwPatienteninformation);
        break;
    case vwZahnkreuzArchivModul:
        SeiteNachVorn(TPlanSeite::tshZahnkreuz);
        Z.PatInfoSenden(false);
        break;
    case vwMailStapel: {
        const TSolangeOffen<TdlgMailStapel> Offen(dlgMailStapel);
        Z.Dialoge.Zeigen(S("TdlgMailStapel"), [&Z](TPlanDialog& D) {
            // The global is set before the messages are processed, so code run from there can
            // already reach the window.
            dlgMailStapel = DialogFenster<TdlgMailStapel>(D);
            Z.NachrichtenVerarbeiten();
        });
        break;
    }
    case vwAnkaufanfrage: {
        const TSendeModusAn An;
        Z.AnkaufanfrageDrucken();
        break;
    }
    case vwEinverstaendnis: {
        const TSendeModusAn An;
        Z.EinverstaendnisDrucken();
        break;
    }
    case vwLoesungsvorschlaege: {
        const TSendeModusAn An;
        Z.PlanVergleichZeigen();
        break;
    }
    case vwHKPFormulare: {
        // The check leaves a plan without standard care on level 1.
        const TZahnkreuzEbeneBewahren Ebene(Z);
        // Ebene stands outside the if to cover the check as well; send mode goes on only once the
        // check has passed.
        if (Z.RegelversorgungPruefen()) {
            const TSendeModusAn An;
            Z.Dialoge.Zeigen(S("TdlgFormularAuswahl"), MitHilfe(80));
        }
        break;
    }
    default:
        break;
    }
}

void TVersandAblauf::SeiteNachVorn(TPlanSeite Seite)
{
    TPlanSitzung& Z = Sitzung;
    if (Z.Anzeige.AktiveSeite == Seite)
        return;
    Z.PageControl1Change(Seite);
}

void TVersandAblauf::PatInfoSenden(bool MailModus)
{
    // Assigned both ways, so false also ends a mode left on. It is still set on return; in a run
    // from btnSendenClick, TLaufEnde clears it.
    SendeModus = MailModus;
    Sitzung.btnDruckenClick(true);
}

void VersandDialogeRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner)
{
    Dialoge.Registrieren(S("TdlgVersandAuswahl"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgVersandAuswahl>>(
            std::make_unique<TdlgVersandAuswahl>(Owner), [](TdlgVersandAuswahl& D) { return D.ShowModal(); });
    });
}
