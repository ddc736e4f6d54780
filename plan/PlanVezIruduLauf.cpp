// One VezIrudu placement: from the clicked tooth or jaw to the teeth each
// assignment of the current one-click entry goes on.
#include "plan/VezIrudu.h"

#include "core/TGzsDB.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <algorithm>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// There is no check for an open or filled table here, so the caller must already stand on a row.
int Wert(const TTable& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsInteger();
}

}  // namespace

// The findings level is read once and kept for the run. The range must be known before the
// anchors, which are derived from its ends L and R.
TVezIruduLauf::TVezIruduLauf(TPlanSitzung& S, int Zahn) : Z(S), Geklickt(Zahn), Befund(BefundEbene())
{
    BereichBestimmen();
    if (Luecke)
        AnkerBestimmen();
}

bool TVezIruduLauf::Fehlt(int Zahn)
{
    return Z.ZahnHatBefundSymbol(Zahn, -2);
}

bool TVezIruduLauf::Traegt79(int Zahn)
{
    return Z.SymbolAufZahn(Befund, Zahn, false, 79);
}

void TVezIruduLauf::BereichBestimmen()
{
    const int Zahn = Geklickt;
    // A click on a jaw arrives as 1 or -1 and yields 11 to 18 or 31 to 38. The other half is not
    // listed; ErsterDurchgang reaches it by adding 10, so 11 leads to 21. Luecke stays false, so
    // no anchors are sought.
    if (Zahn == 1 || Zahn == -1) {
        Kiefer = true;
        const int Erster = Zahn == 1 ? 11 : 31;
        for (int T = Erster; T < Erster + 8; ++T)
            Bereich.push_back(T);
        return;
    }
    // Other numbers up to 10 name no tooth. The range stays empty and Ausfuehren returns at once.
    if (Zahn <= 10)
        return;
    // More findings can start a gap than can extend it: a tooth with "PW" may be clicked as a gap,
    // but the gap does not grow over a neighbour for having that code.
    bool Start = Fehlt(Zahn) || Z.ZahnMitGruppe13(Zahn);
    for (int Symbol : {78, 79, 80})
        Start = Start || Z.SymbolAufZahn(Befund, Zahn, false, Symbol);
    for (const char* K : {"PW", "WW", "KW", "TW", "IX", "BW", ")("})
        Start = Start || Z.ZahnHatBefundKuerzel(Zahn, S(K));
    if (Start) {
        Luecke = true;
        auto Waechst = [this](int T) { return Fehlt(T) || Traegt79(T) || Z.ZahnMitGruppe13(T); };
        L = R = Zahn;
        // The gap grows within its quadrant only. A click on 15 with 14 and 16 also missing gives
        // L = 14 and R = 16; the part across the midline is left to AnkerBestimmen.
        while (L % 10 > 1 && Waechst(L - 1))
            --L;
        while (R % 10 < 8 && Waechst(R + 1))
            ++R;
        for (int T = L; T <= R; ++T)
            Bereich.push_back(T);
    } else if (Z.ZahnBefundFrei(Befund, Zahn, false)) {
        // A clicked free tooth gives a range of exactly one, which is what role 7 asks for.
        Bereich.push_back(Zahn);
    }
}

void TVezIruduLauf::AnkerBestimmen()
{
    // A gap touching the midline may go on in the neighbouring quadrant. With 11, 12, 21 and 22
    // missing and 23 present, Quer becomes 21 and 22, and Fern becomes 23.
    if (L % 10 == 1) {
        const int X = ZahnGegenueber(L);
        if (Fehlt(X)) {
            int Ende = X;
            Quer.push_back(X);
            while (Ende % 10 < 8 && Fehlt(Ende + 1))
                Quer.push_back(++Ende);
            if (Ende % 10 < 8) {
                if (Traegt79(Ende)) {
                    Fern = Ende;
                    Quer.pop_back();
                } else {
                    Fern = Ende + 1;
                }
            }
        } else if (!Traegt79(L)) {
            // The tooth across the midline is present and serves as far anchor, unless the gap's
            // own end tooth carries 79 and takes that part itself.
            Fern = X;
        }
    }
    // The ends are copied because L and R shrink below. A lone tooth 15 with symbol 79 becomes
    // both Unten and Oben, leaving L = 16 and R = 14, so the gap loop runs over nothing. Bereich
    // keeps all its teeth.
    const int Links = L, Rechts = R;
    if (Links % 10 > 1) {
        // An end tooth with 79 is the anchor itself and leaves the gap; otherwise the next tooth
        // outward is. For a gap 14 to 16 without 79 the anchors are 13 and 17.
        if (Traegt79(Links)) {
            Unten = Links;
            L = Links + 1;
        } else {
            Unten = Links - 1;
        }
    } else if (Traegt79(Links)) {
        // At position 1 there is no lower neighbour in the quadrant, so only the tooth itself can
        // be Unten.
        Unten = Links;
        L = Links + 1;
    }
    if (Rechts % 10 < 8) {
        if (Traegt79(Rechts)) {
            Oben = Rechts;
            R = Rechts - 1;
        } else {
            Oben = Rechts + 1;
        }
    }
}

// The symbol and jumbo of the current assignment; false when the row is
// skipped (symbol missing or the level excluded).
bool TVezIruduLauf::ZeileVorbereiten()
{
    // Moves the symbol and jumbo tables to the current assignment. This has to happen before any
    // tooth is tested or set, since those steps work with the current symbol and jumbo.
    TTable& Zuordnung = GzsDB->tblOCZ;
    TTable& Sym = GzsDB->tblJumSymb;
    if (!Sym.FindKey({Zuordnung.FieldByName(S("JumSym")).Value()}))
        return false;
    if (!VezIruduGueltigAuf(Wert(Zuordnung, "ValidPlan"), Z.AktuelleEbene()))
        return false;
    Z.JumboGewaehlt = true;
    TTable& J = GzsDB->tblJumbo;
    bool Gefunden = true;
    // The assignment's jumbo is searched only when there is more than one to choose from.
    if (J.RecordCount() > 1) {
        Gefunden = J.Locate(S("Counter"), Zuordnung.FieldByName(S("Jumbo")).Value(), 0);
        Z.JumboGewaehlt = Gefunden;
    }
    const int Symbol = Wert(Sym, "Counter");
    if (!Gefunden && Symbol != -4 && Symbol != -7 && Z.Anzeige.tbJumbo.Tag == 0)
        Z.JumboWaehlen();
    Z.ErlaubteZaehneSetzen();
    return true;
}

void TVezIruduLauf::Setzen(int Zahn)
{
    // The reference jumbos follow only when the planning itself was accepted.
    if (Z.PlanungSetzen(Zahn))
        Z.ReferenzJumbosEinfuegen(Zahn);
}

void TVezIruduLauf::Erfassen(std::vector<int>& Liste, int Zahn)
{
    // Each list takes at most three teeth. Tooth 0, from a missing opposite, is dropped, but a
    // tooth between two gaps may be noted twice; VezIruduZahnPasst refuses it once it is placed.
    if (Zahn && Liste.size() < 3 && Z.ZahnBefundFrei(Befund, Zahn, true))
        Liste.push_back(Zahn);
}

void TVezIruduLauf::NachbarnErfassen(int Zahn, bool Plus10)
{
    // One row's set of higher neighbours is enough, so later rows do not collect the same teeth
    // again.
    if (HoeherErfasst)
        return;
    // Lists 0 and 1 hold the lower neighbours, 2 and 3 the higher ones, each pair split by jaw
    // half. At position 1 the opposite tooth counts as a higher neighbour of the other half: for
    // gap 11, tooth 21 goes to list 3 and 12 to list 2.
    const int Ziffer = Zahn % 10;
    const size_t Vor = Nachbarn[2].size() + Nachbarn[3].size();
    if (Ziffer > 1)
        Erfassen(Nachbarn[Plus10 ? 1 : 0], Zahn - 1);
    if (Ziffer == 1)
        Erfassen(Nachbarn[Plus10 ? 2 : 3], ZahnGegenueber(Zahn));
    if (Ziffer < 8)
        Erfassen(Nachbarn[Plus10 ? 3 : 2], Zahn + 1);
    if (Nachbarn[2].size() + Nachbarn[3].size() > Vor)
        ZeileHoeherErfasst = true;
}

void TVezIruduLauf::RolleAufZahn(int Rolle, int Zahn, bool Plus10)
{
    bool Platzieren = false;
    switch (Rolle) {
    case 0:
        if (Z.VezIruduLueckenZahn(Zahn) && Z.VezIruduZahnPasst(Zahn)) {
            // Neighbours are noted even if the gap is already closed and nothing is placed on it.
            NachbarnErfassen(Zahn, Plus10);
            Platzieren = !Z.ZahnMitLueckenschluss(Zahn);
        }
        break;
    case 3: Platzieren = Z.SymbolAufZahn(Befund, Zahn, false, 78); break;
    case 4: Platzieren = Traegt79(Zahn); break;
    case 5: Platzieren = Z.ZahnMitWBefund(Zahn); break;
    case 6: Platzieren = Z.ZahnMitGruppe13(Zahn); break;
    // A jaw click has eight teeth in its range, so this role is served only by a click on a single
    // free tooth.
    case 7: Platzieren = !Plus10 && Bereich.size() == 1 && Z.ZahnBefundFrei(Befund, Zahn, false); break;
    case 8: Platzieren = Z.ZahnMitPW(Zahn); break;
    case 9: Platzieren = Z.ZahnMitTW(Zahn); break;
    default: break;
    }
    if (Platzieren)
        Setzen(Zahn);
}

void TVezIruduLauf::ErsterDurchgang(int Rolle)
{
    // Gap, lower anchor and higher anchors are served directly from the positions found earlier.
    // With only 11 missing, Unten stays empty and role 2 goes on 12 and 21.
    if (Luecke) {
        if (Rolle == 0) {
            for (int T = L; T <= R; ++T)
                if (Z.VezIruduZahnPasst(T) && Z.VezIruduLueckenZahn(T))
                    Setzen(T);
            for (int T : Quer)
                if (Z.VezIruduZahnPasst(T))
                    Setzen(T);
        } else if (Rolle == 1) {
            if (Unten && Z.VezIruduZahnPasst(Unten))
                Setzen(Unten);
        } else if (Rolle == 2) {
            for (int T : {Oben, Fern})
                if (T && Z.VezIruduZahnPasst(T))
                    Setzen(T);
        }
    }
    ZeileHoeherErfasst = false;
    for (int T : Bereich) {
        RolleAufZahn(Rolle, T, false);
        if (Kiefer)
            RolleAufZahn(Rolle, T + 10, true);
    }
    // The flag is raised only after the whole row, so that every gap of the jaw can add its
    // neighbours, not just the first.
    if (ZeileHoeherErfasst)
        HoeherErfasst = true;
}

void TVezIruduLauf::Ausfuehren()
{
    if (!Luecke && Bereich.empty())
        return;
    TTable& Zuordnung = GzsDB->tblOCZ;
    TTable& Eintrag = GzsDB->tblOCJ;
    TabelleOeffnen(Zuordnung);

    // The step number rises once for the whole bundle, and UndoVerbinden stays set until the run
    // ends.
    Z.UndoVerbinden = true;
    ++Z.UndoSchritt;
    // The destructor runs on every way out, including an exception, and after the orders declared
    // below it have ended. It swallows errors because an exception leaving it during unwinding
    // would end the program.
    struct TAufraeumen {
        TPlanSitzung& Z;
        TTable& Zuordnung;
        ~TAufraeumen()
        {
            Z.UndoVerbinden = false;
            try {
                Zuordnung.CancelRange();
            } catch (...) {
            }
            try {
                Z.VezIruduZaehneMarkieren();
            } catch (...) {
            }
        }
    } Aufraeumen{Z, Zuordnung};
    // Sorting by AllowedOn within the entry puts role 0 first, which the gap-before-anchor order
    // below depends on.
    TOrdnung ZuordnungsOrdnung(Zuordnung, S("OCREF;AllowedOn"));
    Zuordnung.SetRange({Eintrag.FieldByName(S("Counter")).Value()}, {Eintrag.FieldByName(S("Counter")).Value()});
    TLoseSicht Symbole(GzsDB->tblJumSymb);
    GzsDB->tblJumSymb.SetIndexFieldNames(S("Counter"));
    TOrdnung PlanOrdnung(Z.tblPlanSuch, S("Buchung;PlanungNr;Zahn;Planung;Jumbo"));

    // The rows in their order, the gap before the anchors: a catalogue rule
    // that wanted crowns beside a pontic would refuse every pontic here.
    for (Zuordnung.First(); !Zuordnung.Eof(); Zuordnung.Next()) {
        const int Rolle = Wert(Zuordnung, "AllowedOn");
        // Placing runs much session code in between, so the row is remembered and restored; Next
        // must continue from this assignment.
        const TBookmark Zeile = Zuordnung.GetBookmark();
        if (ZeileVorbereiten())
            ErsterDurchgang(Rolle);
        Zuordnung.GotoBookmark(Zeile);
    }
    // The neighbours are complete only after the first pass, hence a second one. After a jaw click
    // with 15 as the only gap and free neighbours, role 1 goes on 14 and role 2 on 16.
    for (Zuordnung.First(); !Zuordnung.Eof(); Zuordnung.Next()) {
        const int Rolle = Wert(Zuordnung, "AllowedOn");
        if (Rolle != 1 && Rolle != 2)
            continue;
        const TBookmark Zeile = Zuordnung.GetBookmark();
        if (ZeileVorbereiten()) {
            for (int Liste : Rolle == 1 ? std::vector<int>{0, 1} : std::vector<int>{2, 3})
                for (int T : Nachbarn[Liste])
                    if (Z.VezIruduZahnPasst(T))
                        Setzen(T);
        }
        Zuordnung.GotoBookmark(Zeile);
    }
}
