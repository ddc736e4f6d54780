/*
 * Remembers catalogue and plan lookups for the length of a run, so that repeated questions do not
 * read the tables again. A TKatalogMerkerZeit hangs the memo on the session, and each method calls
 * the reader it is given only when it has no answer yet.
 */
#include "costing/KatalogMerker.h"

#include "plan/PlanSitzung.h"

TKatalogMerker* KatalogMerkerVon(const TPlanSitzung& Sitzung)
{
    return Sitzung.KatalogMerker;
}

// Only the outermost object installs its memo; a nested one finds the pointer set, leaves it alone
// and does not clear it at its end.
TKatalogMerkerZeit::TKatalogMerkerZeit(TPlanSitzung& S) : Sitzung(S), Eigen(!S.KatalogMerker)
{
    if (Eigen)
        Sitzung.KatalogMerker = &Merker;
}

TKatalogMerkerZeit::~TKatalogMerkerZeit()
{
    if (Eigen)
        Sitzung.KatalogMerker = nullptr;
}

std::pair<int, int> TKatalogMerker::Ausblendung(bool Praxis, int Zeile, const QVariant& Fuer,
                                                const std::function<std::pair<int, int>()>& Lesen)
{
    // The booking does not change inside a run; should it, the marks of the
    // other customer are not these.
    if (!KundeBekannt || Fuer != Kunde) {
        Ausblendungen.clear();
        Kunde = Fuer;
        KundeBekannt = true;
    }
    // The lowest bit holds the practice flag and the rest the row, so row 5 gives 11 with the flag
    // and 10 without.
    const qint64 Schluessel = (static_cast<qint64>(Zeile) << 1) | (Praxis ? 1 : 0);
    auto It = Ausblendungen.constFind(Schluessel);
    if (It != Ausblendungen.constEnd())
        return *It;
    const std::pair<int, int> Wert = Lesen();
    Ausblendungen.insert(Schluessel, Wert);
    return Wert;
}

const QSet<int>& TKatalogMerker::AusblendZeilen(bool Praxis, const std::function<QSet<int>()>& Lesen)
{
    // The optional tells a set not read yet from one that was read and is empty.
    std::optional<QSet<int>>& Zeilen = AusblendBenannt[Praxis ? 1 : 0];
    if (!Zeilen)
        Zeilen = Lesen();
    return *Zeilen;
}

QVariant TKatalogMerker::Bezeichnung(int Liste, const QString& Nummer, const std::function<QVariant()>& Lesen)
{
    const std::pair<int, QString> Schluessel{Liste, Nummer};
    auto It = Bezeichnungen.constFind(Schluessel);
    if (It != Bezeichnungen.constEnd())
        return *It;
    // An invalid or empty answer is remembered too, so a missing article is looked up once.
    const QVariant Wert = Lesen();
    Bezeichnungen.insert(Schluessel, Wert);
    return Wert;
}

const TKatalogMerker::TZahnCodes& TKatalogMerker::Regelversorgung(int Buchung, const std::function<TZahnCodes()>& Lesen)
{
    auto It = Regelcodes.constFind(Buchung);
    if (It == Regelcodes.constEnd())
        It = Regelcodes.insert(Buchung, Lesen());
    return *It;
}

const TKatalogMerker::TZahnGruppen& TKatalogMerker::PlanGruppen(int Buchung, int Ebene,
                                                                const std::function<TZahnGruppen()>& Lesen)
{
    // Level is part of the key because one booking has different groups on each level.
    const std::pair<int, int> Schluessel{Buchung, Ebene};
    auto It = Gruppen.constFind(Schluessel);
    if (It == Gruppen.constEnd())
        It = Gruppen.insert(Schluessel, Lesen());
    return *It;
}

const QList<int>& TKatalogMerker::Spannengruppen(const std::function<QList<int>()>& Lesen)
{
    // A separate flag is needed since an empty list is a valid result.
    if (!SpannenGelesen) {
        Spannen = Lesen();
        SpannenGelesen = true;
    }
    return Spannen;
}
