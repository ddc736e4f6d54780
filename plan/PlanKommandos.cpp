// The remaining commands of the plan screen: the chart's display options in
// the tooth menu, the whole plan in the per-tooth planning dialog, the
// deletion of the whole plan, the help menu with its two requests that end
// the screen (table check, catalogue update) and the dialogs the tooth menu,
// the help menu and the toolbar open.
#include "plan/PlanSitzung.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/LaborPositionen.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanCursor.h"
#include "plan/TdlgPosListe.h"
#include "platform/help/HelpService.h"
#include "platform/os/FileNames.h"

#include <QColorDialog>
#include <QComboBox>

namespace {
const QChar CR(13);
constexpr TColor Weiss = TColor(0xFFFFFF);
}  // namespace

void TPlanSitzung::BuchungNachbuchen()
{
    if (!tblBuchung.Active() || !InBearbeitung(tblBuchung))
        return;
    tblBuchung.Post();
    tblBuchung.Edit();
}

// ---------------------------------------------------------------------------
// Display options

void TPlanSitzung::cmProthetikfreistellenClick()
{
    ProthetikFreistellen = !ProthetikFreistellen;
    puZahn.cmProthetikfreistellen.Checked = ProthetikFreistellen;
    if (ProthetikFreistellen) {
        puZahn.cmHintergrundfarbe.Visible = true;
        BuchungNachbuchen();
        Schema->SetColor(Settings.GZSFarbe);
    } else {
        puZahn.cmHintergrundfarbe.Visible = false;
        Schema->SetColor(Weiss);
    }
    ZahnSchemaPhoto().PrFrei = ProthetikFreistellen;
    ZahnschemaNeuZeichnen();
    Anzeige.Melden();
}

void TPlanSitzung::cmPrOhneZKClick()
{
    Settings.PrOhneZK = !Settings.PrOhneZK;
    puZahn.cmPrOhneZK.Checked = Settings.PrOhneZK;
    if (Settings.PrOhneZK) {
        BuchungNachbuchen();
        Schema->SetColor(Settings.GZSFarbe);
        puZahn.cmHintergrundfarbe.Visible = true;
    } else {
        puZahn.cmHintergrundfarbe.Visible = false;
        Schema->SetColor(Weiss);
    }
    ZahnSchemaPhoto().PrOhneZK = Settings.PrOhneZK;
    ZahnschemaNeuZeichnen();
    SaveSettings();
    Anzeige.Melden();
}

void TPlanSitzung::cmNurPrimaerClick()
{
    const bool Neu = !Schema->NurPrimaer();
    Schema->SetNurPrimaer(Neu);
    puZahn.cmNurPrimaer.Checked = Neu;
    ZahnSchemaPhoto().PrOhneZK = Settings.PrOhneZK;
    ZahnschemaNeuZeichnen();
    Anzeige.Melden();
}

void TPlanSitzung::cmGeschiebeausblendenClick()
{
    GeschiebeAusblenden = !GeschiebeAusblenden;
    // The item is checked while the attachments are drawn.
    puZahn.cmGeschiebeausblenden.Checked = !GeschiebeAusblenden;
    Anzeige.cmGeschiebeausblenden.Checked = !GeschiebeAusblenden;
    ZahnSchemaPhoto().GeschiebeAus = GeschiebeAusblenden;
    ZahnschemaNeuZeichnen();
    Anzeige.Melden();
}

void TPlanSitzung::cmHintergrundfarbeClick()
{
    // On the tab "Planung" the colour belongs to the freed prosthetics only.
    if (Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto && !ProthetikFreistellen)
        return;
    std::unique_ptr<TPlanDialog> Dialog = Dialoge.Erzeugen(QStringLiteral("QColorDialog"));
    Dialoge.Aufrufe << QStringLiteral("QColorDialog");
    auto* dlgColor = DialogFenster<QColorDialog>(*Dialog);
    if (dlgColor) {
        dlgColor->setProperty("HelpContext", 17);
        dlgColor->setCurrentColor(ColorToQColor(Settings.GZSFarbe));
    }
    if (Dialog->ShowModal() != mrOk || !dlgColor)
        return;
    const TColor Farbe = QColorToColor(dlgColor->currentColor());
    BuchungNachbuchen();
    Settings.GZSFarbe = Farbe;
    Schema->SetColor(Settings.GZSFarbe);
    ZahnschemaNeuZeichnen();
    SaveSettings();
    Anzeige.Melden();
}

void TPlanSitzung::chbRenderedClick(bool Checked)
{
    Anzeige.chbRendered.Checked = Checked;
    Schema->SetRendered(Checked);
}

// ---------------------------------------------------------------------------
// The whole plan in the per-tooth planning dialog

void TPlanSitzung::btnAbrechnungClick()
{
    if (!tblPlanung.Active() || tblPlanung.IsEmpty()) {
        Anzeige.edZK181.FokusAnfordern = true;
        Anzeige.Melden();
        return;
    }
    BuchungNachbuchen();
    if (!ZahnPlanungDialog)
        ZahnPlanungDialog = Dialoge.Erzeugen(QStringLiteral("TdlgZahnPlanung"));
    Dialoge.Aufrufe << QStringLiteral("TdlgZahnPlanung");
    auto* Dialog = dynamic_cast<TZahnPlanungDialog*>(ZahnPlanungDialog.get());
    if (Dialog) {
        TZahnPlanungVorgaben V;
        V.PraxisSichtbar = tblBuchung.Active() && !tblBuchung.IsEmpty() &&
                           tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean();
        V.Caption = QStringLiteral("Gesamte Planung");
        V.DetailsZeigen = true;
        Dialog->Vorbereiten(V);
    }
    const bool Geloescht = ZahnPlanungDialog->ShowModal() == mrOk;
    if (Geloescht) {
        tshZahnkreuzEnter();
        SummenVeraltet = true;
    }
    Anzeige.edZK181.FokusAnfordern = true;
    Anzeige.Melden();
    // "&Übernehmen" and the close box save the plan as "&Speich." does.
    if (Dialog && Dialog->LetztesErgebnis() == mrCancel)
        btnOKClick();
}

// ---------------------------------------------------------------------------
// Deleting the whole plan

void TPlanSitzung::cmGesamtePlanungLoeschenClick()
{
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Möchten Sie wirklich den Befund und alle Planungen löschen ?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    Host().DeleteVoucher();
    OhneFrageVerwerfen();
    btnNeuePlanungClick();
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Help menu

void TPlanSitzung::btnHilfeClick()
{
    const QString Neu = JoinPath(Settings.DatenPfad, QStringLiteral("NeueGzsDB"));
    const bool Symbole = FileExistsNoCase(JoinPath(Neu, QStringLiteral("GzsJumsym.db")));
    // Once shown, the import stays in the menu while the screen exists.
    if (Symbole && FileExistsNoCase(JoinPath(Neu, QStringLiteral("GzsTexte.db"))))
        puHilfe.cmPatinfoImport.Visible = true;
    if (Symbole)
        puHilfe.cmJumboUpdateAssistent.Visible = true;
}

void TPlanSitzung::cmHilfeClick()
{
    HelpService().SetHelpFile(HilfeDatei);
    HelpService().ShowContents();
}

void TPlanSitzung::cmDateireparaturClick()
{
    bool Zugang = RechtPruefen(QStringLiteral("Parameter"), true);
    if (!Zugang)
        Zugang = Dialoge.Zeigen(QStringLiteral("TdlgSupportPW")) == mrOk;
    if (!Zugang)
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Achtung, Sie haben die Dateireparatur angewählt!") + CR +
                       QStringLiteral("Alle nicht gespeicherten Daten gehen verloren!") + CR + CR +
                       QStringLiteral("Das Programm wird nach der Reparatur beendet!"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    TabellenreparaturAngefordert = true;
    Anzeige.ModalResult = 5;
    Anzeige.Melden();
}

void TPlanSitzung::cmJumboUpdateAssistentClick()
{
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Achtung, Sie haben den Update-Assistenten angewählt!") + CR +
                       QStringLiteral("Alle nicht gespeicherten Daten gehen verloren!") + CR + CR +
                       QStringLiteral("Das Programm wird nach der Reparatur beendet!"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    Host().CatalogUpdateRequested = true;
    Anzeige.ModalResult = mrCancel;
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Dialogs of the tooth menu, the help menu and the toolbar

void TPlanSitzung::cmPatinfoImportClick()
{
    Dialoge.Zeigen(QStringLiteral("TdlgPatinfoImport"));
}

void TPlanSitzung::cmNotizenClick()
{
    Dialoge.Zeigen(QStringLiteral("TfrmNotizen"));
}

void TPlanSitzung::cmPruefAssiClick()
{
    // While the assistant shows, the costing reads the jumbo lines from its
    // work copies; the pointer never outlives the window.
    // The screen's positions, voucher lines and sums were last computed from
    // those work copies, which are gone once the window closes (and, without
    // "&Übernehmen", were never stored): "Summe" is due again, whichever way
    // the window was left.
    struct Freigabe {
        TPlanSitzung& Z;
        ~Freigabe()
        {
            dlgPruefAssi = nullptr;
            Z.SummenVeraltet = true;
            Z.Anzeige.btnSumme.RoteSchrift = true;
            try {
                Z.Anzeige.Melden();
            } catch (...) {
            }
        }
    } Ende{*this};
    Dialoge.Zeigen(QStringLiteral("TdlgPruefAssi"), [](TPlanDialog& Dialog) { dlgPruefAssi = Dialog.Widget(); });
}

void TPlanSitzung::cmPosListeClick()
{
    Dialoge.Zeigen(QStringLiteral("TdlgPosListe"), [](TPlanDialog& Dialog) {
        if (auto* Liste = DialogFenster<TdlgPosListe>(Dialog)) {
            Liste->cbPraxis->setCurrentIndex(0);
            Liste->cbPraxisChange();
        }
    });
}

QPoint TPlanSitzung::OnlineDialogPunkt(const QRect& Blatt, int DialogBreite)
{
    return QPoint(Blatt.x() + Blatt.width() + 4 - DialogBreite, Blatt.y() - 4);
}

void TPlanSitzung::btnOnlineClick()
{
    Dialoge.Zeigen(QStringLiteral("TdlgOnlineBeratung"), [this](TPlanDialog& Dialog) {
        if (QWidget* Fenster = Dialog.Widget())
            Fenster->move(OnlineDialogPunkt(PlanungsBlattBildschirm, Fenster->width()));
    });
}
