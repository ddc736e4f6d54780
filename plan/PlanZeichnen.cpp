// The chart redraw: the plan of the level shown, in passes by symbol kind,
// optionally over the findings; masked symbols; the jaw in view; the step
// question of a step-by-step take-over; the window of 3D views.
#include "plan/PlanSitzung.h"

#include "plan/PlanCursor.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"

#include <QScrollBar>

#include <climits>

namespace {
const QChar CR(13);
const QString Counter_ = QStringLiteral("Counter");
const QString Planung_ = QStringLiteral("Planung");
// The key order the lookups and ranges here rely on: booking and level select a plan, tooth and
// group a record in it.
const QString GruppenIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe");

// Which records a pass draws, by the symbol's kind and code.
enum class TDurchgang { Fremd, Kiefer, Primaer, Einfach, Einfach0, Andere };

// The plan's passes Fremd, Kiefer, Primaer, Einfach and Andere split the symbols without overlap,
// so a record is drawn once. A FRAM symbol with DrawAs 2 belongs to Kiefer, not to Fremd. Einfach0
// is Primaer and Einfach together and stands in for both when the findings are drawn; a new kind
// has to keep both sets free of overlaps.
bool Passt(TDurchgang D, int DrawAs, bool Fram, bool Primaerteil)
{
    switch (D) {
    case TDurchgang::Fremd: return Fram && DrawAs != 2;
    case TDurchgang::Kiefer: return DrawAs == 2;
    case TDurchgang::Primaer: return DrawAs == 0 && !Fram && Primaerteil;
    case TDurchgang::Einfach: return DrawAs == 0 && !Fram && !Primaerteil;
    case TDurchgang::Einfach0: return DrawAs == 0 && !Fram;
    case TDurchgang::Andere: return DrawAs != 0 && DrawAs != 2 && !Fram;
    }
    return false;
}
}  // namespace

// Mirrors the chart's rule: such a symbol takes the tooth's picture over.
bool ErsetztDenZahn(int Symbol, int Prio)
{
    // Priority 101 replaces the tooth, 100 does not.
    return Prio > 100 || Symbol == -1 || Symbol == -2;
}

void TPlanSitzung::ZahnschemataInitialisieren()
{
    if (Schema && Schema->Active())
        Schema->InitAll();
}

void TPlanSitzung::ZahnschemaNeuZeichnen()
{
    // A redraw asked for while one runs follows it once.
    if (Zeichnet) {
        NochmalZeichnen = true;
        return;
    }
    Zeichnet = true;
    // Resets Zeichnet on an exception too. Left set, it would make later calls note their wish and
    // return without drawing.
    struct Frei {
        bool& Z;
        ~Frei() { Z = false; }
    } Ende{Zeichnet};
    do {
        // Cleared before the drawing, not after it, so that a request arriving meanwhile survives
        // until the loop tests it. Several requests during one run lead to one more run.
        NochmalZeichnen = false;
        EinmalZeichnen();
    } while (NochmalZeichnen);
}

// One complete redraw: buttons and chart are locked, the chart is emptied, the findings are drawn
// if wanted and the plan on top of them. The records are first read into a list and then drawn
// from it pass by pass, so the passes do not move the plan's cursor.
void TPlanSitzung::EinmalZeichnen()
{
    TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
    const bool PhotoAktiv = Schema && Schema->Active();
    const bool DruckenAn = Anzeige.btnDrucken.Enabled;
    // The chart's own switch: a redraw while the whole screen is locked must
    // not leave the chart disabled once the screen is enabled again.
    const bool SchemaAn = !Chart.testAttribute(Qt::WA_ForceDisabled);
    Anzeige.btnDrucken.Enabled = false;
    Anzeige.btnSenden.Enabled = false;
    Anzeige.Sanduhr = true;
    NachrichtenVerarbeiten();

    if (PhotoAktiv)
        Schema->BeginUpdate();
    const QString AlteOrdnung = tblPlanung.IndexFieldNames();
    // True while a BeginUpdate of this redraw still waits for its EndUpdate.
    bool Offen = PhotoAktiv;
    // The common end of the redraw for success, failure and a closed plan table. Clearing
    // SchrittweiseUebernahme limits the step questions to one redraw.
    auto Abschliessen = [&] {
        SchrittweiseUebernahme = false;
        Anzeige.Sanduhr = false;
        SummenVeraltet = false;
        // A failure to restore the index order is swallowed, because the controls and the chart's
        // update below must be released in any case.
        try {
            if (tblPlanung.IndexFieldNames() != AlteOrdnung)
                tblPlanung.SetIndexFieldNames(AlteOrdnung);
        } catch (...) {
        }
        tblPlanung.EnableControls();
        if (Offen) {
            // Cleared before the call: the early return below runs this inside the try block, and
            // a failure after it would come here a second time through the catch.
            Offen = false;
            Schema->EndUpdate();
        }
    };
    bool Gesperrt = false;
    try {
        if (PhotoAktiv)
            Schema->InitAll();
        Ersetzt.clear();
        // The chart stays enabled just for a step-by-step take-over without ArbeitsartNeu.
        if (!(SchrittweiseUebernahme && !ArbeitsartNeu))
            Chart.setEnabled(false);
        // An open edit of the booking is posted first, since the plan is linked to the booking's
        // row further down.
        if (InBearbeitung(tblBuchung)) {
            tblBuchung.Post();
            BuchungSelbstBearbeiten();
        }
        // Without an open plan table there is nothing to draw: the emptied chart stays, and chart
        // and print button get their former state back.
        if (!tblPlanung.Active()) {
            Abschliessen();
            Chart.setEnabled(SchemaAn);
            Anzeige.btnDrucken.Enabled = DruckenAn;
            Anzeige.Melden();
            return;
        }
        TabelleOeffnen(tblJumSym);
        tblPlanung.SetIndexFieldNames(GruppenIndex);
        const int Buchung = GezeigteBuchung();
        const int Ebene = AktuelleEbene();

        // Findings underneath the plan.
        if (Settings.BefundAufPlanungAnzeigen && PhotoAktiv && !Schema->PrFrei() && Ebene >= 1 && Ebene <= 99) {
            const int Befund = BefundEbene();
            // The range lives until the end of this block, before the table is linked to its
            // master below.
            TLoserBereich Befunde(tblPlanung, {Buchung, Befund}, {Buchung, Befund});
            const QList<TZeichenSatz> Saetze = ZeichenSaetzeLesen();
            // Foreign and jaw symbols of the findings are drawn whatever the plan holds; the other
            // two passes leave out what the plan covers. All are marked, so they ignore the
            // primary-only view and raise no step question.
            for (TDurchgang D : {TDurchgang::Fremd, TDurchgang::Kiefer, TDurchgang::Einfach0, TDurchgang::Andere})
                Durchgang(Saetze, int(D), true, D == TDurchgang::Einfach0 || D == TDurchgang::Andere);
        }

        // From here on the plan table follows the booking row, its number and level matching the
        // first two fields of the index set above.
        tblPlanung.SetMasterSource(&dsBuchung);
        tblPlanung.SetMasterFields(QStringLiteral("Buchungs-Nr;PlanungNr"));
        tblPlanung.Refresh();
        tblPlanung.DisableControls();
        Gesperrt = true;
        if (PhotoAktiv) {
            const QList<TZeichenSatz> Saetze = ZeichenSaetzeLesen();
            Durchgang(Saetze, int(TDurchgang::Fremd), false, false);
            // Jaw symbols are the one marked pass of the plan: they appear in the primary-only
            // view as well and are not asked about step by step.
            Durchgang(Saetze, int(TDurchgang::Kiefer), true, false);
            Durchgang(Saetze, int(TDurchgang::Primaer), false, false);
            Durchgang(Saetze, int(TDurchgang::Einfach), false, false);
            Durchgang(Saetze, int(TDurchgang::Andere), false, false);
            // A symbol that replaces the tooth shows once the tooth is drawn again.
            for (int Zahn : Ersetzt)
                Schema->ZahnZeichnen(Zahn);
        }
    } catch (...) {
        // Abschliessen enables the controls again; if the failure came before they were disabled,
        // this evens out the count.
        if (!Gesperrt)
            tblPlanung.DisableControls();
        Abschliessen();
        // The next redraw takes the chart's state from the chart itself: left
        // disabled here, it would ignore every click until the program ends.
        Chart.setEnabled(SchemaAn);
        Anzeige.btnDrucken.Enabled = DruckenAn;
        // An error while working out the send button must not replace the one that is about to be
        // passed on.
        try {
            Anzeige.btnSenden.Enabled = SendenMoeglich();
        } catch (...) {
        }
        Anzeige.Melden();
        throw;
    }
    Abschliessen();
    Anzeige.btnDrucken.Enabled = DruckenAn;
    Anzeige.btnSenden.Enabled = SendenMoeglich();
    Chart.setEnabled(SchemaAn);
    // Comes after Abschliessen, when the chart's update has ended and the step questions, which
    // scroll as well, are over.
    GeplantenKieferZeigen();
    Anzeige.Melden();
}

// The records of the table's range in order, each with its symbol's row
// (looked up once per symbol) and the teeth its picture has masks for.
QList<TPlanSitzung::TZeichenSatz> TPlanSitzung::ZeichenSaetzeLesen()
{
    QHash<QString, std::shared_ptr<const TZeichenSymbol>> Symbole;
    auto SymbolLesen = [this](const QVariant& Planung) {
        // A code without a symbol gets an empty entry, so the miss is remembered too and the
        // catalogue is not searched again for the next record with it.
        if (!tblJumSym.FindKey({Planung}))
            return std::make_shared<TZeichenSymbol>();
        auto S = ZeichenSymbol();
        TabelleOeffnen(tblMaske);
        // Goes to the first mask row of the link and reads on until the link changes. This needs
        // the mask table in the order symbol, tooth, which the lookup in PlanungZeichnen uses as
        // well.
        tblMaske.FindNearest({S->Link});
        for (; !tblMaske.Eof() && tblMaske.FieldByName(QStringLiteral("JumSymb")).AsInteger() == S->Link;
             tblMaske.Next())
            S->MaskenZaehne.insert(tblMaske.FieldByName(QStringLiteral("ZahnNr")).AsInteger());
        return S;
    };
    QList<TZeichenSatz> Saetze;
    for (tblPlanung.First(); !tblPlanung.Eof(); tblPlanung.Next()) {
        const QVariant Planung = tblPlanung.FieldByName(Planung_).Value();
        // A reference into the hash: SymbolLesen must not insert into Symbole, or the reference
        // could dangle. A null pointer means the code has not been looked up yet.
        auto& Symbol = Symbole[Planung.toString()];
        if (!Symbol)
            Symbol = SymbolLesen(Planung);
        if (!Symbol->Da)
            continue;
        Saetze.append({tblPlanung.FieldByName(QStringLiteral("Zahn")).AsInteger(),
                       tblPlanung.FieldByName(QStringLiteral("Gruppe")).AsInteger(),
                       tblPlanung.FieldByName(QStringLiteral("Defekt")).AsInteger(),
                       tblPlanung.FieldByName(QStringLiteral("Jumbo")).Value(), Symbol});
    }
    return Saetze;
}

void TPlanSitzung::Durchgang(const QList<TZeichenSatz>& Saetze, int Art, bool Markiert, bool NurUnverdeckt)
{
    // Art carries a TDurchgang as a number, since the enum is local to this file.
    const auto D = TDurchgang(Art);
    const int Ebene = AktuelleEbene();
    const int Buchung = GezeigteBuchung();
    for (const TZeichenSatz& Satz : Saetze) {
        if (!Passt(D, Satz.Symbol->DrawAs, Satz.Symbol->Fram, Satz.Symbol->Primaerteil))
            continue;
        // Tested against the level shown, not against the findings level the record comes from.
        if (NurUnverdeckt && BefundVerdeckt(Buchung, Ebene, Satz.Zahn, Satz.Gruppe))
            continue;
        PlanungZeichnen(Satz, Markiert);
    }
}

// Reads the row tblJumSym stands on, so the caller must have found the symbol first.
std::shared_ptr<TPlanSitzung::TZeichenSymbol> TPlanSitzung::ZeichenSymbol()
{
    auto S = std::make_shared<TZeichenSymbol>();
    S->Da = true;
    S->Link = tblJumSym.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger();
    S->DrawAs = tblJumSym.FieldByName(QStringLiteral("DrawAs")).AsInteger();
    S->Primaerteil = tblJumSym.FieldByName(QStringLiteral("Primaerteil")).AsBoolean();
    S->Fram = tblJumSym.FieldByName(Planung_).AsString() == QLatin1String("FRAM");
    S->DefektSymbol = tblJumSym.FieldByName(QStringLiteral("DefektSymbol")).AsInteger();
    S->Prio = tblJumSym.FieldByName(QStringLiteral("Prio")).AsInteger();
    return S;
}

// Draws one record, by its mask if the symbol has one for this tooth, otherwise as a plain symbol,
// and then asks the step question if one is due. An exception ends the whole redraw through the
// catch in EinmalZeichnen.
void TPlanSitzung::PlanungZeichnen(const TZeichenSatz& Satz, bool Markiert)
{
    const int Zahn = Satz.Zahn;
    const TZeichenSymbol& S = *Satz.Symbol;
    if (Schema && Schema->Active()) {
        // The set read beforehand spares the table lookup for teeth without a mask. The row found
        // here has to stay current, because MaskenSymbolZeichnen takes the bitmap from it.
        if (S.MaskenZaehne.contains(Zahn) && (TabelleOeffnen(tblMaske), tblMaske.FindKey({S.Link, Zahn}))) {
            if (!MaskenSymbolZeichnen(tblMaske.FieldByName(QStringLiteral("ZahnNr")).AsInteger(),
                                      tblMaske.FieldByName(QStringLiteral("MaskenNr")).AsInteger(),
                                      tblMaske.FieldByName(QStringLiteral("JumSymb")).AsInteger()))
                throw Exception(QStringLiteral("Kopiervorgang der Bitmaps ist fehlgeschlagen.") + CR +
                                QStringLiteral("          Bitte bei KALVOR anrufen!"));
        } else if (!(Schema->PrFrei() && S.Fram)) {
            const bool Vorher = Schema->NurPrimaer();
            // A marked symbol is added with the primary-only switch off. Wieder puts the switch
            // back at the end of the branch, also when AddSymbol throws.
            if (Markiert && Vorher)
                Schema->SetNurPrimaer(false);
            struct Zurueck {
                TPlanSchema& S;
                bool V;
                ~Zurueck() { S.SetNurPrimaer(V); }
            } Wieder{*Schema, Vorher};
            Schema->AddSymbol(Zahn, S.Link, S.DrawAs, S.Primaerteil, Satz.Defekt, S.DefektSymbol, S.Prio);
            // Collects each tooth once for the final ZahnZeichnen in EinmalZeichnen. Jaw records
            // carry 1 or -1 instead of a tooth number and are kept out by the test for 11.
            if (ErsetztDenZahn(S.Link, S.Prio) && Zahn >= 11 && !Ersetzt.contains(Zahn))
                Ersetzt << Zahn;
        }
    }
    if (!Markiert && SchrittweiseUebernahme) {
        TabelleOeffnen(tblTmpJumbo);
        const QVariant& Jumbo = Satz.Jumbo;
        const QVariant Name = tblTmpJumbo.Lookup(Counter_, Jumbo, QStringLiteral("Bezeichnung"));
        const QString Text = Name.isNull() ? QStringLiteral("Planung Nr. [") + Jumbo.toString() + QStringLiteral("] nicht gefunden!")
                                           : Name.toString();
        // The question's tooth is brought into view first.
        KieferZeigen(KieferVonZahn(Zahn) == -1);
        // Ending and reopening the update lets the chart show the symbols drawn so far while the
        // question waits, and leaves one update open for EinmalZeichnen to end.
        if (Schema && Schema->Active())
            Schema->EndUpdate(), Schema->BeginUpdate();
        const int Antwort = MessageDlgPos(QLatin1Char('"') + Text + QLatin1Char('"') + CR + QStringLiteral("auf Zahn ") +
                                              QString::number(Zahn),
                                          mtConfirmation, mbOK | mbAll, 0, Anzeige.Panel1Bildschirm.x(),
                                          Anzeige.Panel1Bildschirm.y());
        // OK goes on to the next question; any other answer, such as All, draws the rest without
        // asking.
        if (Antwort != mrOk)
            SchrittweiseUebernahme = false;
    }
    NachrichtenVerarbeiten();
}

// A finding is covered when the plan level has a record of group 0, 2, 5 or 12 on the same tooth.
// Its own group decides just whether it can be covered at all: a finding of group 6 gives way to a
// plan record of group 2, one of group 1 is drawn regardless.
bool TPlanSitzung::BefundVerdeckt(int Buchung, int PlanungNr, int Zahn, int Gruppe)
{
    static const QList<int> Verdeckbar{0, 2, 5, 6, 7, 9, 12, 14};
    if (!Verdeckbar.contains(Gruppe) || PlanungNr == 0)
        return false;
    TabelleOeffnen(tblPlanSuch);
    const QString Alt = tblPlanSuch.IndexFieldNames();
    if (Alt != GruppenIndex)
        tblPlanSuch.SetIndexFieldNames(GruppenIndex);
    struct Zurueck {
        TTable& T;
        QString A;
        ~Zurueck()
        {
            // An exception leaving a destructor would end the program, so a failed restore is
            // dropped.
            try {
                if (T.IndexFieldNames() != A)
                    T.SetIndexFieldNames(A);
            } catch (...) {
            }
        }
    } Wieder{tblPlanSuch, Alt};
    for (int Plan : {0, 2, 5, 12})
        if (tblPlanSuch.FindKey({Buchung, PlanungNr, Zahn, Plan}))
            return true;
    return false;
}

// The catalogue keeps pictures of quadrants 1 and 4; the mask row's picture
// goes to the chart in memory, the catalogue is only read.
bool TPlanSitzung::MaskenSymbolZeichnen(int, int MaskenNr, int JumSymb)
{
    // Quadrants 2 and 3 are looked up under their mirror teeth: 24 becomes 14, 36 becomes 46. The
    // bitmap is mirrored below for the same two ranges, so both tests must stay alike.
    int BildZahn = MaskenNr;
    if (MaskenNr >= 21 && MaskenNr <= 28)
        BildZahn = MaskenNr - 10;
    else if (MaskenNr >= 31 && MaskenNr <= 38)
        BildZahn = MaskenNr + 10;
    TabelleOeffnen(tblSymbole);
    TabelleOeffnen(tblMaske);
    // The catalogue is asked just whether the picture exists; the bitmap drawn comes from the mask
    // row. A miss returns false, which PlanungZeichnen turns into an exception.
    if (!tblSymbole.FindKey({JumSymb, BildZahn}))
        return false;
    TBitmap Maske;
    UnzipBlobToBitmap(Maske, static_cast<TBlobField&>(tblMaske.FieldByName(QStringLiteral("Bitmap"))), false);
    if ((MaskenNr >= 21 && MaskenNr <= 28) || (MaskenNr >= 31 && MaskenNr <= 38))
        ReverseBitmap(Maske);
    // The picture number is mostly no symbol of its own; a miss leaves the
    // symbol cursor on the symbol being drawn, whose values then apply.
    TabelleOeffnen(tblJumSym);
    tblJumSym.FindKey({JumSymb});
    if (!Schema || !Schema->Active() || tblJumSym.IsEmpty())
        return true;
    // The number plus 10000 keeps the masked form apart from the plain symbol, which
    // PlanungZeichnen adds under the link itself: 250 becomes 10250.
    Schema->AddSymbol(MaskenNr, JumSymb + 10000, Maske, tblJumSym.FieldByName(QStringLiteral("DrawAs")).AsInteger(),
                      tblJumSym.FieldByName(QStringLiteral("Primaerteil")).AsBoolean(), DefektVorgabe,
                      tblJumSym.FieldByName(QStringLiteral("DefektSymbol")).AsInteger(),
                      tblJumSym.FieldByName(QStringLiteral("Prio")).AsInteger());
    return true;
}

void TPlanSitzung::KieferZeigen(bool Unterkiefer)
{
    Anzeige.btnUnterKiefer.Visible = !Unterkiefer;
    Anzeige.btnOberkiefer.Visible = Unterkiefer;
    // The scroll bar limits the value to its maximum, so INT_MAX means the lower end whatever the
    // chart's height.
    ZahnSchemaPhoto().verticalScrollBar()->setValue(Unterkiefer ? INT_MAX : 0);
}

// Scrolls when just one jaw has planned records. With both or neither planned, the view stays
// where the user left it; a closed table counts as having none.
void TPlanSitzung::GeplantenKieferZeigen()
{
    if (!Schema || !Schema->Active())
        return;
    auto HatSaetze = [](TTable& T) { return T.Active() && !T.IsEmpty(); };
    const bool Oben = HatSaetze(tblPlanungOK);
    const bool Unten = HatSaetze(tblPlanungUK);
    QScrollBar* Leiste = ZahnSchemaPhoto().verticalScrollBar();
    if (Oben && Unten)
        return;
    if (Unten && Leiste->value() < INT_MAX)
        KieferZeigen(true);
    else if (Oben && Leiste->value() > 0)
        KieferZeigen(false);
}

void TPlanSitzung::btnOberkieferClick()
{
    KieferZeigen(false);
    Anzeige.Melden();
}

void TPlanSitzung::btnUnterKieferClick()
{
    KieferZeigen(true);
    Anzeige.Melden();
}

void TPlanSitzung::cmBefundaufPlanunganzeigenClick()
{
    // The check marks in both menus follow the setting, and the redraw picks it up in
    // EinmalZeichnen.
    Settings.BefundAufPlanungAnzeigen = !Settings.BefundAufPlanungAnzeigen;
    Anzeige.cmBefundaufPlanunganzeigen.Checked = Settings.BefundAufPlanungAnzeigen;
    puZahn.cmBefundaufPlanunganzeigen.Checked = Settings.BefundAufPlanungAnzeigen;
    ZahnschemaNeuZeichnen();
}

void TPlanSitzung::btn3DClick()
{
    const int Ebene = AktuelleEbene();
    // The window shows and prints other levels; the level shown comes back
    // with its values when it closes.
    const TEbenenBesuch Besuch(*this);
    const int Buchung = GezeigteBuchung();
    // A closed booking table or a missing field counts as false; Param below likewise falls back
    // to 0.
    auto Buch = [this](const char* Feld) {
        const TField* F = tblBuchung.Active() ? tblBuchung.FindField(QLatin1String(Feld)) : nullptr;
        return F && F->AsBoolean();
    };
    auto Param = [](const char* Feld) {
        return frmMain && frmMain->tblParam.Active() && !frmMain->tblParam.IsEmpty()
                   ? frmMain->tblParam.FieldByName(QLatin1String(Feld)).AsInteger()
                   : 0;
    };
    const double PatAnteil = frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty()
                                 ? frmMain->tblBelege.FieldByName(QStringLiteral("PatAnteil")).AsFloat()
                                 : 0;
    const bool Labor = Buch("Labor");
    const bool Praxis = Buch("Praxis");
    const int LaborBelegDrucken = Param("LaborBelegDrucken");
    TAnsichtVorgaben V;
    V.BefundBuchung = V.PlanungBuchung = Buchung;
    // On a findings level that level is shown beside plan level 1. On a plan level, say 3, it is
    // level 3 beside the findings from BefundEbene.
    if (Ebene == 0 || Ebene == 100) {
        V.BefundEbene = Ebene;
        V.PlanungEbene = 1;
    } else {
        V.BefundEbene = BefundEbene();
        V.PlanungEbene = Ebene;
    }
    V.MitPatAnteil = PatAnteil > 0 && Labor;
    V.MitInfoText = true;
    V.LaborKalkulationSichtbar = Labor;
    // LaborBelegDrucken 1 preselects the laboratory costing, 2 the practice's and 3 both, each
    // only as far as that costing is visible.
    V.LaborKalkulation = Labor && (LaborBelegDrucken == 1 || LaborBelegDrucken == 3);
    // Only DS-WIN takes the practice's own costing and the archive pages;
    // any other hand-over prints as a plain plan does.
    V.PraxisKalkulationSichtbar = Praxis && !ModusDsWin;
    V.PraxisKalkulation = V.PraxisKalkulationSichtbar && LaborBelegDrucken >= 2;
    V.ExportAnDsWin = ModusDsWin;
    // The presets are captured by reference, so the callback has to run before this method
    // returns. A dialog of another type opens without them.
    Dialoge.Zeigen(QStringLiteral("TfrmGzsAnsicht"), [&](TPlanDialog& Dialog) {
        if (auto* Fenster = dynamic_cast<TAnsichtDialog*>(&Dialog))
            Fenster->Vorbereiten(V);
    });
}
