#include "costing/ExportKuerzel.h"

#include "core/TGzsDB.h"
#include "costing/LaborPositionen.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTransactionScope.h"

#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace {
const QString PlanSuchIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe");

// Order and open state of a cursor, put back on every way out.
class TIndexZurueck {
public:
    TIndexZurueck(TTable& T, const QString& Index)
        : Tabelle(T), Name(T.IndexName()), Felder(T.IndexFieldNames()), Offen(T.Active())
    {
        if (T.IndexFieldNames() != Index)
            T.SetIndexFieldNames(Index);
        TabelleOeffnen(T);
    }
    ~TIndexZurueck()
    {
        try {
            Tabelle.CancelRange();
            if (!Name.isEmpty())
                Tabelle.SetIndexName(Name);
            else if (Tabelle.IndexFieldNames() != Felder)
                Tabelle.SetIndexFieldNames(Felder);
            if (!Offen)
                Tabelle.Close();
        } catch (...) {
        }
    }
    TIndexZurueck(const TIndexZurueck&) = delete;
    TIndexZurueck& operator=(const TIndexZurueck&) = delete;

private:
    TTable& Tabelle;
    QString Name, Felder;
    bool Offen;
};

// The chart order of the span pass: 18 to 11, 21 to 28, then 48 to 41, 31 to 38.
const QList<QList<int>> Kiefer = [] {
    QList<int> Oben, Unten;
    for (int Stelle = 8; Stelle >= 1; --Stelle) {
        Oben << 10 + Stelle;
        Unten << 40 + Stelle;
    }
    for (int Stelle = 1; Stelle <= 8; ++Stelle) {
        Oben << 20 + Stelle;
        Unten << 30 + Stelle;
    }
    return QList<QList<int>>{Oben, Unten};
}();
}  // namespace

// Every costing run sets the codes again, mostly to what they are: a plan
// record is written only when one of them changes, so such a run commits
// nothing to the plan file.
void TExportKuerzel::KuerzelSchreiben(TTable& Satz, const QString& Export, const std::optional<QString>& Kasse)
{
    TField& E = Satz.FieldByName(QStringLiteral("Export"));
    TField& K = Satz.FieldByName(QStringLiteral("ExportKasse"));
    if (E.AsString() == Export && (!Kasse || K.AsString() == *Kasse))
        return;
    Satz.Edit();
    if (Kasse)
        K.SetAsString(*Kasse);
    E.SetAsString(Export);
    Satz.Post();
}

namespace {
bool PraxisPrivat(int KoTrPraxis)
{
    if (!GzsDB)
        return false;
    TTable& KoTr = GzsDB->tblKoTrPraxis;
    TabelleOeffnen(KoTr);
    return KoTr.FindKey({KoTrPraxis}) && KoTr.FieldByName(QStringLiteral("Privat")).AsBoolean();
}

int KoTrPraxisVon(const TTable& Satz)
{
    return Satz.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger();
}

// The walk over a level's records asks the same few symbols and cost bearers
// for every record. Each symbol is looked up once per walk, and the cost
// bearer only when the cursor does not stand on it yet: the catalogue does
// not change under the walk (it writes plan records only and lets no
// messages run). Afterwards the symbol and export cursors are put where
// looking up every record would have left them.
class TNachschlagen {
public:
    explicit TNachschlagen(TPlanSitzung& S) : Sitzung(S) {}

    struct Codes {
        QString Kasse, Privat;
    };
    // The symbol's codes; none when the symbol or its export row is missing.
    const Codes* Suchen(int Symbol)
    {
        auto It = Symbole.find(Symbol);
        if (It == Symbole.end()) {
            Ergebnis E;
            if (Sitzung.ExportKuerzelSuchen(Symbol)) {
                E.Art = Ergebnis::MitCodes;
                TTable& Export = Sitzung.tblExport;
                E.Werte = {Export.FieldByName(QStringLiteral("Kasse")).AsString(),
                           Export.FieldByName(QStringLiteral("Privat")).AsString()};
            } else {
                E.Art = SymbolSteht(Symbol) ? Ergebnis::NurSymbol : Ergebnis::Nichts;
            }
            It = Symbole.insert(Symbol, E);
        } else {
            Gemerkt = true;
        }
        ++Schritt;
        if (It->Art == Ergebnis::MitCodes)
            MitCodes = {Symbol, Schritt};
        else if (It->Art == Ergebnis::NurSymbol)
            NurSymbol = {Symbol, Schritt};
        return It->Art == Ergebnis::MitCodes ? &It->Werte : nullptr;
    }

    bool Privat(int KoTrPraxis)
    {
        return GzsDB && LaufKostentraegerPrivat(GzsDB->tblKoTrPraxis, KoTrPraxis, KoTrGefunden);
    }

    // Each lookup left its cursors where a later one may not have: the last
    // lookups that moved them are made again.
    void Zurueckstellen()
    {
        if (!Gemerkt)
            return;
        // A symbol without an export row moves the symbol cursor only.
        if (MitCodes)
            Sitzung.ExportKuerzelSuchen(MitCodes->first);
        if (NurSymbol && (!MitCodes || NurSymbol->second > MitCodes->second))
            Sitzung.ExportKuerzelSuchen(NurSymbol->first);
    }

private:
    struct Ergebnis {
        // Nothing found; the symbol found but not its export row; both.
        enum { Nichts, NurSymbol, MitCodes } Art = Nichts;
        Codes Werte;
    };
    bool SymbolSteht(int Symbol) const
    {
        const TTable& S = Sitzung.tblJumSym;
        return S.Active() && !S.IsEmpty() && S.FieldByName(QStringLiteral("Counter")).AsInteger() == Symbol;
    }

    TPlanSitzung& Sitzung;
    QHash<int, Ergebnis> Symbole;
    std::optional<int> KoTrGefunden;
    bool Gemerkt = false;
    // The last lookups of each outcome: symbol and the walk's step.
    int Schritt = 0;
    std::optional<std::pair<int, int>> MitCodes, NurSymbol;
};
}  // namespace

void TExportKuerzel::Setzen()
{
    const int Ebene = Sitzung.AktuelleEbene();
    if (Ebene < 1 || Ebene > 99)
        return;
    const int Buchung = Sitzung.GezeigteBuchung();
    TTable& T = Sitzung.tblPlanSuch;
    TIndexZurueck Such(T, PlanSuchIndex);
    TIndexZurueck Translate(Sitzung.tblTranslate, QStringLiteral("JumboCounterRef"));
    // The jumbos of the symbol cursor need not follow every symbol looked up;
    // they catch up with the last one.
    const TOhneFolgen SymboleStill(Sitzung.tblJumSym);
    // A level's codes go to the HKP print and the hand-over together, so a
    // failure leaves the codes of the last complete run.
    TTransactionScope Transaktion(*T.DatabaseObject());
    try {
        TNachschlagen Katalog(Sitzung);
        QSet<int> Anker, Spanne;
        T.SetRange({Buchung, Ebene}, {Buchung, Ebene});
        for (T.First(); !T.Eof(); T.Next()) {
            const int Zahn = T.FieldByName(QStringLiteral("Zahn")).AsInteger();
            const int Gruppe = T.FieldByName(QStringLiteral("Gruppe")).AsInteger();
            if (Gruppe == 0 || Gruppe == 2 || Gruppe == 12 || Gruppe == 16)
                Anker.insert(Zahn);
            else if (Gruppe == 18)
                Spanne.insert(Zahn);
            const TNachschlagen::Codes* Codes = Katalog.Suchen(T.FieldByName(QStringLiteral("Planung")).AsInteger());
            if (!Codes)
                continue;
            const QString& Kuerzel = Katalog.Privat(KoTrPraxisVon(T)) ? Codes->Privat : Codes->Kasse;
            if (Ebene == 1)
                KuerzelSchreiben(T, Kuerzel, Kuerzel);
            else
                KuerzelSchreiben(T, Kuerzel, std::nullopt);
        }
        T.CancelRange();
        Katalog.Zurueckstellen();
        SpannenPass(Anker, Spanne);
        Transaktion.Commit();
    } catch (...) {
        if (InBearbeitung(T))
            T.Cancel();
        throw;
    }
}

// Only a tooth with an anchor and a span mark moves the in-span flag or
// writes a code; of the other teeth only the last anchor in the pass's order
// is visited, since the plan cursor has always ended on it.
void TExportKuerzel::SpannenPass(const QSet<int>& Anker, const QSet<int>& Spanne)
{
    int LetzterAnker = 0;
    for (const QList<int>& Zaehne : Kiefer)
        for (int Zahn : Zaehne)
            if (Anker.contains(Zahn))
                LetzterAnker = Zahn;
    for (const QList<int>& Zaehne : Kiefer) {
        Sitzung.ExportInSpanne = false;
        for (int Zahn : Zaehne)
            if ((Anker.contains(Zahn) && Spanne.contains(Zahn)) || Zahn == LetzterAnker)
                Sitzung.SpannenKuerzelSetzen(Zahn);
    }
}

void TExportKuerzel::SpannenKuerzelSetzen(int Zahn)
{
    TTable& T = Sitzung.tblPlanSuch;
    TIndexZurueck Such(T, PlanSuchIndex);
    const int Buchung = Sitzung.GezeigteBuchung(), Ebene = Sitzung.AktuelleEbene();
    bool Gefunden = false;
    for (int Gruppe : {0, 2, 12, 16})
        if (T.FindKey({Buchung, Ebene, Zahn, Gruppe})) {
            Gefunden = true;
            break;
        }
    if (!Gefunden)
        return;
    const TBookmark Anker = T.GetBookmark();
    if (!T.FindKey({Buchung, Ebene, Zahn, 18}))
        return;
    T.GotoBookmark(Anker);
    const bool Beginn = !Sitzung.ExportInSpanne;
    Sitzung.ExportInSpanne = Beginn;
    if (!Sitzung.ExportKuerzelSuchen(T.FieldByName(QStringLiteral("Planung")).AsInteger()))
        return;
    const bool Privat = PraxisPrivat(KoTrPraxisVon(T));
    const QString Kuerzel =
        Sitzung.tblExport.FieldByName(Privat ? QStringLiteral("Privat") : QStringLiteral("Kasse")).AsString();
    const QString Zeichen = Privat ? QStringLiteral("+") : QStringLiteral("-");
    const QString Text = Beginn ? Zeichen + Kuerzel : Kuerzel + Zeichen;
    KuerzelSchreiben(T, Text, Text);
    T.GotoBookmark(Anker);
}
