#include "costing/KatalogMerker.h"

namespace {
// The sessions in a walk, each with its memo. The plan screen works on one
// thread; a session is in at most one walk.
QHash<const TPlanSitzung*, TKatalogMerker*>& Laufende()
{
    static QHash<const TPlanSitzung*, TKatalogMerker*> Sitzungen;
    return Sitzungen;
}
}  // namespace

TKatalogMerker* KatalogMerkerVon(const TPlanSitzung& Sitzung)
{
    return Laufende().value(&Sitzung, nullptr);
}

TKatalogMerkerZeit::TKatalogMerkerZeit(const TPlanSitzung& S) : Sitzung(S), Eigen(!Laufende().contains(&S))
{
    if (Eigen)
        Laufende().insert(&Sitzung, &Merker);
}

TKatalogMerkerZeit::~TKatalogMerkerZeit()
{
    if (Eigen)
        Laufende().remove(&Sitzung);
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
    const qint64 Schluessel = (static_cast<qint64>(Zeile) << 1) | (Praxis ? 1 : 0);
    auto It = Ausblendungen.constFind(Schluessel);
    if (It != Ausblendungen.constEnd())
        return *It;
    const std::pair<int, int> Wert = Lesen();
    Ausblendungen.insert(Schluessel, Wert);
    return Wert;
}

QVariant TKatalogMerker::Bezeichnung(int Liste, const QString& Nummer, const std::function<QVariant()>& Lesen)
{
    const std::pair<int, QString> Schluessel{Liste, Nummer};
    auto It = Bezeichnungen.constFind(Schluessel);
    if (It != Bezeichnungen.constEnd())
        return *It;
    const QVariant Wert = Lesen();
    Bezeichnungen.insert(Schluessel, Wert);
    return Wert;
}
