/*
 * Keeps key and picture pairs in a sorted vector, where Add finds the place by binary search and
 * so relies on the order it maintains.
 */
#include "lib/kalvorutil/chart/SymbolListe.h"

#include <QStringList>

#include <algorithm>

QString TSymbolListe::Key(int Art, int Prio, int Symbol)
{
    // The padding makes text order follow the number: "1- 50-7" sorts before "1-100-7". The symbol
    // is unpadded, so 10 sorts before 9.
    return QStringLiteral("%1-%2-%3").arg(Art).arg(Prio, 3, 10, QLatin1Char(' ')).arg(Symbol);
}

int TSymbolListe::Add(const QString& Key, const TBitmap& Bild)
{
    const auto Pos = std::lower_bound(Eintraege.begin(), Eintraege.end(), Key, [](const TSymbolEintrag& E, const QString& K) {
        return QString::compare(E.Key, K, Qt::CaseInsensitive) < 0;
    });
    const int Index = int(Pos - Eintraege.begin());
    if (Pos != Eintraege.end() && QString::compare(Pos->Key, Key, Qt::CaseInsensitive) == 0)
        Pos->Bild = Bild;
    else
        Eintraege.insert(Pos, TSymbolEintrag{Key, Bild});
    return Index;
}

QStringList TSymbolListe::Keys() const
{
    QStringList Result;
    for (const TSymbolEintrag& E : Eintraege)
        Result << E.Key;
    return Result;
}

int TSymbolListe::ArtVon(int Index) const
{
    // Reads one digit only, so the kind must stay below 10.
    return Eintraege.at(Index).Key.left(1).toInt();
}
