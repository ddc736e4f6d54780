/*
 * Computes the laboratory cost lines for one booking and plan level. Berechnen walks the plan
 * records; for each one Satz looks up its jumbo and limits the catalogue lines to it, ZeileZaehlt
 * and BedingungErfuellt decide which lines count, and ZeileBuchen adds their quantities to rows
 * held in memory. After the walk the rows are written to tblTPos in one pass, excluded articles
 * are removed, the material query may run, and material lines are appended, in that order. The
 * relation tests at the end answer from a memory kept for the walk when there is one and from the
 * search cursor otherwise. Booking, level and the current record's group are members set by
 * Berechnen and Satz, so the helpers rely on those having run first.
 */
#include "costing/LaborPositionen.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/KatalogMerker.h"
#include "costing/LegendenBild.h"
#include "costing/PositionsFelder.h"
#include "costing/TMaterialAbfrage.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"

#include <QSet>
#include <QVariant>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <tuple>

// While this is set, Berechnen reads the catalogue lines from a different database.
QWidget* dlgPruefAssi = nullptr;

namespace {
using namespace PositionsFelder;

// The field order matters: callers limit this index by its leading fields, booking and level, or
// booking, level and tooth, and look up single records with all four.
const QString PlanSuchIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe");
// Satz limits the lines by the first three fields, so they have to stay in front. The remaining
// fields fix the order in which a record's lines are booked, and several counting rules depend on
// what was booked before.
const QString ZeilenIndex = QStringLiteral("Jumbo;KoTr;Teleskop;FunAest;Kostentraeger;Liste;Nummer");

// Quantity thresholds of the laboratory lines: sub-threshold amounts only
// reach the tooth field.
constexpr double Schwelle = 0.1;

// Tens digit is the quadrant, ones digit the place in it: 36 gives 3 and 6 and passes, while 19,
// 51 and the special values 1 and -1 fail.
bool IstZahn(int Zahn)
{
    const int Quadrant = Zahn / 10, Stelle = Zahn % 10;
    return Quadrant >= 1 && Quadrant <= 4 && Stelle >= 1 && Stelle <= 8;
}

// The teeth of a tooth's jaw; none for anything that is not a tooth.
QList<int> ZaehneDesKiefers(int Zahn)
{
    QList<int> Zaehne;
    if (!IstZahn(Zahn))
        return Zaehne;
    // Quadrants 1 and 2 form the upper jaw, 3 and 4 the lower: 24 yields 11 to 18 and 21 to 28.
    const int Erster = Zahn < 30 ? 1 : 3;
    for (int Quadrant = Erster; Quadrant <= Erster + 1; ++Quadrant)
        for (int Stelle = 1; Stelle <= 8; ++Stelle)
            Zaehne << Quadrant * 10 + Stelle;
    return Zaehne;
}

// The jaws in the order the span count walks them: upper 18 to 11, 21 to 28;
// lower 38 to 31, 41 to 48.
QList<int> Laufrichtung(int Kiefer)
{
    // Anything other than 1 is taken as the lower jaw, so a caller has to sort out jaw 0
    // beforehand, as SpannenZaehlen does.
    QList<int> Zaehne;
    const int Links = Kiefer == 1 ? 10 : 30, Rechts = Kiefer == 1 ? 20 : 40;
    for (int Stelle = 8; Stelle >= 1; --Stelle)
        Zaehne << Links + Stelle;
    for (int Stelle = 1; Stelle <= 8; ++Stelle)
        Zaehne << Rechts + Stelle;
    return Zaehne;
}

}  // namespace

void TPosFelderAnlegen(TTempTable& T)
{
    // The fields are created once; a second call on the same table leaves them alone.
    if (T.FieldCount() > 0)
        return;
    auto Menge = [&T](const QString& Name) {
        TField& Feld = T.AddDataField(Name, ftFloat);
        Feld.DisplayFormat = QStringLiteral("0,.00");
        Feld.EditFormat = QStringLiteral("0.00");
    };
    T.AddDataField(S("Liste"), ftSmallint);
    // This width also limits the article numbers that ZeileBuchen can find again, because it keys
    // its rows by the number as the field holds it.
    T.AddDataField(S("Nummer"), ftString, 5);
    T.AddDataField(S("KoTr"), ftSmallint);
    Menge(S("Menge"));
    for (int q = 1; q <= 4; ++q)
        Menge(Q(q));
    T.AddDataField(S("FunAest"), ftSmallint);
    T.AddDataField(S("PreisGruppe"), ftSmallint);
    for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
        for (int Stelle = 1; Stelle <= 8; ++Stelle)
            Menge(M(Quadrant * 10 + Stelle));
    for (const char* Name : {"OK", "UK", "Abzug"})
        Menge(S(Name));
    for (int q = 1; q <= 4; ++q)
        Menge(QA(q));
    for (const char* Name : {"OKAbzug", "UKAbzug", "OKSpanne", "UKSpanne", "OKSpanneAbzug", "UKSpanneAbzug"})
        Menge(S(Name));
}

void TempTabelleLeeren(TTempTable& T)
{
    if (!T.Active()) {
        T.Open();
        return;
    }
    // A pending edit is dropped first, so that emptying does not meet a half-entered row.
    if (InBearbeitung(T))
        T.Cancel();
    try {
        T.CancelRange();
        T.EmptyTable();
    } catch (const EDatabaseError&) {
        // If the table refuses to be emptied in place, it is closed and reopened instead. Other
        // kinds of exception go on to the caller.
        T.Close();
        T.Open();
    }
}

// Material counters of one run: statutory [0] and private [1].
struct TLaborPositionen::Zaehler {
    std::array<TMaterialStueck, 2> Stueck;
    // Set once any record has added to a material counter; without it MaterialAbfragen asks
    // nothing.
    bool Gezaehlt = false;
    // Belongs to the record visited last, even one whose jumbo was not found, because Satz sets it
    // before that lookup.
    bool LetzterPrivat = false;
    explicit Zaehler(TTable& JumboCursor) : Jumbos(JumboCursor) {}
    TJumboLauf Jumbos;
    // The cost bearer the walk found last; the cursor still stands on it.
    std::optional<int> KoTrGefunden;
    // The symbols that add no more legend rows in this walk, and those
    // whose rows it drew.
    QSet<int> Legenden, Gezeichnet;
    // The rows of tPos.DB the walk collects, in the order it first met
    // them, and where each article and cost bearer's row stands.
    std::deque<TPositionsZeile> Positionen;
    // The value is an index into Positionen, and the key is list, number and cost bearer, the last
    // one already shifted for private rows.
    std::map<std::tuple<int, QString, int>, size_t> PositionNach;
};

// Tells whether a cost bearer is private and skips the search when the cursor still stands on the
// one asked for. The position is checked as well as the remembered number, since the cursor may
// have been moved in between. An unknown cost bearer counts as not private.
bool LaufKostentraegerPrivat(TTable& KoTr, int Counter, std::optional<int>& Gefunden)
{
    TabelleOeffnen(KoTr);
    const bool Steht = Gefunden == Counter && !KoTr.IsEmpty() &&
                       KoTr.FieldByName(QStringLiteral("Counter")).AsInteger() == Counter;
    if (!Steht) {
        // Forgotten before the search, so a failed one cannot leave a number the cursor no longer
        // matches.
        Gefunden.reset();
        if (!KoTr.FindKey({Counter}))
            return false;
        Gefunden = Counter;
    }
    return KoTr.FieldByName(QStringLiteral("Privat")).AsBoolean();
}

std::optional<TJumboLauf::Werte> TJumboLauf::Suchen(int Jumbo)
{
    auto It = Gelesen.find(Jumbo);
    if (It == Gelesen.end()) {
        // Misses are stored too, as an empty value, so a jumbo that does not exist is searched for
        // only once per run.
        std::optional<Werte> W;
        if (Jumbos.FindKey({Jumbo}))
            W = Werte{I(Jumbos, "Counter"),
                      I(Jumbos, "JumSym"),
                      I(Jumbos, "TeleskopFlag"),
                      Jumbos.FieldByName(S("Zaehne")).AsBoolean(),
                      Jumbos.FieldByName(S("Gold")).AsBoolean(),
                      Jumbos.FieldByName(S("Fertigteile")).AsBoolean()};
        It = Gelesen.insert(Jumbo, W);
    } else {
        // An answer from memory leaves the cursor where it was. This notes that the cursor may now
        // lag behind the walk, which Abschliessen puts right.
        Gemerkt = true;
    }
    if (It->has_value())
        LetzterGefunden = Jumbo;
    return *It;
}

void TJumboLauf::Abschliessen()
{
    // Puts the cursor on the last jumbo the walk found, where it would stand had each lookup gone
    // through it. If nothing was answered from memory there is nothing to catch up on.
    if (Gemerkt && LetzterGefunden)
        Jumbos.FindKey({*LetzterGefunden});
}

// ---------------------------------------------------------------------------
// The run

void TLaborPositionen::Berechnen()
{
    TPlanSitzung& Z = Sitzung;
    // Both are read once here and used by the helpers for the whole run.
    Buchung = Z.GezeigteBuchung();
    Ebene = Z.AktuelleEbene();

    // Held in optionals so that each table can be released at a chosen point below rather than at
    // the end of the function.
    std::optional<TOffen> Spannen, Wahl, Material, ArtNot;
    Spannen.emplace(Z.tblSpanne);
    Z.NachrichtenVerarbeiten();
    Wahl.emplace(Z.tblPlanWahlSuch);
    Z.Anzeige.Sanduhr = true;
    // SpannenZaehlen takes a non-zero counter as already computed, so counts left over from an
    // earlier run would be reused if these two were not cleared.
    Z.SpannenZaehler = {0, 0};
    Z.SpannenOhneBruecke.clear();

    TabelleOeffnen(Z.tblPlanSuch);
    Z.tblPlanSuch.CancelRange();
    if (Ebene >= 1 && Ebene <= 99) {
        // The costing goes on without codes; the user is told once why.
        try {
            Z.ExportKuerzelSetzen();
        } catch (const std::exception& E) {
            MessageDlg(QStringLiteral("Die Exportkürzel der Planung konnten nicht geschrieben werden.\r%1")
                           .arg(QString::fromUtf8(E.what())),
                       mtWarning, mbOK);
        }
    }
    // The level's legend is drawn anew record by record below; rows whose
    // picture comes out as it was stay, and the rows of symbols no longer
    // drawn go after the walk. One commit for all of it, not one per row,
    // and a run that fails on the way leaves the legend it found.
    TabelleOeffnen(Z.tblLegende);
    std::optional<TTransactionScope> Legende;
    // Without a database object the legend is written without a surrounding transaction; the
    // commit below is skipped then.
    if (TDatabase* Db = Z.tblLegende.DatabaseObject())
        Legende.emplace(*Db);

    // Runs on the normal way out and on an exception alike. It also clears SummenVeraltet, which
    // MaterialAbfragen still has to read, so that call must stay inside this block. The catch
    // keeps an error here from leaving the destructor, which would end the program.
    struct Abschluss {
        TPlanSitzung& Z;
        ~Abschluss()
        {
            try {
                if (InBearbeitung(Z.tblTPos))
                    Z.tblTPos.Cancel();
                Z.tblTPos.EnableControls();
            } catch (...) {
            }
            Z.Anzeige.Sanduhr = false;
            Z.SummenVeraltet = false;
        }
    };
    Zaehler Zahl(Z.tblTmpJumbo);
    {
        TZeilenZustand Zeilen(Z.tblTmpJumZeil);
        Abschluss Ende{Z};
        if (dlgPruefAssi) {
            // The database name can only be changed while the table is closed; it is opened again
            // below.
            Z.tblTmpJumZeil.Close();
            Z.tblTmpJumZeil.SetDatabaseName(QStringLiteral("DuzozeZevu"));
        }
        if (Z.tblTmpJumZeil.IndexFieldNames() != ZeilenIndex)
            Z.tblTmpJumZeil.SetIndexFieldNames(ZeilenIndex);
        TabelleOeffnen(Z.tblTmpJumZeil);
        // The lines are limited per record by hand (see Satz); the master
        // link would only re-read them on every move of the jumbo cursor.
        Z.tblTmpJumZeil.SetMasterSource(nullptr);
        Z.tblTmpJumZeil.SetMasterFields(QString());
        Material.emplace(Z.tblGzsMaterial);
        Z.tblGzsMaterial.Refresh();
        TabelleOeffnen(Z.tblTmpJumbo);
        Z.tblTPos.DisableControls();
        // The fields have to exist before TempTabelleLeeren opens the table.
        TPosFelderAnlegen(Z.tblTPos);
        TempTabelleLeeren(Z.tblTPos);

        TabelleOeffnen(Z.tblPlanung);
        {
            // The walk reads its own cursors; the plan grids and the
            // catalogue's jumbos follow the plan and the cost bearer once,
            // when the walk is over, not at every record.
            const TKatalogMerkerZeit Merker(Z);
            std::optional<TOhneFolgen> KoTrStill;
            if (GzsDB)
                KoTrStill.emplace(GzsDB->tblKoTr);
            const TOhneFolgen PlanStill(Z.tblPlanung), JumboStill(Z.tblTmpJumbo);
            // The walk moves the plan cursor itself, so the record it stood on is remembered and
            // restored, provided it can still be reached afterwards.
            const TBookmark Stand = Z.tblPlanung.GetBookmark();
            for (Z.tblPlanung.First(); !Z.tblPlanung.Eof(); Z.tblPlanung.Next())
                Satz(Zahl);
            // Has to happen while the followers are still held back, so that they catch up with
            // the final jumbo and not with an intermediate one.
            Zahl.Jumbos.Abschliessen();
            if (Z.tblPlanung.BookmarkValid(Stand))
                Z.tblPlanung.GotoBookmark(Stand);
        }
        TLegendenBild(Z).UebrigeLoeschen(Buchung, Ebene, Zahl.Gezeichnet);
        if (Legende)
            Legende->Commit();
        // Ends the legend's transaction before the position rows are written, so a later failure
        // there does not undo the legend.
        Legende.reset();

        // The exclusion check needs the rows in the table, and it runs before the material lines
        // are added, so those are not checked against tblArtNot.
        PositionenSchreiben(Zahl);
        ArtNot.emplace(Z.tblArtNot);
        AusgeschlosseneLoeschen();
        ArtNot.reset();
        // Every commit of the engine is durable; nothing to flush.
        MaterialAbfragen(Zahl);
        // Reads tblGzsMaterial only after the query has run.
        MaterialZeilen();
    }
    Material.reset();
    Wahl.reset();
    Spannen.reset();
    // The practice side follows after the block above has ended, with the hourglass off, the
    // controls enabled and the tables held for this run released.
    if (Z.tblBuchung.Active() && !Z.tblBuchung.IsEmpty() && Z.tblBuchung.FieldByName(S("Praxis")).AsBoolean())
        Z.PraxisPositionenBerechnen();
}

void TLaborPositionen::Satz(Zaehler& Zahl)
{
    TPlanSitzung& Z = Sitzung;
    TTable& P = Z.tblPlanung;
    const int Zahn = I(P, "Zahn");
    const int KoTr = I(P, "KoTr");
    const int TeleskopPrivat = I(P, "TeleskopPrivat");
    const double SatzAnzahl = F(P, S("Anzahl"));
    // Kept as a member because ZeileBuchen passes it on to Menge, which needs it for counting
    // spans.
    SatzGruppe = I(P, "Gruppe");

    bool Privat = false;
    if (GzsDB) {
        Privat = LaufKostentraegerPrivat(GzsDB->tblKoTr, KoTr, Zahl.KoTrGefunden);
        Zahl.LetzterPrivat = Privat;
    }
    // A record whose jumbo does not exist adds no material, no lines and no legend.
    const std::optional<TJumboLauf::Werte> J = Zahl.Jumbos.Suchen(I(P, "Jumbo"));
    if (!J)
        return;

    TMaterialStueck& Stueck = Zahl.Stueck[Privat ? 1 : 0];
    bool Gezaehlt = false;
    if (J->Zaehne) {
        // Places 1 to 3 are front teeth and 4 to 8 side teeth: 13 goes to Front, 24 to Seite. The
        // values 1 and -1 count as front, and a value ending in 0 or 9 counts as neither. Gold and
        // Fertigteile are added independently, so one record can raise three counters.
        const int Stelle = std::abs(Zahn) % 10;
        if (Zahn == 1 || Zahn == -1 || (Stelle >= 1 && Stelle <= 3)) {
            Stueck.Front += 1;
            Gezaehlt = true;
        } else if (Stelle >= 4 && Stelle <= 8) {
            Stueck.Seite += 1;
            Gezaehlt = true;
        }
    }
    if (J->Gold) {
        Stueck.Gold += 1;
        Gezaehlt = true;
    }
    if (J->Fertigteile) {
        Stueck.Teile += 1;
        Gezaehlt = true;
    }
    Zahl.Gezaehlt = Zahl.Gezaehlt || Gezaehlt;

    // The jumbo cursor's calculated telescope mark ignores the cost bearer,
    // so the key is taken here and the lines are limited by hand.
    const int Teleskop = J->TeleskopFlag > 0 && !Privat && (TeleskopPrivat == 2 || TeleskopPrivat == 10) ? 1 : 0;
    const int JumboCounter = J->Counter;
    const int JumSym = J->JumSym;
    {
        TTable& L = Z.tblTmpJumZeil;
        // Whether the record deviates from level 1 is worked out at most once per record, when the
        // first line that depends on it gets that far, and is then shared by the record's
        // remaining lines.
        bool AbweichungBekannt = false, Abweichung = false;
        // The range stands on its first line already; a second First would
        // only check the file and compute the line's fields again.
        for (L.SetRange({JumboCounter, KoTr, Teleskop}, {JumboCounter, KoTr, Teleskop}); !L.Eof(); L.Next())
            if (ZeileZaehlt(L, Zahn, TeleskopPrivat, AbweichungBekannt, Abweichung))
                ZeileBuchen(Zahl, L, Zahn, SatzAnzahl, Privat);
    }
    // The level holds a symbol's legend row once: a symbol met again in the
    // walk has it, or draws none.
    if (!Zahl.Legenden.contains(JumSym) && TLegendenBild(Z).Anlegen(Buchung, Ebene, Zahn, JumSym, Zahl.Gezeichnet))
        Zahl.Legenden.insert(JumSym);
}

// Decides whether a catalogue line applies to the current plan record. The tests on the line's own
// fields come first, the ones that search other tables later. The plan cursor must stand on the
// record, because AndersartigeVersorgung reads it.
bool TLaborPositionen::ZeileZaehlt(TTable& L, int Zahn, int TeleskopPrivat, bool& AbweichungBekannt, bool& Abweichung)
{
    const int FunAest = I(L, "FunAest");
    // Only 0, 1, 2, 3, 5, 6 and 10 pass. Of these, 0 and 10 have no further test of their own
    // below.
    if (FunAest < 0 || FunAest > 10 || FunAest == 4 || FunAest == 7 || FunAest == 8 || FunAest == 9)
        return false;
    if (I(L, "Ausblenden") > 0 || I(L, "AlleAusblenden") > 0)
        return false;
    // A tooth needs its own flag in the line, such as the field Zahn36 for tooth 36, and a missing
    // field counts as not allowed. The special values 1 and -1 need no flag; 0, 10 and the like
    // are rejected.
    if (Zahn > 10) {
        TField* Gueltig = L.FindField(QStringLiteral("Zahn%1").arg(Zahn));
        if (!Gueltig || !Gueltig->AsBoolean())
            return false;
    } else if (Zahn != 1 && Zahn != -1) {
        return false;
    }
    // These lines are optional and count only if a choice is stored for exactly this booking,
    // level, jumbo, tooth, list and number.
    if (FunAest >= 1 && FunAest <= 3) {
        TTable& W = Sitzung.tblPlanWahlSuch;
        if (!W.FindKey({Buchung, Ebene, I(L, "Jumbo"), Zahn, I(L, "Liste"), L.FieldByName(S("Nummer")).AsString()}))
            return false;
    }
    if (FunAest == 5 || FunAest == 6) {
        if (!AbweichungBekannt) {
            Abweichung = AndersartigeVersorgung();
            AbweichungBekannt = true;
        }
        // 5 applies only when the record does not deviate from level 1, 6 only when it does.
        if ((FunAest == 5) == Abweichung)
            return false;
    }
    return BedingungErfuellt(L, Zahn, TeleskopPrivat);
}

bool TLaborPositionen::BedingungErfuellt(TTable& L, int Zahn, int TeleskopPrivat)
{
    // A null field means the condition is not set. A group number of 0 is not null and is tested
    // like any other.
    auto Leer = [&L](const char* Feld) { return L.FieldByName(QLatin1String(Feld)).IsNull(); };
    // The Art field selects where GruppeVorhanden looks, from the tooth itself up to the whole
    // mouth.
    auto Vorhanden = [&](const char* Gruppe, const char* Art) {
        return GruppeVorhanden(Buchung, Zahn, I(L, Art), I(L, Gruppe));
    };
    switch (I(L, "NotFlag")) {
    // None of the Not groups may be present, and AndGruppe, if set, must be. An empty first group
    // ends the test with true, so the other groups are not looked at then.
    case 1:
        if (Leer("NotGruppe"))
            return true;
        if (Vorhanden("NotGruppe", "Flag"))
            return false;
        for (auto [Gruppe, Art] : {std::pair{"NotGruppe1", "Flag1"}, std::pair{"NotGruppe2", "Flag2"},
                                   std::pair{"NotGruppe3", "Flag3"}, std::pair{"AndNotGruppe", "AndNotFlag"}})
            if (!Leer(Gruppe) && Vorhanden(Gruppe, Art))
                return false;
        return Leer("AndGruppe") || Vorhanden("AndGruppe", "AndFlag");
    // The counterpart of case 1: one of up to four groups is enough, AndNotGruppe rules the line
    // out, and AndGruppe must be present if set. An empty first group means false here.
    case 2: {
        if (Leer("NotGruppe"))
            return false;
        bool Treffer = Vorhanden("NotGruppe", "Flag");
        for (auto [Gruppe, Art] :
             {std::pair{"NotGruppe1", "Flag1"}, std::pair{"NotGruppe2", "Flag2"}, std::pair{"NotGruppe3", "Flag3"}})
            if (!Treffer && !Leer(Gruppe))
                Treffer = Vorhanden(Gruppe, Art);
        if (!Treffer)
            return false;
        if (!Leer("AndNotGruppe") && Vorhanden("AndNotGruppe", "AndNotFlag"))
            return false;
        return Leer("AndGruppe") || Vorhanden("AndGruppe", "AndFlag");
    }
    // "nur in Spanne" / "nicht in Spanne": the same bridge test as the
    // practice lines, so one catalogue line means the same on both sides.
    case 3:
        return Gruppe2AmZahn(Zahn, Ebene);
    case 4:
        return !Gruppe2AmZahn(Zahn, Ebene);
    case 5:
        return TeleskopPrivat != -1;
    case 6:
        return TeleskopPrivat == -1;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
        // Six tests on one number, in pairs of a condition and its opposite: 7 and 8 for none, 9
        // and 10 for one to three, 11 and 12 for more than three. With n = 0 the flags 7, 10 and
        // 12 hold; with n = 3 the flags 8, 9 and 12.
        const int n = Sitzung.ZaehneImKiefer(KieferVonZahn(Zahn), false);
        switch (I(L, "NotFlag")) {
        case 7:
            return n == 0;
        case 8:
            return n != 0;
        case 9:
            return n >= 1 && n <= 3;
        case 10:
            return !(n >= 1 && n <= 3);
        case 11:
            return n > 3;
        default:
            return n <= 3;
        }
    }
    // Without a known flag the line carries no condition.
    default:
        return true;
    }
}

int TLaborPositionen::Preisgruppe(int KoTr, const QVariant& ZeilenPreis) const
{
    // Only null falls through to the receipt; a price group of 0 in the line is used as it stands.
    if (!ZeilenPreis.isNull())
        return ZeilenPreis.toInt();
    TTable* Beleg = frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() ? &frmMain->tblBelege
                                                                                           : nullptr;
    if (!Beleg)
        return 0;
    // Private rows arrive here with 200 added to their cost bearer, so a private 1 is 201 and
    // takes PreisPrivat. Without an open, filled receipt table the result is 0.
    return Beleg->FieldByName(KoTr == 0 || KoTr == 1 ? S("Preis") : S("PreisPrivat")).AsInteger();
}

void TLaborPositionen::ZeileBuchen(Zaehler& Zahl, TTable& L, int Zahn, double SatzAnzahl, bool Privat)
{
    TTable& Pos = Sitzung.tblTPos;
    // The shift by 200 keeps private rows apart from statutory ones of the same article: cost
    // bearer 0 becomes 200. In ModusDsWin a private row is set to 3 first and ends up as 203.
    int K1 = I(L, "Kostentraeger");
    if (Sitzung.ModusDsWin && Privat)
        K1 = 3;
    if (Privat)
        K1 += 200;
    const int Liste = I(L, "Liste");
    const QString Nummer = L.FieldByName(S("Nummer")).AsString();
    const QVariant ZeilenPreis = L.FieldByName(S("Preis")).Value();
    // The row of the article and cost bearer, collected in memory and
    // written once after the walk. It is found by the number as the table
    // keeps it: a number longer than the field never finds its row again.
    auto Steht = Zahl.PositionNach.find(std::make_tuple(Liste, Nummer, K1));
    if (Steht == Zahl.PositionNach.end()) {
        TPositionsZeile& Neu = Zahl.Positionen.emplace_back(Pos);
        Neu.Setzen(S("Liste"), Liste);
        Neu.Setzen(S("Nummer"), Nummer);
        // Taken from the line that opens the row; later lines booked into it do not change it.
        Neu.Setzen(S("FunAest"), I(L, "FunAest"));
        Neu.Setzen(S("KoTr"), K1);
        Steht = Zahl.PositionNach
                    .insert_or_assign(std::make_tuple(Liste, Neu.Wert(S("Nummer")).toString(), K1),
                                      Zahl.Positionen.size() - 1)
                    .first;
    }
    TPositionsZeile& Zeile = Zahl.Positionen[Steht->second];
    // The tooth field takes the line's quantity whatever its size, sign or counting rule. It has
    // to be filled before Maximum, which caps this field in its first case.
    if (Zahn > 10)
        AddF(Zeile, M(Zahn), F(L, S("Anzahl")));
    Menge(Zeile, L, Zahn, SatzAnzahl, SatzGruppe);
    // Set again by each line, so the last line booked into the row decides the price group.
    Zeile.Setzen(S("PreisGruppe"), Preisgruppe(K1, ZeilenPreis));
    // The maximum acts on the row the line has just counted into.
    Maximum(Zeile, L, Zahn);
}

// Adds one line's quantity to its row by the rule in JeZKQAM: 0 for each tooth, 1 once per jaw, 2
// once per quadrant, 3 and 4 once overall, 5 once per span. Additions and deductions are kept in
// separate fields, so that the "once" rules can check each of them against what is already booked.
void TLaborPositionen::Menge(TPositionsZeile& Pos, TTable& L, int Zahn, double SatzAnzahl, int Gruppe)
{
    const double A = F(L, S("Anzahl"));
    // An amount such as 0.05 is neither positive nor negative, so rules 1 to 5 do not book it.
    const bool Positiv = A > Schwelle, Negativ = A < -Schwelle;
    const int q = QuadrantVonZahn(Zahn);
    const bool Oben = q == 1 || q == 2, Unten = q == 3 || q == 4;
    // Falls back to the lower jaw when the tooth has none, so a branch may use these names only
    // after checking q or Oben and Unten.
    const QString Kiefer = Oben ? S("OK") : S("UK");
    const QString KieferAbzug = Oben ? S("OKAbzug") : S("UKAbzug");
    auto Summe = [&Pos](std::initializer_list<QString> Felder) {
        double Wert = 0;
        for (const QString& Feld : Felder)
            Wert += F(Pos, Feld);
        return Wert;
    };
    auto Quadranten = [&] { return Summe({Q(1), Q(2), Q(3), Q(4), QA(1), QA(2), QA(3), QA(4)}); };

    switch (I(L, "JeZKQAM")) {
    case 0:
        // Records that stand for no single tooth multiply the line by their own count: 2 per
        // record with Anzahl 3 gives 6. Quadrants and jaws stay untouched.
        if (Zahn < 2) {
            AddF(Pos, S("Menge"), A * SatzAnzahl);
        } else if (Positiv) {
            AddF(Pos, S("Menge"), A);
            if (q > 0)
                AddF(Pos, Q(q), A);
            if (Oben || Unten)
                AddF(Pos, Kiefer, A);
        } else if (Negativ) {
            // A positive KPAbdingung keeps the deduction out of Menge, while the deduction fields
            // below are filled either way. A missing parameter table counts as not set.
            if (frmMain == nullptr || !frmMain->tblParam2.Active() || frmMain->tblParam2.IsEmpty() ||
                I(frmMain->tblParam2, "KPAbdingung") <= 0)
                AddF(Pos, S("Menge"), A);
            AddF(Pos, S("Abzug"), A);
            if (q > 0)
                AddF(Pos, QA(q), A);
            if (Oben || Unten)
                AddF(Pos, KieferAbzug, A);
        }
        break;
    case 1: {
        if (q <= 0)
            break;
        // Both quadrants of the jaw are compared together. With a quantity of 1 on 14 and then 24,
        // 14 sets quadrant 1 and the jaw to 1; at 24 the sum is already 1, so nothing is added and
        // Menge stays 1.
        const int Q1 = Oben ? 1 : 3, Q2 = Q1 + 1;
        if (Positiv && F(Pos, Q(Q1)) + F(Pos, Q(Q2)) < A)
            AddF(Pos, Q(q), A);
        if (Negativ && F(Pos, QA(Q1)) + F(Pos, QA(Q2)) > A)
            AddF(Pos, QA(q), A);
        if (Positiv && F(Pos, Kiefer) < A)
            AddF(Pos, Kiefer, A);
        if (Negativ && F(Pos, KieferAbzug) > A)
            AddF(Pos, KieferAbzug, A);
        SetF(Pos, S("Menge"), Quadranten());
        break;
    }
    case 2:
        if (q <= 0)
            break;
        // With a quantity of 1 on 14, 15 and 24, quadrant 1 gets 1 from 14 and nothing more from
        // 15, and quadrant 2 gets 1 from 24, so Menge and OK are 2.
        if (Positiv && A > F(Pos, Q(q)))
            AddF(Pos, Q(q), A);
        if (Negativ && A < F(Pos, QA(q)))
            AddF(Pos, QA(q), A);
        SetF(Pos, S("Menge"), Quadranten());
        // The jaw totals include deductions here, unlike rule 1, where OK and UK hold additions
        // only.
        SetF(Pos, S("OK"), Summe({Q(1), Q(2), QA(1), QA(2)}));
        SetF(Pos, S("UK"), Summe({Q(3), Q(4), QA(3), QA(4)}));
        break;
    case 3:
    case 4:
        if (Positiv && F(Pos, S("Menge")) < A) {
            // Starting from Abzug keeps an earlier deduction in force. Lines of 1, -1 and 1 give
            // Menge 1, then Abzug -1 and Menge 0, then again -1 + 1 = 0.
            SetF(Pos, S("Menge"), F(Pos, S("Abzug")) + A);
            if (Oben || Unten)
                SetF(Pos, Kiefer, A);
        } else if (Negativ && F(Pos, S("Abzug")) > A) {
            SetF(Pos, S("Abzug"), A);
            AddF(Pos, S("Menge"), A);
            if (Oben || Unten)
                SetF(Pos, KieferAbzug, A);
        }
        break;
    case 5: {
        // Must come first: it fills the counter of the tooth's jaw that is read below, index 0 for
        // the upper and 1 for the lower.
        Sitzung.SpannenZaehlen(Zahn, Gruppe);
        if (!Oben && !Unten)
            break;
        // Two spans and a quantity of 1 give 2. Further teeth of that jaw yield the same 2, which
        // is not greater than Menge, so the spans are not charged again.
        const double Wert = A * Sitzung.SpannenZaehler[Oben ? 0 : 1];
        if (Positiv && Wert > F(Pos, S("Menge"))) {
            SetF(Pos, Kiefer, Wert);
            SetF(Pos, S("Menge"), Wert);
        } else if (Negativ && Wert < F(Pos, S("Abzug"))) {
            SetF(Pos, KieferAbzug, Wert);
            AddF(Pos, S("Menge"), Wert);
            SetF(Pos, S("Abzug"), Wert);
        }
        break;
    }
    default:
        break;
    }
}

void TLaborPositionen::Maximum(TPositionsZeile& Pos, TTable& L, int Zahn)
{
    const double X = F(L, S("MaxMenge"));
    const int Auf = I(L, "MaxMengeAuf");
    // A limit needs both an amount and a target, and it applies to real teeth only; records on 1
    // or -1 are never capped.
    if (Auf <= 0 || X == 0 || Zahn <= 10)
        return;
    TField* Gueltig = L.FindField(QStringLiteral("Zahn%1").arg(Zahn));
    if (!Gueltig || !Gueltig->AsBoolean())
        return;
    const int q = QuadrantVonZahn(Zahn);
    auto Summe = [&Pos](const QStringList& Felder) {
        double Wert = 0;
        for (const QString& Feld : Felder)
            Wert += F(Pos, Feld);
        return Wert;
    };
    switch (Auf) {
    case 1:
        // With a limit of 2, a tooth that has reached 3 goes back to 2, and Menge is rebuilt from
        // the 32 tooth fields.
        if (F(Pos, M(Zahn)) >= X) {
            SetF(Pos, M(Zahn), X);
            QStringList Zaehne;
            for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
                for (int Stelle = 1; Stelle <= 8; ++Stelle)
                    Zaehne << M(Quadrant * 10 + Stelle);
            SetF(Pos, S("Menge"), Summe(Zaehne));
        }
        break;
    case 2: {
        const QString Kiefer = KieferVonZahn(Zahn) == 1 ? S("OK") : S("UK");
        // With a limit of 4, an upper jaw of 5 and a lower of 2, the upper becomes 4 and Menge 6.
        // A jaw exactly at its limit is left as it is.
        if (X > 0.01 && X < F(Pos, Kiefer)) {
            SetF(Pos, Kiefer, RoundMoney(X));
            SetF(Pos, S("Menge"), F(Pos, S("OK")) + F(Pos, S("UK")));
        }
        break;
    }
    case 3:
        if (q > 0 && F(Pos, Q(q)) >= X) {
            // The totals are rebuilt from the four quadrant fields for additions; the deduction
            // fields are not part of these sums.
            SetF(Pos, Q(q), X);
            SetF(Pos, S("Menge"), Summe({Q(1), Q(2), Q(3), Q(4)}));
            SetF(Pos, S("OK"), Summe({Q(1), Q(2)}));
            SetF(Pos, S("UK"), Summe({Q(3), Q(4)}));
        }
        break;
    case 4:
        if (F(Pos, S("Menge")) >= X) {
            SetF(Pos, S("Menge"), X);
        }
        break;
    default:
        break;
    }
}

// The walk's rows go into the emptied table, one write each; a row whose
// quantity came to nothing is left out.
void TLaborPositionen::PositionenSchreiben(const Zaehler& Zahl)
{
    TTable& Pos = Sitzung.tblTPos;
    for (const TPositionsZeile& Zeile : Zahl.Positionen) {
        if (!IsNonZeroAmount(F(Zeile, S("Menge"))))
            continue;
        // If writing fails between here and Post, the clean-up in Berechnen cancels the open row.
        Pos.Append();
        Zeile.Schreiben(Pos);
        Pos.Post();
    }
}

void TLaborPositionen::AusgeschlosseneLoeschen()
{
    TTable& Pos = Sitzung.tblTPos;
    bool Kasse = false;
    // The exclusion list takes effect only if at least one row belongs to cost bearer 0 or 1. Once
    // it does, rows are matched by list and number alone, whatever their cost bearer.
    for (Pos.First(); !Pos.Eof() && !Kasse; Pos.Next())
        Kasse = I(Pos, "KoTr") == 0 || I(Pos, "KoTr") == 1;
    if (!Kasse)
        return;
    TTable& Not = Sitzung.tblArtNot;
    TOrdnung Ordnung(Not, S("Liste;Nummer"));
    Pos.First();
    while (!Pos.Eof()) {
        // Deleting already brings the next row under the cursor; stepping on as well would skip
        // it.
        if (Not.FindKey({I(Pos, "Liste"), Pos.FieldByName(S("Nummer")).AsString()}))
            Pos.Delete();
        else
            Pos.Next();
    }
}

void TLaborPositionen::MaterialAbfragen(const Zaehler& Zahl)
{
    // Asks only when the totals were marked out of date, something was counted and a real level is
    // shown.
    if (!Sitzung.SummenVeraltet || !Zahl.Gezaehlt || Ebene < 1)
        return;
    const TMaterialStueck& Kasse = Zahl.Stueck[0];
    // True when the statutory counters are all zero and the record visited last was private. A
    // single statutory piece is enough to make it false.
    const bool NurPrivat = Zahl.LetzterPrivat && Kasse.Gold == 0 && Kasse.Front == 0 && Kasse.Seite == 0 &&
                           Kasse.Teile == 0;
    const int Seite = NurPrivat ? (Sitzung.ModusDsWin ? 3 : 2) : 0;
    const QString LaborNr = Sitzung.tblBuchungLaborNr().AsString();
    std::unique_ptr<TPlanDialog> Dialog = Sitzung.Dialoge.Erzeugen(S("TdlgMaterial"));
    Sitzung.Dialoge.Aufrufe << S("TdlgMaterial");
    // If the factory delivers something other than a material query, nothing is asked, although
    // the call has been recorded.
    if (auto* Abfrage = dynamic_cast<TMaterialAbfrage*>(Dialog.get()))
        Abfrage->Execute(Buchung, Ebene, Kasse, Seite, Zahl.Stueck[1], LaborNr, MatabfrageZeigen);
}

void TLaborPositionen::MaterialZeilen()
{
    TTable& Mat = Sitzung.tblGzsMaterial;
    TTable& Pos = Sitzung.tblTPos;
    const QString LaborNr = Sitzung.tblBuchungLaborNr().AsString();
    TSuchBereich Bereich(Mat, Mat.IndexFieldNames(), {Buchung, Ebene, LaborNr});
    for (Mat.First(); !Mat.Eof(); Mat.Next()) {
        const double Menge = F(Mat, S("Menge"));
        if (!IsNonZeroAmount(Menge))
            continue;
        const int Liste = I(Mat, "Liste"), KoTr = I(Mat, "Kostentraeger");
        const QString Nummer = Mat.FieldByName(S("Nummer")).AsString();
        // A row that already exists for this article and cost bearer stays as it is; the material
        // quantity is not added to it.
        if (Pos.FindKey({Liste, Nummer, KoTr}))
            continue;
        Pos.Append();
        Pos.FieldByName(S("Liste")).SetAsInteger(Liste);
        Pos.FieldByName(S("Nummer")).SetAsString(Nummer);
        SetF(Pos, S("Menge"), Menge);
        Pos.FieldByName(S("FunAest")).SetAsInteger(0);
        Pos.FieldByName(S("KoTr")).SetAsInteger(KoTr);
        // The null price sends Preisgruppe to the receipt. Cost bearer 0 takes Preis, and any
        // higher one is passed as 2 and takes PreisPrivat.
        Pos.FieldByName(S("PreisGruppe")).SetAsInteger(Preisgruppe(KoTr > 0 ? 2 : 0, QVariant()));
        Pos.Post();
    }
}

// ---------------------------------------------------------------------------
// Relation tests and spans

// A walk asks for every line of every record: it reads the level's groups
// once for all teeth into its memory, since it writes no plan record.
const QHash<int, QSet<int>>* TLaborPositionen::GemerkteGruppen(int B, int L)
{
    // Null tells the callers that no memory is available, and they then do a single lookup
    // themselves.
    TKatalogMerker* Merker = KatalogMerkerVon(Sitzung);
    if (!Merker)
        return nullptr;
    return &Merker->PlanGruppen(B, L, [&] {
        TKatalogMerker::TZahnGruppen Gelesen;
        TTable& T = Sitzung.tblPlanSuch;
        TabelleOeffnen(T);
        TSuchBereich Suche(T, PlanSuchIndex, {B, L});
        for (T.First(); !T.Eof(); T.Next()) {
            const TField& Zahn = T.FieldByName(S("Zahn"));
            if (Zahn.IsNull())
                continue;
            // The tooth gets its entry before the group is checked. A record without a group thus
            // still makes ZahnHatSatz true, as its lookup outside a walk does.
            QSet<int>& AmZahn = Gelesen[Zahn.AsInteger()];
            const TField& Gruppe = T.FieldByName(S("Gruppe"));
            if (!Gruppe.IsNull())
                AmZahn.insert(Gruppe.AsInteger());
        }
        return Gelesen;
    });
}

// Both ask only whether such a record exists. Within a walk the walk's
// memory answers; outside one a lookup, which the cursor answers again from
// what it read while the plan stays as it was, and which neither moves the
// cursor nor changes its order.
bool TLaborPositionen::GruppeAufZahn(int B, int L, int Zahn, int Gruppe)
{
    if (const QHash<int, QSet<int>>* Gruppen = GemerkteGruppen(B, L)) {
        const auto AmZahn = Gruppen->constFind(Zahn);
        return AmZahn != Gruppen->constEnd() && AmZahn->contains(Gruppe);
    }
    TTable& T = Sitzung.tblPlanSuch;
    TabelleOeffnen(T);
    // Asks for a field that is itself part of the key, so a record that is found gives a valid
    // value.
    return T.Lookup(PlanSuchIndex, QVariantList{B, L, Zahn, Gruppe}, S("Zahn")).isValid();
}

bool TLaborPositionen::ZahnHatSatz(int B, int L, int Zahn)
{
    if (const QHash<int, QSet<int>>* Gruppen = GemerkteGruppen(B, L))
        return Gruppen->contains(Zahn);
    TTable& T = Sitzung.tblPlanSuch;
    TabelleOeffnen(T);
    return T.Lookup(S("Buchung;PlanungNr;Zahn"), QVariantList{B, L, Zahn}, S("Zahn")).isValid();
}

QList<int> TLaborPositionen::Spannengruppen()
{
    auto Lesen = [this] {
        QList<int> Gruppen;
        TOffen Offen(Sitzung.tblSpanne);
        for (Sitzung.tblSpanne.First(); !Sitzung.tblSpanne.Eof(); Sitzung.tblSpanne.Next())
            Gruppen << I(Sitzung.tblSpanne, "Gruppe");
        return Gruppen;
    };
    TKatalogMerker* Merker = KatalogMerkerVon(Sitzung);
    return Merker ? Merker->Spannengruppen(Lesen) : Lesen();
}

bool TLaborPositionen::IstSpannenGruppe(int Gruppe)
{
    TOffen Offen(Sitzung.tblSpanne);
    return Sitzung.tblSpanne.FindKey({Gruppe});
}

// Tests for a group around a tooth on the current level. Art sets the scope: 0 the tooth, 1 its
// two neighbours, 2 its jaw, 3 its quadrant, 4 the whole mouth; 5, 6 and 7 ask whether 1 to 4, 5
// to 8 or more than 8 teeth of the jaw carry it. For a value that is not a tooth the jaw's list is
// empty, so 2, 5, 6 and 7 are false.
bool TLaborPositionen::GruppeVorhanden(int B, int Zahn, int Art, int Gruppe)
{
    const int L = Sitzung.AktuelleEbene();
    auto Auf = [&](int Z) { return GruppeAufZahn(B, L, Z, Gruppe); };
    auto Anzahl = [&](const QList<int>& Zaehne) {
        int c = 0;
        for (int Z : Zaehne)
            c += Auf(Z) ? 1 : 0;
        return c;
    };
    switch (Art) {
    case 0:
        if (Auf(Zahn))
            return true;
        // Group 13 also counts when level 0 has it on the tooth, or has the code "i" there.
        return Gruppe == 13 &&
               (GruppeAufZahn(B, 0, Zahn, 13) || Sitzung.KuerzelAufZahn(0, Zahn, QStringLiteral("i"), false));
    case 1: {
        const int Naechster = Sitzung.NaechsterZahn(Zahn);
        if (Naechster > 0 && Auf(Naechster))
            return true;
        const int Voriger = Sitzung.VorigerZahn(Zahn);
        return Voriger >= 1 && Auf(Voriger);
    }
    case 2:
        for (int Z : ZaehneDesKiefers(Zahn))
            if (Auf(Z))
                return true;
        return false;
    case 3: {
        const int q = QuadrantVonZahn(Zahn);
        if (q <= 0)
            return false;
        for (int Stelle = 1; Stelle <= 8; ++Stelle)
            if (Auf(q * 10 + Stelle))
                return true;
        return false;
    }
    case 4:
        for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
            for (int Stelle = 1; Stelle <= 8; ++Stelle)
                if (Auf(Quadrant * 10 + Stelle))
                    return true;
        return false;
    case 5: {
        const int c = Anzahl(ZaehneDesKiefers(Zahn));
        return c >= 1 && c <= 4;
    }
    case 6: {
        const int c = Anzahl(ZaehneDesKiefers(Zahn));
        return c >= 5 && c <= 8;
    }
    case 7:
        return Anzahl(ZaehneDesKiefers(Zahn)) > 8;
    default:
        return false;
    }
}

// Counts how often a run of teeth begins with the given group in the tooth's jaw and leaves the
// result in the session's counter. Once a jaw has a non-zero count it stays for the rest of the
// run, also for lines of other groups.
void TLaborPositionen::SpannenZaehlen(int Zahn, int Gruppe)
{
    const int Kiefer = KieferVonZahn(Zahn);
    if (Kiefer == 0)
        return;
    int& Zaehler = Sitzung.SpannenZaehler[Kiefer == 1 ? 0 : 1];
    // A counter of 0 cannot be told from one not yet computed, so jaw and group pairs that gave 0
    // are remembered here. Upper jaw and group 5 make 100005.
    const int Schluessel = Kiefer * 100000 + Gruppe;
    if (Zaehler != 0 || Sitzung.SpannenOhneBruecke.contains(Schluessel))
        return;
    const int B = Sitzung.GezeigteBuchung(), L = Sitzung.AktuelleEbene();
    const QList<int> SpannenGruppen = Spannengruppen();
    bool InSpanne = false;
    int Anzahl = 0;
    for (int Z : Laufrichtung(Kiefer)) {
        // Say 17 and 15 carry the group, 16 has another record, 14 has none and 23 carries the
        // group, with no span group among them. 17 opens the first run, 16 and 15 continue it, 14
        // ends it and 23 opens the second, so the count is 2.
        if (!InSpanne) {
            if (GruppeAufZahn(B, L, Z, Gruppe)) {
                ++Anzahl;
                InSpanne = true;
            }
            continue;
        }
        if (!ZahnHatSatz(B, L, Z)) {
            InSpanne = false;
            continue;
        }
        // A tooth with a span group ends the run as well. It is not tested as a new beginning
        // itself; that starts with the next tooth.
        for (int G : SpannenGruppen)
            if (GruppeAufZahn(B, L, Z, G)) {
                InSpanne = false;
                break;
            }
    }
    Zaehler = Anzahl;
    if (Anzahl == 0)
        Sitzung.SpannenOhneBruecke << Schluessel;
}

bool TLaborPositionen::Gruppe2AufZahn(int Zahn, int L)
{
    return GruppeAufZahn(Sitzung.GezeigteBuchung(), L, Zahn, 2);
}

bool TLaborPositionen::SpanneAufZahn(int Zahn, int L)
{
    const int B = Sitzung.GezeigteBuchung();
    for (int G : Spannengruppen())
        if (GruppeAufZahn(B, L, Zahn, G))
            return true;
    return false;
}

// True if the tooth has group 2 itself, or if it has a span group and a directly adjacent tooth
// has group 2. Teeth further along the span are not looked at.
bool TLaborPositionen::Gruppe2AmZahn(int Zahn, int L)
{
    if (Gruppe2AufZahn(Zahn, L))
        return true;
    if (!IstZahn(Zahn) || !SpanneAufZahn(Zahn, L))
        return false;
    QList<int> Nachbarn;
    // Across the midline the numbers jump, so 11 borders 21 and 31 borders 41. Elsewhere
    // neighbours differ by one, and place 8 has no tooth behind it: 14 gives 13 and 15, 18 only
    // 17.
    switch (Zahn) {
    case 11:
        Nachbarn = {12, 21};
        break;
    case 21:
        Nachbarn = {22, 11};
        break;
    case 31:
        Nachbarn = {32, 41};
        break;
    case 41:
        Nachbarn = {42, 31};
        break;
    default:
        Nachbarn = {Zahn - 1};
        if (Zahn % 10 != 8)
            Nachbarn << Zahn + 1;
    }
    for (int N : Nachbarn)
        if (Gruppe2AufZahn(N, L))
            return true;
    return false;
}

// Tells whether the plan record under the cursor has an export code that level 1 does not have on
// the same tooth. Levels below 2 or above 99 are not compared and count as not deviating.
bool TLaborPositionen::AndersartigeVersorgung()
{
    const int L = Sitzung.AktuelleEbene();
    if (L < 2 || L > 99)
        return false;
    TTable& P = Sitzung.tblPlanung;
    const int Zahn = I(P, "Zahn");
    const QVariant Symbol = P.FieldByName(S("Planung")).Value();
    TTable& Symbole = Sitzung.tblJumSym;
    TabelleOeffnen(Symbole);
    const QVariant Export = Symbole.Lookup(S("Counter"), Symbol, S("PlanungExport"));
    // A symbol without an export code cannot match anything on level 1 and counts as deviating.
    if (Export.isNull())
        return true;
    // The export codes of level 1's records by tooth, within a range of the
    // search cursor.
    TTable& T = Sitzung.tblPlanSuch;
    auto Lesen = [&](const QVariantList& Bereich) {
        TKatalogMerker::TZahnCodes Gelesen;
        TSuchBereich Suche(T, PlanSuchIndex, Bereich);
        for (T.First(); !T.Eof(); T.Next()) {
            const QVariant Code = Symbole.Lookup(S("Counter"), T.FieldByName(S("Planung")).Value(), S("PlanungExport"));
            if (!Code.isNull())
                Gelesen[I(T, "Zahn")].insert(Code.toString());
        }
        return Gelesen;
    };
    const int B = Sitzung.GezeigteBuchung();
    // A walk asks for every record whose lines depend on it: level 1 is
    // read once for all teeth instead of once per record.
    TKatalogMerker* Merker = KatalogMerkerVon(Sitzung);
    const TKatalogMerker::TZahnCodes Codes =
        Merker ? Merker->Regelversorgung(B, [&] { return Lesen({B, 1}); }) : Lesen({B, 1, Zahn});
    const auto AmZahn = Codes.constFind(Zahn);
    // No code on level 1 for this tooth also counts as deviating. If there are several, one match
    // is enough for the record to count as the same.
    return AmZahn == Codes.constEnd() || !AmZahn->contains(Export.toString());
}
