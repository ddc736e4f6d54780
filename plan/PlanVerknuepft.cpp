// What follows a placement: the standard-care jumbos the catalogue links to
// the placed therapy jumbo become level-1 records on the same tooth, and the
// placed jumbo's optional positions are taken over from another tooth, set
// by the booking's switches or chosen in the per-tooth planning dialog.
#include "plan/PlanSitzung.h"

#include "plan/PlanCursor.h"
#include "plan/PlanVerknuepft.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"

#include <optional>
#include <vector>

namespace {
const QString Counter_ = QStringLiteral("Counter");
// TWahlSicht limits by the first three fields, and ZeilenSchreiben searches by all six, so both
// depend on this sequence. Zahn after Jumbo keeps the lines of one tooth together.
const QString WahlIndex = QStringLiteral("Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
const QString LaborWahl = QStringLiteral("GZSPlanWahl.db");
const QString PraxisWahl = QStringLiteral("ZaGZSPlanWahl.db");

int Zahl(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsInteger();
}

// Gives 0 for a closed or empty table, a missing field or a null value, which the caller takes as
// switched off.
int ParamZahl(const TTable& T, const char* Feld)
{
    if (!T.Active() || T.IsEmpty())
        return 0;
    const TField* F = T.FindField(QLatin1String(Feld));
    return F && !F->IsNull() ? F->AsInteger() : 0;
}

// Where a reference applies: 1 every tooth, 2 front teeth, 3 side teeth;
// any other value nowhere.
bool BereichPasst(int Bereich, int Zahn)
{
    // Cases 2 and 3 are exact opposites, so a reference that should reach all teeth needs 1. A
    // value such as 0 makes the reference have no effect.
    switch (Bereich) {
    case 1:
        return true;
    case 2:
        return IstFrontzahn(Zahn);
    case 3:
        return !IstFrontzahn(Zahn);
    default:
        return false;
    }
}

// The shared cursors the reference insertion switches, and their way back:
// the second plan cursor's order, and the catalogue's jumbo table with its
// order and master link. The jumbo table is put back onto the jumbo that
// was chosen, so the next click places the same one.
class TReferenzCursoren {
public:
    // The old settings are saved in the initialiser list, before the body changes any of them.
    TReferenzCursoren(TTable& PlanSuch, TTable& Jumbo, int GewaehlterJumbo)
        : Such(PlanSuch), J(Jumbo), SuchIndex(PlanSuch.IndexFieldNames()), JIndex(Jumbo.IndexFieldNames()),
          JMaster(Jumbo.MasterSource()), JFelder(Jumbo.MasterFields()), Gewaehlt(GewaehlterJumbo)
    {
        TabelleOeffnen(Such);
        // The search below gives booking, level, tooth and symbol in this order and leaves out the
        // jumbo.
        Such.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
        // Without the link, a referenced jumbo can be found even if it does not belong to the
        // current master row.
        J.SetMasterSource(nullptr);
        J.SetMasterFields(QString());
        J.SetIndexFieldNames(Counter_);
    }
    // The two tables are restored in separate blocks, so an error with the first does not keep the
    // second from going back. The Locate comes last, because changing the order or the link would
    // move the cursor off the chosen jumbo again.
    ~TReferenzCursoren()
    {
        try {
            Such.SetIndexFieldNames(SuchIndex);
        } catch (...) {
        }
        try {
            J.SetIndexFieldNames(JIndex);
            J.SetMasterFields(JFelder);
            J.SetMasterSource(JMaster);
            J.Locate(Counter_, Gewaehlt, {});
        } catch (...) {
        }
    }
    TReferenzCursoren(const TReferenzCursoren&) = delete;
    TReferenzCursoren& operator=(const TReferenzCursoren&) = delete;

private:
    TTable& Such;
    TTable& J;
    QString SuchIndex, JIndex;
    TDataSource* JMaster;
    QString JFelder;
    int Gewaehlt;
};

// A chosen-lines cursor limited to (booking, level, jumbo) in the full key
// order; order, master link and open state go back when it ends.
class TWahlSicht {
public:
    TWahlSicht(TTable& T, int Buchung, int Ebene, int Jumbo)
        : Tabelle(T), WarOffen(T.Active()), Master(T.MasterSource()), Felder(T.MasterFields()),
          Index(T.IndexFieldNames())
    {
        TabelleOeffnen(T);
        T.SetMasterSource(nullptr);
        T.SetMasterFields(QString());
        T.SetIndexFieldNames(WahlIndex);
        // Equal lower and upper bounds leave just the lines of this one jumbo, on all teeth. The
        // range works on the current order, so the order has to be set first.
        T.SetRange({Buchung, Ebene, Jumbo}, {Buchung, Ebene, Jumbo});
    }
    // The range is lifted before the order it was built on is changed. A table that was closed
    // before is closed again.
    ~TWahlSicht()
    {
        try {
            Tabelle.CancelRange();
            Tabelle.SetIndexFieldNames(Index);
            Tabelle.SetMasterFields(Felder);
            Tabelle.SetMasterSource(Master);
            if (!WarOffen)
                Tabelle.Close();
        } catch (...) {
        }
    }
    TWahlSicht(const TWahlSicht&) = delete;
    TWahlSicht& operator=(const TWahlSicht&) = delete;

private:
    TTable& Tabelle;
    bool WarOffen;
    TDataSource* Master;
    QString Felder, Index;
};

// The chosen lines (Liste, Nummer) of the first tooth a limited chosen-lines
// cursor holds.
std::vector<std::pair<QString, QString>> ZeilenDesErstenZahns(TTable& Wahl)
{
    std::vector<std::pair<QString, QString>> Zeilen;
    Wahl.First();
    if (Wahl.Eof())
        return Zeilen;
    // Relies on the order by tooth within the range: with lines on teeth 11, 11 and 12, the two of
    // tooth 11 are returned and the loop stops at 12. An empty range gives an empty list.
    const int Zahn = Zahl(Wahl, "Zahn");
    for (; !Wahl.Eof() && Zahl(Wahl, "Zahn") == Zahn; Wahl.Next())
        Zeilen.emplace_back(Wahl.FieldByName(QStringLiteral("Liste")).AsString(),
                            Wahl.FieldByName(QStringLiteral("Nummer")).AsString());
    return Zeilen;
}

// Writes the chosen lines onto tooth Zahn through Ziel, skipping those there.
void ZeilenSchreiben(TTable& Ziel, int Buchung, int Ebene, int Jumbo, int Zahn,
                     const std::vector<std::pair<QString, QString>>& Zeilen)
{
    for (const auto& [Liste, Nummer] : Zeilen) {
        // Ziel must be in an order that fits these six values. Lines already on the tooth are
        // passed over, so writing the same list twice adds nothing.
        if (Ziel.FindKey({Buchung, Ebene, Jumbo, Zahn, Liste, Nummer}))
            continue;
        Ziel.Append();
        try {
            Ziel.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
            Ziel.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
            Ziel.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
            Ziel.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
            Ziel.FieldByName(QStringLiteral("Liste")).SetAsString(Liste);
            Ziel.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
            Ziel.Post();
        } catch (...) {
            // Leaves the table out of insert mode before the error goes on.
            Ziel.Cancel();
            throw;
        }
    }
}

// The copy cursor on another chosen-lines table for the time; it always
// ends on the laboratory table, in the open state it had.
class TKopieTabelle {
public:
    // The open state is noted before Wechseln closes the table.
    TKopieTabelle(TTable& T, const QString& Name) : Tabelle(T), WarOffen(T.Active())
    {
        Wechseln(Name);
        Tabelle.Open();
    }
    ~TKopieTabelle()
    {
        try {
            Wechseln(LaborWahl);
            if (WarOffen)
                Tabelle.Open();
        } catch (...) {
        }
    }
    TKopieTabelle(const TKopieTabelle&) = delete;
    TKopieTabelle& operator=(const TKopieTabelle&) = delete;

private:
    void Wechseln(const QString& Name)
    {
        // Closed even if the name stays the same, because the destructor relies on it to leave a
        // table closed that was closed before.
        Tabelle.Close();
        if (Tabelle.TableName() != Name)
            Tabelle.SetTableName(Name);
    }
    TTable& Tabelle;
    bool WarOffen;
};
// The group of a symbol by its code. The tooth cross leaves the symbol table
// in the order of the cell entered last, by the practice's export code after
// a practice cell; the code is looked up in the order of the codes and the
// tooth cross's order is left as it was.
int SymbolGruppeZK(TTable& Sym, const QString& Planung)
{
    TabelleOeffnen(Sym);
    // A range still set by the tooth cross would hide codes outside it.
    Sym.CancelRange();
    const QString AlterName = Sym.IndexName();
    // An index is chosen either by name or by its fields, and setting one clears the other. Both
    // are noted, and only the one that was in use is set again.
    const QString AlteFelder = Sym.IndexFieldNames();
    const QString Index = QStringLiteral(".Planung");
    if (AlterName != Index)
        Sym.SetIndexName(Index);
    // An unknown code gives group 0.
    const int Gruppe = Sym.FindKey({Planung}) ? Zahl(Sym, "Gruppe") : 0;
    if (AlterName != Index) {
        if (!AlterName.isEmpty())
            Sym.SetIndexName(AlterName);
        else
            Sym.SetIndexFieldNames(AlteFelder);
    }
    return Gruppe;
}
}  // namespace

// ---------------------------------------------------------------------------
// Linked standard-care items


void TPlanSitzung::ReferenzJumbosEinfuegen(int Zahn)
{
    // Expects tblJumbo to stand on the jumbo just placed. Only therapy levels 2 to 99 lead to
    // linked records: level 1 is where they are written, and level 0 holds the findings.
    const int Ebene = AktuelleEbene();
    if (ParamZahl(Host().tblParam2, "KPREFAuto") <= 0 || !Anzeige.chbKPREF.Checked || Ebene < 2 || Ebene > 99)
        return;
    if (!GzsDB || !GzsDB->tblJumbo.Active() || GzsDB->tblJumbo.IsEmpty())
        return;
    TTable& J = GzsDB->tblJumbo;
    // Taken now, because the loop below moves the same cursor onto the referenced jumbos.
    const int Platziert = Zahl(J, "Counter");
    const int PlatziertesSymbol = Zahl(J, "JumSym");

    struct TReferenz {
        int Bereich, Jumbo;
    };
    std::vector<TReferenz> Referenzen;
    {
        // The links are read into a list first, so the range on tblJumboRef has ended before any
        // record is written.
        TSuchBereich Refs(tblJumboRef, QStringLiteral("Jumbo"), {Platziert});
        for (tblJumboRef.First(); !tblJumboRef.Eof(); tblJumboRef.Next()) {
            const TField& Ref = tblJumboRef.FieldByName(QStringLiteral("RefJumboCounter"));
            if (!Ref.IsNull())
                Referenzen.push_back({Zahl(tblJumboRef, "Bereich"), Ref.AsInteger()});
        }
    }
    if (Referenzen.empty())
        return;

    const int Buchung = GezeigteBuchung();
    // Created only once there is something to insert, so a jumbo without references leaves the
    // shared cursors alone. On every way out from here it puts tblJumbo back onto the placed
    // jumbo.
    TReferenzCursoren Cursoren(tblPlanSuch, J, Platziert);
    auto SymbolAufEbene1 = [&](int Symbol) { return tblPlanSuch.FindKey({Buchung, 1, Zahn, Symbol}); };
    // If the placed symbol is itself already on level 1 of this tooth, none of its references is
    // added.
    if (SymbolAufEbene1(PlatziertesSymbol))
        return;
    for (const TReferenz& R : Referenzen) {
        // FindKey also moves tblJumbo onto the referenced jumbo, from which the symbol, the code
        // and the flags below are read.
        if (!BereichPasst(R.Bereich, Zahn) || !J.FindKey({R.Jumbo}))
            continue;
        const int Symbol = Zahl(J, "JumSym");
        // Asked anew for each reference, after the records of earlier ones have been posted.
        if (SymbolAufEbene1(Symbol))
            continue;
        TLoserBereich Ebene1(tblPlanung, {Buchung, 1}, {Buchung, 1});
        // Counted before the Append, so the new record is not included: with four records on level
        // 1, the new one gets ZahnIndex 5.
        const int Anzahl = tblPlanung.RecordCount();
        const int Gruppe = SymbolGruppeZK(tblJumSymZK, J.FieldByName(QStringLiteral("Planung")).AsString());
        auto Buch = [this](const char* Feld) { return tblBuchung.FieldByName(QLatin1String(Feld)).AsBoolean(); };
        tblPlanung.Append();
        try {
            auto Setze = [this](const char* Feld, const QVariant& V) {
                tblPlanung.FieldByName(QLatin1String(Feld)).SetValue(V);
            };
            Setze("Buchung", Buchung);
            Setze("Zahn", Zahn);
            Setze("Planung", Symbol);
            Setze("Jumbo", R.Jumbo);
            Setze("Gruppe", Gruppe);
            // Aest and Funktion follow the booking's switches, while Gold, Zaehne and Fertigteile
            // come from the referenced jumbo.
            Setze("Aest", Buch("Aest"));
            Setze("Funktion", Buch("Funktion"));
            Setze("Gold", J.FieldByName(QStringLiteral("Gold")).AsBoolean());
            Setze("Zaehne", J.FieldByName(QStringLiteral("Zaehne")).AsBoolean());
            Setze("Fertigteile", J.FieldByName(QStringLiteral("Fertigteile")).AsBoolean());
            Setze("KoTr", 0);
            Setze("KoTrPraxis", 0);
            Setze("TeleskopPrivat", 0);
            Setze("Teleskop", Zahl(J, "TeleskopFlag"));
            Setze("PlanungNr", 1);
            Setze("ZahnIndex", Anzahl + 1);
            Setze("Export", QString());
            Setze("ExportKasse", QString());
            Setze("Defekt", DefektVorgabe);
            tblPlanung.Post();
        } catch (...) {
            tblPlanung.Cancel();
            throw;
        }
        // Has to follow the Post, while tblPlanung still stands on the new record. The value true
        // ties it to the placement's own step, so one undo removes both.
        UndoMerken(true);
    }
}

// ---------------------------------------------------------------------------
// Optional positions

void TPlanSitzung::ZusatzleistungenWaehlen(int VonZahn, int BisZahn, int Jumbo)
{
    // PlanFunAest decides the way. With 0, lines from another tooth are copied, and the dialog
    // comes only if there were none. With 1, they are copied and the dialog comes as well. With 2,
    // the booking's switches set the positions and nothing is asked. Any other value only copies.
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    auto Buch = [this](const char* Feld) { return tblBuchung.FieldByName(QLatin1String(Feld)).AsBoolean(); };
    const bool Funktion = Buch("Funktion"), Aest = Buch("Aest"), Wahlpos = Buch("Wahlpos");
    if (!Funktion && !Aest && !Wahlpos)
        return;
    const int Modus = Settings.PlanFunAest;
    bool Dialog = Modus == 0 || Modus == 1;

    // The current plan record decides the booking and level; the screen's values are used only
    // when there is none.
    const bool AufSatz = tblPlanung.Active() && !tblPlanung.IsEmpty();
    const int Buchung = AufSatz ? Zahl(tblPlanung, "Buchung") : GezeigteBuchung();
    const int Ebene = AufSatz ? Zahl(tblPlanung, "PlanungNr") : AktuelleEbene();
    {
        // Both views live only in this block, so the two tables have their own order and link back
        // before positions are set or the dialog opens.
        TWahlSicht Labor(tblPlanWahl, Buchung, Ebene, Jumbo);
        TWahlSicht Praxis(tblZaPlanWahl, Buchung, Ebene, Jumbo);
        if ((!tblPlanWahl.IsEmpty() || !tblZaPlanWahl.IsEmpty()) && Modus != 2) {
            if (Modus == 0)
                Dialog = false;
            // The lines are held in memory and written through a third cursor, so the limited
            // views are not moved while writing.
            const auto LaborZeilen = ZeilenDesErstenZahns(tblPlanWahl);
            const auto PraxisZeilen = ZeilenDesErstenZahns(tblZaPlanWahl);
            {
                // The inner block ends this switch before the next one begins; both use the same
                // cursor, and the first has to hand it back beforehand.
                TKopieTabelle Kopie(tblTmpPlanWahl, LaborWahl);
                // Only VonZahn gets the lines; BisZahn matters just for the dialog's filter. If
                // VonZahn is itself the first tooth found, its lines exist already and are
                // skipped.
                ZeilenSchreiben(tblTmpPlanWahl, Buchung, Ebene, Jumbo, VonZahn, LaborZeilen);
            }
            TKopieTabelle Kopie(tblTmpPlanWahl, PraxisWahl);
            ZeilenSchreiben(tblTmpPlanWahl, Buchung, Ebene, Jumbo, VonZahn, PraxisZeilen);
        }
    }
    if (Modus == 2) {
        // Each switch that is on gets a call of its own with a single flag set.
        if (Funktion)
            PlanWahlSetzen(true, false, false, false, false);
        if (Aest)
            PlanWahlSetzen(false, true, false, false, false);
        if (Wahlpos)
            PlanWahlSetzen(false, false, true, false, false);
        Dialog = false;
    }
    if (!Dialog)
        return;

    // Created at the first need and kept for later calls, which is why its filter has to be
    // removed after each use.
    if (!ZahnPlanungDialog)
        ZahnPlanungDialog = Dialoge.Erzeugen(QStringLiteral("TdlgZahnPlanung"));
    MessageBeep(TBeepKind::Warning);
    // Null if the dialog does not offer this interface; preparing it and removing the filter are
    // then left out.
    auto* Vorbereitbar = dynamic_cast<TZahnPlanungDialog*>(ZahnPlanungDialog.get());
    TZahnPlanungVorgaben V;
    V.PraxisSichtbar = Buch("Praxis");
    // Teeth 14 to 16 give the filter Zahn>=14 and Zahn <=16.
    V.Filter = QStringLiteral("Zahn>=") + QString::number(VonZahn) + QStringLiteral(" and Zahn <=") +
               QString::number(BisZahn);
    // The special numbers for models and articulators, as the captions below show, narrow the
    // filter to their own entries as well.
    if (Jumbo == -4 || Jumbo == -7)
        V.Filter += QStringLiteral(" and Planung = ") + QString::number(Jumbo);
    V.Caption = Jumbo == -4   ? QStringLiteral("Bitte wählen Sie die Zusatzleistungen für Modelle")
                : Jumbo == -7 ? QStringLiteral("Bitte wählen Sie die Zusatzleistungen für Artikulatoren")
                              : QStringLiteral("Bitte wählen Sie die Zusatzleistungen");
    if (Vorbereitbar)
        Vorbereitbar->Vorbereiten(V);
    // Removes the filter on every way out, including the early return below when there is nothing
    // to choose and an error inside the dialog.
    struct FilterAus {
        TZahnPlanungDialog* D;
        ~FilterAus()
        {
            if (D)
                D->FilterAus();
        }
    } Aus{Vorbereitbar};
    auto* Auswahl = dynamic_cast<TZusatzAuswahl*>(ZahnPlanungDialog.get());
    const TZusatzArten Arten{Buch("Labor"), Buch("Praxis"), Wahlpos, Funktion, Aest};
    // Keeps an empty dialog from opening; a dialog without this interface is shown without the
    // check.
    if (Auswahl && !Auswahl->AuswahlVorhanden(Arten))
        return;
    Dialoge.Aufrufe << QStringLiteral("TdlgZahnPlanung");
    if (ZahnPlanungDialog->ShowModal() == mrOk) {
        // A plan record was deleted in the dialog.
        ZahnschemaNeuZeichnen();
        SummenVeraltet = true;
        Anzeige.btnSumme.RoteSchrift = true;
    }
}
