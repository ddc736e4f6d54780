// The tooth menu of the chart: its captions and visibility each time it
// opens, where btnBearbeiten opens it, and the plan of one tooth or of the
// whole level in the per-tooth planning dialog.
#include "plan/PlanSitzung.h"

#include "core/PrGlobal.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/TIniFile.h"
#include "plan/PlanCursor.h"

namespace {
// The site-wide support switch, read anew each time.
bool SupportModus()
{
    // An ini file that cannot be read counts as support switched off: the menu then opens without
    // the support entries instead of failing.
    try {
        return TIniFile(IniFileName(0)).ReadBool(QStringLiteral("Vorgaben"), QStringLiteral("Support"), false);
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

void TPlanSitzung::puZahnPopup()
{
    // Levels 0 and 100 carry findings, level 1 the standard care; above that the therapy plans
    // count from one, so level 3 gives "2. Therapieplan löschen".
    const int Ebene = AktuelleEbene();
    if (Ebene == 0 || Ebene == 100)
        puZahn.cmPlanungLeeren.Caption = QStringLiteral("Befund &löschen");
    else if (Ebene == 1)
        puZahn.cmPlanungLeeren.Caption = QStringLiteral("Regelversorgung &löschen");
    else
        puZahn.cmPlanungLeeren.Caption = QString::number(Ebene - 1) + QStringLiteral(". Therapieplan &löschen");
    puZahn.cmGesamtePlanungLoeschen.Caption = QStringLiteral("Befund und alle Planungen l&öschen");
    puZahn.cmLastPlanUndo.Caption = QStringLiteral("Letzte Planung(en) &rückgängig");
    puZahn.cmLastPlanUndo.Enabled = !UndoListe.empty();
    // Tooth numbers start at 11. A PopupZahn of 0, as btnBearbeitenClick sets it, lands in the
    // branch for the whole plan, and cmPlanungAufZahnAnzeigenClick splits at the same limit.
    if (PopupZahn > 10) {
        puZahn.cmPlanungAufZahnAnzeigen.Caption = QStringLiteral("Planung auf Zahn anzeigen");
        puZahn.cmPlanungAufZahnAnzeigen.ImageIndex = 25;
    } else {
        puZahn.cmPlanungAufZahnAnzeigen.Caption = QStringLiteral("gesamte Planung anzeigen");
        puZahn.cmPlanungAufZahnAnzeigen.ImageIndex = 19;
    }
    const bool AufPlanung = Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto;
    puZahn.cmProthetikfreistellen.Visible = AufPlanung;
    if (AufPlanung) {
        puZahn.cmPrOhneZK.Visible = ProthetikFreistellen || puZahn.cmNurPrimaer.Checked;
        puZahn.cmHintergrundfarbe.Visible = puZahn.cmPrOhneZK.Checked;
    } else {
        puZahn.cmHintergrundfarbe.Visible = true;
    }
    puZahn.N4.Visible = true;
    const bool Support = SupportModus();
    puZahn.cmPruefAssi.Visible = Support;
    puZahn.cmPosListe.Visible = Support;
    puZahn.N2.Visible = Support;
    // This test comes first in both conditions below, so a closed or empty booking table is never
    // asked for its fields.
    const bool Buchung = tblBuchung.Active() && !tblBuchung.IsEmpty();
    puZahn.btnTypischAdd.Visible = Buchung && tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() == 0;
    puZahn.btnTypischAdd.Enabled =
        Buchung && !tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString().isEmpty();
}

// Opening from the button concerns no single tooth, so PopupZahn goes to 0 first. The result is
// the place for the menu, 130 to the left of the chart's centre.
QPoint TPlanSitzung::btnBearbeitenClick(const QPoint& SchemaMitte)
{
    PopupZahn = 0;
    return SchemaMitte - QPoint(130, 0);
}

void TPlanSitzung::cmPlanungAufZahnAnzeigenClick()
{
    // Pending booking changes are stored before the dialog opens, and the row goes straight back
    // into edit mode, so the user's editing carries on as before.
    if (InBearbeitung(tblBuchung)) {
        tblBuchung.Post();
        tblBuchung.Edit();
    }
    // The dialog is created on the first call and kept for later ones. That is why the tooth
    // filter is taken off again after it closes.
    if (!ZahnPlanungDialog)
        ZahnPlanungDialog = Dialoge.Erzeugen(QStringLiteral("TdlgZahnPlanung"));
    Dialoge.Aufrufe << QStringLiteral("TdlgZahnPlanung");
    auto* Dialog = dynamic_cast<TZahnPlanungDialog*>(ZahnPlanungDialog.get());
    TZahnPlanungVorgaben V;
    V.PraxisSichtbar = tblBuchung.Active() && !tblBuchung.IsEmpty() &&
                       tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean();
    if (PopupZahn > 10) {
        V.Filter = QStringLiteral("Zahn=") + QString::number(PopupZahn);
        V.Caption = QStringLiteral("Planung auf Zahn [") + QString::number(PopupZahn) + QLatin1Char(']');
    } else {
        V.Caption = QStringLiteral("gesamte Planung");
    }
    bool Geaendert = false;
    if (Dialog)
        Dialog->Vorbereiten(V);
    if (ZahnPlanungDialog) {
        Geaendert = ZahnPlanungDialog->ShowModal() == mrOk;
        if (Dialog)
            Dialog->FilterAus();
    }
    // Only a dialog closed with OK marks the sums as outdated and redraws the chart;
    // SummenBerechnen and the notice to the form follow after a cancel too.
    if (Geaendert) {
        ZahnschemaNeuZeichnen();
        SummenVeraltet = true;
    }
    SummenBerechnen();
    Anzeige.Melden();
}
