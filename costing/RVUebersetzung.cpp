// The plan-record side of the standard-care engine: the code translation onto
// level 1, the take-over offer, the findings alignment along bridges and the
// span ends of a hand-over.
#include "costing/Regelversorgung.h"

#include "catalogue/KatalogRahmen.h"
#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "plan/PlanCursor.h"
#include "plan/PlanKopf.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgImportWahl.h"
#include "plan/TdlgRVJumboAuswahl.h"
#include "platform/engine/TField.h"

#include <QSet>

#include <algorithm>

#include <optional>

namespace {
QString S(const char* Text)
{
    return QString::fromLatin1(Text);
}

const QString Counter_ = QStringLiteral("Counter");
const QString PlanIndex = QStringLiteral("Buchung;PlanungNr;Zahn;ZahnIndex");

// Accepts two-digit tooth numbers of the permanent teeth, quadrant 1 to 4 and position 1 to 8: 18
// and 41 pass, while 0, 19 and the milk tooth 55 fail.
bool EchterZahn(int Zahn)
{
    const int Q = Zahn / 10, N = Zahn % 10;
    return Q >= 1 && Q <= 4 && N >= 1 && N <= 8;
}

// The number of plan records of (booking, level, tooth), and whether one of
// them carries the symbol and jumbo.
std::pair<int, bool> SaetzeAufZahn(TTable& P, int Buchung, int Ebene, int Zahn, int Symbol, int Jumbo)
{
    // The range limits the walk to this one tooth. Callers use the count to number the next
    // record, so all records count, not just the matching one.
    TSuchBereich Bereich(P, PlanIndex, {Buchung, Ebene, Zahn});
    int Anzahl = 0;
    bool Da = false;
    for (P.First(); !P.Eof(); P.Next()) {
        ++Anzahl;
        Da = Da || (P.FieldByName(S("Planung")).AsInteger() == Symbol && P.FieldByName(S("Jumbo")).AsInteger() == Jumbo);
    }
    return {Anzahl, Da};
}

int KoTrVon(TTable& T)
{
    // A closed or empty table has no current record to read, so it gives 0, the value that stands
    // for no cost bearer.
    return T.Active() && !T.IsEmpty() ? T.FieldByName(Counter_).AsInteger() : 0;
}

// The cost bearer a hand-over named (0: none was imported), else the
// booking's own, as a record placed by hand gets: a catalogue holds no lines
// for cost bearer 0, so the standard care would be priced at nothing.
int ImportOderAktuell(int Importiert, TTable* Aktuell)
{
    if (Importiert != 0)
        return Importiert;
    return Aktuell ? KoTrVon(*Aktuell) : 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Translation

bool TRegelversorgung::UebersetzungImKieferVorhanden(const QString& Kuerzel, int Zahn)
{
    TPlanSitzung& Z = Sitzung;
    // Both sides are upper-cased, so the code is found on level 1 whatever its spelling.
    const QString Gross = Kuerzel.toUpper();
    return Z.WahlImKieferVorhanden(1, Z.tblPlanSuch.IndexFieldNames(), Zahn,
                                   [&Gross](const QString& Export) { return Export.toUpper() == Gross; });
}

// Turns one standard-care code into a level 1 plan record in three steps: code to translation row,
// row to jumbo, jumbo to symbol. Where a step finds nothing, the user is asked through a dialog;
// if that brings no result either, the method returns without a plan record. It works only while
// RVLauf.Uebernahme is set and on a permanent tooth.
void TRegelversorgung::RVKuerzelUebersetzen(int Zahn, const QString& Kuerzel)
{
    TPlanSitzung& Z = Sitzung;
    if (!Z.RVLauf.Uebernahme || !EchterZahn(Zahn))
        return;
    // A code that already stands on the tooth at level 1 is not translated again, so a repeated
    // run asks nothing and adds nothing.
    if (Z.KuerzelAufZahn(1, Zahn, Kuerzel, false))
        return;
    // The underscore sets the standard-care codes apart from other codes in the same table: "KV"
    // is looked up as "_KV".
    const QString Schluessel = QLatin1Char('_') + Kuerzel;
    const QString t = QString::number(Zahn);
    TTable& Tr = Z.tblTranslate;
    TOrdnung Ordnung(Tr, S("Export;DSdefault"));

    // Only the first index field is given, so any row of the code is found here, default or not.
    if (!Tr.FindKey({Schluessel})) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Das Regelversorgungs-Kürzel >") + Kuerzel + QStringLiteral("< auf Zahn >") + t +
                       QStringLiteral("< ist nicht vorhanden !") + QStringLiteral("\r") +
                       QStringLiteral("Bitte wählen Sie im folgenden Dialog die dazu passende Planung"),
                   mtWarning, mbOK);
        const int Ergebnis = Z.Dialoge.Zeigen(S("TdlgRVJumboAuswahl"), [&](TPlanDialog& D) {
            if (auto* F = DialogFenster<TdlgRVJumboAuswahl>(D)) {
                F->setWindowTitle(QStringLiteral("Regelversorgungs-Auswahl für Zahn >") + t + QStringLiteral("<"));
                F->SymbolZeigen(Kuerzel);
            }
        });
        // The dialog's choice is the current record of tblJumbo; without mrOk or without a record
        // there is nothing to assign, and the code stays untranslated.
        if (Ergebnis != mrOk || !GzsDB || !GzsDB->tblJumbo.Active() || GzsDB->tblJumbo.IsEmpty())
            return;
        const TTable& J = GzsDB->tblJumbo;
        // The choice is stored as the default row for plans (DSdefault and AufPlanung both 1), so
        // the search for the default below finds it at once and the next plan with this code does
        // not ask again.
        Tr.Append();
        try {
            Tr.FieldByName(S("Export")).SetAsString(Schluessel);
            Tr.FieldByName(S("DSdefault")).SetAsInteger(1);
            Tr.FieldByName(S("Planung")).SetAsString(J.FieldByName(S("Planung")).AsString());
            Tr.FieldByName(S("Jumbo")).SetAsString(J.FieldByName(S("Planung")).AsString());
            Tr.FieldByName(S("JumboCounterRef")).SetAsInteger(J.FieldByName(Counter_).AsInteger());
            Tr.FieldByName(S("AufBefund")).SetAsInteger(0);
            Tr.FieldByName(S("AufPlanung")).SetAsInteger(1);
            Tr.FieldByName(S("Privat")).SetAsInteger(0);
            Tr.Post();
        } catch (...) {
            // Takes the half-filled row back, so that the shared table is not left in insert state
            // for its other users.
            Tr.Cancel();
            throw;
        }
    }

    // The translation row: the default, else the only one, else the user's choice.
    Tr.SetIndexFieldNames(S("Export;AufPlanung;DSdefault"));
    // Lifts the range on every way out, including the early returns and exceptions. It is declared
    // after Ordnung and so destroyed before it. Exceptions are swallowed because one leaving a
    // destructor ends the program.
    struct TBereich {
        TTable& T;
        ~TBereich()
        {
            try {
                T.CancelRange();
            } catch (...) {
            }
        }
    } BereichAus{Tr};
    // When a default exists the cursor already stands on it, and neither range nor dialog is
    // needed.
    if (!Tr.FindKey({Schluessel, 1, 1})) {
        Tr.SetRange({Schluessel, 1}, {Schluessel, 1});
        Tr.First();
        if (Tr.IsEmpty())
            return;  // the code is translated for findings only
        const int Zeilen = Tr.RecordCount();
        // The user is asked only when there is a real choice and the code does not yet occur in
        // the jaw. With one row, or a code already present, the first row is taken. After the
        // dialog the row on which the cursor stands is used, whatever the dialog returned.
        if (Zeilen > 1 && !UebersetzungImKieferVorhanden(Kuerzel, Zahn)) {
            Tr.First();
            Z.Dialoge.Zeigen(S("TdlgImportWahl"), [&](TPlanDialog& D) {
                if (auto* F = DialogFenster<TdlgImportWahl>(D)) {
                    F->SymbolZeigen(Kuerzel);
                    F->setWindowTitle(QStringLiteral("Regelversorgungs-Auswahl für >") + Kuerzel +
                                      QStringLiteral("< auf Zahn >") + t + QStringLiteral("<"));
                    F->setGeometry(ImportWahlLage(Zeilen, Z.Anzeige.Panel1Bildschirm, Z.Panel1Breite,
                                                  std::max(F->width(), F->TitelBreite())));
                }
            });
        }
    }

    // The jumbo of the row; a missing one is assigned in the catalogue window.
    TTable& J = Z.tblSuchJumbo;
    TOrdnung JumboOrdnung(J, Counter_);
    // Remembered because the catalogue window may change the table; after the refresh the row is
    // found again by this number and not by its position.
    const int Zeile = Tr.FieldByName(Counter_).AsInteger();
    if (!J.FindKey({Tr.FieldByName(S("JumboCounterRef")).Value()})) {
        MessageDlg(QStringLiteral("DerJumbo >") + Tr.FieldByName(S("Jumbo")).AsString() +
                       QStringLiteral("< für das Planungs-Kürzel >") + Kuerzel + QStringLiteral("< ist nicht vorhanden !") +
                       QStringLiteral("\r") +
                       QStringLiteral("Bitte ordnen Sie im folgenden Dialog in der Spalte \"Jumbo\" einen passenden "
                                      "Planungs-Jumbo zu !"),
                   mtWarning, mbOK);
        TSymbolEditorVorgaben V;
        V.Seite = ksImportExport;
        V.TranslateSatz = Tr.RecNo();
        V.SeitenSperre = true;
        V.ListenVerbergen = true;
        Z.Dialoge.Zeigen(S("TfrmSymbole"), [&V](TPlanDialog& D) {
            if (auto* Editor = dynamic_cast<TSymbolEditorDialog*>(&D))
                Editor->Vorbereiten(V);
        });
        // The row as the window left it.
        std::optional<int> Zugeordnet;
        Tr.Refresh();
        if (Tr.Locate(Counter_, Zeile, {}))
            Zugeordnet = Tr.FieldByName(S("JumboCounterRef")).AsInteger();
        // Still no jumbo: no plan record; the user has just been told why.
        if (!Zugeordnet || !J.FindKey({*Zugeordnet}))
            return;
    }
    const int Jumbo = J.FieldByName(Counter_).AsInteger();
    const int JumSym = J.FieldByName(S("JumSym")).AsInteger();

    TTable& Sym = Z.tblJumSym;
    TOrdnung SymOrdnung(Sym, Counter_);
    const bool SymbolDa = Sym.FindKey({JumSym});
    const QString SymExport = SymbolDa ? Sym.FieldByName(S("PlanungExport")).AsString() : QString();
    // The record would be stored under the symbol's own export code where it has one, and that may
    // differ from Kuerzel; so the tooth is checked a second time, now for that code.
    if (!SymExport.isEmpty() && Z.KuerzelAufZahn(1, Zahn, SymExport, false))
        return;
    Tr.CancelRange();
    Tr.SetIndexFieldNames(S("Export;DSdefault"));
    // A jumbo with symbol reference -1 gets no plan record and no choice of additional services.
    if (JumSym == -1)
        return;

    const int Buchung = Z.GezeigteBuchung();
    TTable& P = Z.tblPlanSuch;
    // Da is true when symbol and jumbo are already on the tooth. No second record is added then,
    // but the additional services below are still offered.
    const auto [Anzahl, Da] = SaetzeAufZahn(P, Buchung, 1, Zahn, JumSym, Jumbo);
    if (!Da) {
        TabelleOeffnen(P);
        const TTable& B = Z.tblBuchung;
        // ZahnIndex continues the count, so with two records on the tooth the new one gets 3. ByRV
        // = 1 marks the record as written by the take-over; RegelversorgungLoeschen deletes by
        // this mark alone.
        ZeileAnfuegen(P, {{"Buchung", Buchung},
                          {"Zahn", Zahn},
                          {"Planung", JumSym},
                          {"Jumbo", Jumbo},
                          {"Aest", B.FieldByName(S("Aest")).AsBoolean()},
                          {"Funktion", B.FieldByName(S("Funktion")).AsBoolean()},
                          {"Gold", J.FieldByName(S("Gold")).AsBoolean()},
                          {"Zaehne", J.FieldByName(S("Zaehne")).AsBoolean()},
                          {"Fertigteile", J.FieldByName(S("Fertigteile")).AsBoolean()},
                          {"KoTr", ImportOderAktuell(Z.ImportKoTr, GzsDB ? &GzsDB->tblKoTr : nullptr)},
                          {"KoTrPraxis", ImportOderAktuell(Z.ImportKoTrPraxis, GzsDB ? &GzsDB->tblKoTrPraxis : nullptr)},
                          {"TeleskopPrivat", 0},
                          {"Teleskop", 0},
                          {"PlanungNr", 1},
                          {"ZahnIndex", Anzahl + 1},
                          {"Export", SymExport.isEmpty() ? Kuerzel : SymExport},
                          {"Gruppe", SymbolDa ? QVariant(Sym.FieldByName(S("Gruppe")).AsInteger()) : QVariant()},
                          {"Defekt", 0},
                          {"ByRV", 1}});
        // The sums are only marked as outdated here and not worked out, since this method handles
        // one tooth at a time.
        Z.SummenVeraltet = true;
        if (Z.tblPlanung.Active())
            Z.tblPlanung.Refresh();
    }
    Z.ZusatzleistungenWaehlen(Zahn, Zahn, Jumbo);
}

// ---------------------------------------------------------------------------
// Take-over offer

namespace {
// Deletes the standard care written by an earlier take-over; records placed
// by hand stay.
void RegelversorgungLoeschen(TPlanSitzung& Z)
{
    {
        TTable& P = Z.tblPlanSuch;
        TSuchBereich Bereich(P, P.IndexFieldNames(), {Z.GezeigteBuchung(), 1});
        P.First();
        // Delete moves the cursor on to the following record, so Next is called only for a record
        // that stays; calling it after a Delete would skip one.
        while (!P.Eof()) {
            if (P.FieldByName(S("ByRV")).AsInteger() == 1)
                P.Delete();
            else
                P.Next();
        }
    }
    if (Z.tblPlanung.Active())
        Z.tblPlanung.Refresh();
}

bool EbeneHatSaetze(TPlanSitzung& Z, int Ebene)
{
    TTable& P = Z.tblPlanSuch;
    TSuchBereich Bereich(P, P.IndexFieldNames(), {Z.GezeigteBuchung(), Ebene});
    return !P.IsEmpty();
}

// The voucher's fixed-allowance rows. A take-over declined for the findings
// leaves these rows and no standard care; the offer then comes again only
// when the findings change, not at every later open of the plan.
bool ZuschussZeilenDa(int Referenz)
{
    // A table object of its own, so no shared cursor, index or range is disturbed; it closes when
    // the function returns. Only rows with PlanungNr 0 are looked at.
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSRVPOS.DB"));
    T.SetIndexFieldNames(S("Referenz;PlanungNr;RVNummer"));
    T.Open();
    T.SetRange({Referenz, 0}, {Referenz, 0});
    return !T.IsEmpty();
}
}  // namespace

// Decides whether the standard care is offered. With a nonzero KassenAnteil the user is asked, and
// the answer passes to RegelversorgungErstellen; otherwise nothing is asked and only the sums are
// worked out. Both ways clear BefundGeaendert at the end, while the early returns leave it set for
// the next call.
void TRegelversorgung::Uebernehmen()
{
    TPlanSitzung& Z = Sitzung;
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    if (IsNonZeroAmount(KassenAnteil())) {
        if (Z.AktuelleEbene() != 1)
            return;
        const bool Ebene1 = EbeneHatSaetze(Z, 1);
        // Two cases lead to the question: the findings have records but level 1 has none and no
        // allowance rows exist, or the findings have changed. With 5 findings, an empty level 1
        // and allowance rows present, an unchanged plan is not asked about again.
        if (!((EbeneHatSaetze(Z, Befund()) && !Ebene1 && !ZuschussZeilenDa(Referenz())) || Z.BefundGeaendert))
            return;
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"), mtConfirmation,
                       mbYes | mbNo) == mrYes) {
            // The old standard care has to go before the new one is written, or records of both
            // findings would stand side by side on level 1.
            if (Z.BefundGeaendert && Ebene1)
                RegelversorgungLoeschen(Z);
            Z.RegelversorgungErstellen(true);
        } else {
            // A declined offer still runs the creation, with false; the user then checks the fixed
            // allowances in the dialog, and the sums follow after it because the dialog may change
            // them.
            Z.RegelversorgungErstellen(false);
            const QString Titel = QStringLiteral("Bitte die Festzuschüsse für die ") +
                                  EbenenAnzeige(Z.Anzeige.cbPlanungNr.Items, Z.AktuelleEbene()) +
                                  QStringLiteral(" überprüfen !");
            Z.Dialoge.Zeigen(S("TfrmFKPos"), [&Titel](TPlanDialog& D) {
                if (QWidget* W = D.Widget())
                    W->setWindowTitle(Titel);
                if (auto* K = dynamic_cast<TFKPosDialog*>(&D))
                    K->SetCaption(Titel);
            });
            Z.SummenBerechnen();
        }
        // Cleared after a yes and after a no, so one change of the findings leads to one question.
        Z.BefundGeaendert = false;
        return;
    }
    if (Z.BefundGeaendert && EbeneHatSaetze(Z, Z.AktuelleEbene()))
        RegelversorgungLoeschen(Z);
    Z.SummenBerechnen();
    Z.BefundGeaendert = false;
}

// ---------------------------------------------------------------------------
// Findings alignment and span ends

void TRegelversorgung::BrueckenBefundAngleichen()
{
    // Walks neighbouring slots of the findings (level 0) and rewrites the code of the next tooth
    // where the current one carries KW or BW. The index includes Export because Umstellen looks
    // for one exact code on a tooth.
    TPlanSitzung& Z = Sitzung;
    TTable& P = Z.tblPlanSuch;
    TTable& J = Z.tblSuchJumbo;
    TOrdnung PlanOrdnung(P, S("Buchung;PlanungNr;Zahn;Export"));
    TOrdnung JumboOrdnung(J, S("Planung"));
    const int Buchung = Z.GezeigteBuchung();
    bool Geaendert = false;
    auto Umstellen = [&](int Zahn_, const char* Alt, const char* Neu) {
        if (!EchterZahn(Zahn_) || !P.FindKey({Buchung, 0, Zahn_, S(Alt)}))
            return;
        // Without a jumbo for the new code only Export changes; symbol, jumbo and Defekt keep
        // their values.
        const bool JumboDa = J.FindKey({S(Neu)});
        P.Edit();
        try {
            if (JumboDa) {
                P.FieldByName(S("Planung")).SetAsInteger(J.FieldByName(S("JumSym")).AsInteger());
                P.FieldByName(S("Jumbo")).SetAsInteger(J.FieldByName(Counter_).AsInteger());
                P.FieldByName(S("Defekt")).SetAsInteger(1);
            }
            P.FieldByName(S("Export")).SetAsString(S(Neu));
            P.Post();
        } catch (...) {
            P.Cancel();
            throw;
        }
        Geaendert = true;
    };
    // Upper slots 1 to 15 (slot 16 has no rule), lower slots 17 to 31.
    for (int i = 1; i <= 31; ++i) {
        if (i == 16)
            continue;
        // Each rule looks one slot ahead, so the loop ends at 31 and the last tooth changed is
        // that of slot 32.
        const int t = Zahn(i), Naechster = Zahn(i + 1);
        // A change is posted before the next slot is examined. Provided Traegt reads the posted
        // records, KW, B, B becomes KW, BW, BW, so going backwards would give another result.
        if (Traegt(0, t, S("KW")) || Traegt(0, t, S("BW")))
            Umstellen(Naechster, "B", "BW");
        // This rule holds for the upper slots 2 to 15 only; in slots 17 to 31 a K after a BW keeps
        // its code.
        if (i >= 2 && i <= 15 && Traegt(0, t, S("BW")))
            Umstellen(Naechster, "K", "KW");
    }
    if (Geaendert && Z.tblPlanung.Active())
        Z.tblPlanung.Refresh();
}

void TRegelversorgung::SpannenEndenSetzen(int Ebene)
{
    // Finds the teeth at both ends of each span on the level and adds a record with the jumbo "_"
    // to them. It runs only under ModusDsWin, and collects all ends before writing, so new records
    // cannot influence the search.
    TPlanSitzung& Z = Sitzung;
    if (!Z.ModusDsWin)
        return;
    TTable& P = Z.tblPlanSuch;
    TOrdnung PlanOrdnung(P, S("Buchung;PlanungNr;Zahn;Gruppe"));
    QList<int> SpannenGruppen;
    {
        TOffen Offen(Z.tblSpanne);
        for (Z.tblSpanne.First(); !Z.tblSpanne.Eof(); Z.tblSpanne.Next())
            SpannenGruppen << Z.tblSpanne.FieldByName(S("Gruppe")).AsInteger();
    }
    const int Buchung = Z.GezeigteBuchung();
    // EchterZahn comes first, so a slot without a permanent tooth simply counts as not having the
    // group.
    auto Gruppe = [&](int t, int G) { return EchterZahn(t) && P.FindKey({Buchung, Ebene, t, G}); };
    auto Spanne = [&](int t) {
        for (int G : SpannenGruppen)
            if (Gruppe(t, G))
                return true;
        return false;
    };
    QList<int> Enden;
    for (const auto& [Von, Bis] : {std::pair{1, 16}, std::pair{17, 32}}) {
        // Starts anew for each jaw, so a span left open in the upper jaw does not carry over into
        // the lower one.
        bool Innen = false;
        for (int i = Von; i <= Bis; ++i) {
            // A span opens at a tooth with a span group whose next neighbour has group 2. With
            // span groups in slots 3 and 5 and group 2 in slot 4, slot 3 is entered here and slot
            // 5 by the test below.
            if (!Innen && Spanne(Zahn(i)) && Gruppe(Zahn(i + 1), 2)) {
                Enden << Zahn(i);
                Innen = true;
            }
            // The look at slot i + 2 keeps a span open across an intermediate tooth: if slot 6
            // also had group 2, slot 5 would not be an end and the walk would go on.
            if (Innen && Gruppe(Zahn(i), 2) && Spanne(Zahn(i + 1)) && !Gruppe(Zahn(i + 2), 2)) {
                Enden << Zahn(i + 1);
                Innen = false;
            }
        }
    }
    if (Enden.isEmpty())
        return;

    TTable& J = Z.tblSuchJumbo;
    TOrdnung JumboOrdnung(J, S("Planung"));
    // Without the jumbo "_" in the catalogue there is nothing to place, and the plan stays as it
    // is.
    if (!J.FindKey({S("_")}))
        return;
    const int Jumbo = J.FieldByName(Counter_).AsInteger();
    const int JumSym = J.FieldByName(S("JumSym")).AsInteger();
    TTable& Sym = Z.tblJumSym;
    TOrdnung SymOrdnung(Sym, S("Planung"));
    // A missing symbol leaves the group null and does not stop the run.
    const QVariant SymGruppe = Sym.FindKey({S("_")}) ? Sym.FieldByName(S("Gruppe")).Value() : QVariant();
    for (int t : Enden) {
        // Teeth that already have this record are passed over, so running the method twice does
        // not double the span ends.
        const auto [Anzahl, Da] = SaetzeAufZahn(P, Buchung, Ebene, t, JumSym, Jumbo);
        if (Da)
            continue;
        P.Append();
        try {
            auto Setze = [&P](const char* Feld, const QVariant& W) { P.FieldByName(S(Feld)).SetValue(W); };
            Setze("Buchung", Buchung);
            Setze("Zahn", t);
            Setze("Planung", JumSym);
            Setze("Jumbo", Jumbo);
            Setze("Gruppe", SymGruppe);
            Setze("Aest", Z.tblBuchung.FieldByName(S("Aest")).AsBoolean());
            Setze("Funktion", Z.tblBuchung.FieldByName(S("Funktion")).AsBoolean());
            for (const char* Feld : {"Gold", "Zaehne", "Fertigteile"})
                Setze(Feld, J.FieldByName(S(Feld)).AsBoolean());
            Setze("KoTr", GzsDB ? KoTrVon(GzsDB->tblKoTr) : 0);
            Setze("KoTrPraxis", GzsDB ? KoTrVon(GzsDB->tblKoTrPraxis) : 0);
            Setze("TeleskopPrivat", 0);
            Setze("Teleskop", J.FieldByName(S("TeleskopFlag")).AsInteger());
            Setze("PlanungNr", Ebene);
            Setze("ZahnIndex", Anzahl + 1);
            Setze("Export", QString());
            Setze("ExportKasse", QString());
            Setze("Defekt", 0);
            P.Post();
        } catch (...) {
            P.Cancel();
            throw;
        }
    }
    if (Z.tblPlanung.Active())
        Z.tblPlanung.Refresh();
}
