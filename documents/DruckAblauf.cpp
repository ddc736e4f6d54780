/*
 * Lets the user choose what to print from the plan and starts it. A click posts the booking, works
 * out which buttons apply, shows the choice dialog and hands its result to Ausfuehren, which opens
 * a further dialog or calls a print of the plan session. Guard objects bring back the level shown
 * after steps that move it. DruckDialogeRegistrieren supplies two of the dialogs under the names
 * used when showing them, so it has to run before the first click.
 */
#include "documents/DruckAblauf.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "documents/FormularAuswahl.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

}  // namespace

bool TDruckAblauf::PraxisAngeboten() const
{
    const TPlanSitzung& Z = Sitzung;
    if (!Settings.SendPraxisBeleg || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty() ||
        !Z.tblBuchung.FieldByName(S("Praxis")).AsBoolean())
        return false;
    // The practice system prints its own cost plan for the levels it handed over.
    if (Z.ModusDsWin) {
        // Level 1 depends on imported standard care, levels 2 to 99 on an imported therapy plan.
        // With only the therapy plan imported, level 3 is refused while levels 1 and 100 are still
        // offered.
        const int Ebene = Z.AktuelleEbene();
        if (Z.StandardCareImported && Ebene == 1)
            return false;
        if (Z.TherapyPlanImported && Ebene >= 2 && Ebene <= 99)
            return false;
    }
    return true;
}

TDruckKnoepfe TDruckAblauf::Sichtbar() const
{
    const bool Praxis = PraxisAngeboten();
    // The position decides the button, so the order must match TDruckKnoepfe. Praxis and SendAAEE
    // each govern two buttons, and the sixth is shown regardless of settings.
    return {Settings.SendKostenanfrage, Settings.SendLaborAuftrag, Settings.SendLaborBeleg, Praxis,
            Settings.SendPatInfo,       true,                      Praxis,                 Settings.SendAAEE,
            Settings.SendAAEE};
}

void TDruckAblauf::btnDruckenClick(bool SenderSenden)
{
    TPlanSitzung& Z = Sitzung;
    // Pending edits are stored first, so whatever runs next finds them in the booking.
    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Post();
    // Sending skips the choice dialog and goes straight to the patient information, if a handler
    // is set.
    if (SenderSenden) {
        if (Z.PatientenInfoLauf)
            Z.PatientenInfoLauf(true);
        return;
    }
    // Clears a send mode left over from earlier, since everything chosen below is a print.
    SendeModus = false;
    const TDruckKnoepfe Knoepfe = Sichtbar();
    const int Wahl = Z.Dialoge.Zeigen(S("TdlgDruckAuswahl"), [&Knoepfe](TPlanDialog& D) {
        // The cast gives null when the dialog is not the real window, such as a test double; the
        // buttons are then not set.
        if (auto* F = DialogFenster<TdlgDruckAuswahl>(D))
            F->KnoepfeSetzen(Knoepfe);
    });
    Z.DruckAuswahlErgebnis = Wahl;
    Ausfuehren(Wahl);
}

void TDruckAblauf::Ausfuehren(int Wahl)
{
    TPlanSitzung& Z = Sitzung;
    switch (Wahl) {
    case dwKostenanfrage: {
        // Must be created before the tooth chart page is entered, as it remembers the level and
        // restores it once the dialog has closed.
        const TZahnkreuzEbeneBewahren Ebene(Z);
        // Entering the page may alter the plan's data; run this way, it does not count as a change
        // by the user.
        Z.OhneAenderungsMarke([&Z] { Z.tshZahnkreuzEnter(); });
        Z.Dialoge.Zeigen(S("TdlgKostenAnfrage"));
        break;
    }
    case dwLaborauftrag: {
        const TZahnkreuzEbeneBewahren Ebene(Z);
        Z.OhneAenderungsMarke([&Z] { Z.tshZahnkreuzEnter(); });
        Z.Dialoge.Zeigen(S("TdlgLaborAuftrag"));
        break;
    }
    case dwLaborkalkulation:
        Z.LaborKalkulationDrucken(Settings.DruckAnzahl[0]);
        break;
    case dwPraxiskalkulation:
        Z.PraxisKalkulationDrucken(Settings.DruckAnzahl[0]);
        break;
    case dwLoesungsvorschlaege:
        Z.PlanVergleichZeigen();
        break;
    case dwHKPFormulare: {
        // The check leaves a plan without standard care on level 1.
        const TZahnkreuzEbeneBewahren Ebene(Z);
        // The form choice opens only when the standard care check succeeds; otherwise just the
        // level is put back.
        if (Z.RegelversorgungPruefen())
            Z.Dialoge.Zeigen(S("TdlgFormularAuswahl"), [](TPlanDialog& D) {
                if (auto* F = DialogFenster<TdlgFormularAuswahl>(D))
                    F->HelpContext = 79;
            });
        break;
    }
    case dwAnkaufanfrage:
        Z.AnkaufanfrageDrucken();
        break;
    case dwEinverstaendnis:
        Z.EinverstaendnisDrucken();
        break;
    case dwPatienteninformation:
        if (Z.PatientenInfoLauf)
            Z.PatientenInfoLauf(false);
        break;
    // Any other result, such as a dialog closed without a choice, prints nothing.
    default:
        break;
    }
}

void TDruckAblauf::PlanVergleichZeigen()
{
    // The comparison only shows the levels: whatever it loads and stores on
    // the way back is no change of the user's to ask about.
    Sitzung.OhneAenderungsMarke([this] { PlanVergleichAnzeigen(); });
}

void TDruckAblauf::PlanVergleichAnzeigen()
{
    TPlanSitzung& Z = Sitzung;
    // Each compared level loads its kind of work, cost bearers, pictures,
    // switches and fee into the booking; the level shown comes back with its
    // own at the end.
    const TEbenenBesuch Besuch(Z);
    Z.Dialoge.Zeigen(S("TfrmPlanVergleich"), [](TPlanDialog& D) {
        // The help page follows the mode: 78 while sending, 77 while printing.
        if (auto* F = dynamic_cast<TForm*>(D.Widget()))
            F->HelpContext = SendeModus ? 78 : 77;
    });
}

void DruckDialogeRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner)
{
    Dialoge.Registrieren(S("TdlgDruckAuswahl"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgDruckAuswahl>>(std::make_unique<TdlgDruckAuswahl>(Owner),
                                                                  [](TdlgDruckAuswahl& D) { return D.ShowModal(); });
    });
    // The session is captured by reference and used when the dialog is built, so it must outlive
    // this registration.
    Dialoge.Registrieren(S("TdlgFormularAuswahl"), [&Sitzung] {
        return std::make_unique<TFensterDialog<TdlgFormularAuswahl>>(
            std::make_unique<TdlgFormularAuswahl>(Sitzung), [](TdlgFormularAuswahl& D) { return D.ShowModal(); });
    });
}
