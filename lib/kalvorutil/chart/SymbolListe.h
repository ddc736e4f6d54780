#pragma once
// The symbols placed on one tooth of the photographic chart: entries of key
// and picture, kept sorted by key without regard to case. The key
// "kind-priority-symbol" orders them by kind, then priority, then the
// symbol's text; an equal key replaces the picture of its entry.
#include "platform/imaging/TBitmap.h"

#include <QString>

#include <vector>

struct TSymbolEintrag {
    QString Key;
    TBitmap Bild;  // empty: an entry without a picture
};

class TSymbolListe {
public:
    // Kind one digit, the priority right-aligned in three characters padded
    // with blanks ("  0", " 50", "100"), the symbol number as given.
    static QString Key(int Art, int Prio, int Symbol);

    // Inserts in key order, or replaces the picture of an equal key; returns
    // the entry's index.
    int Add(const QString& Key, const TBitmap& Bild);
    void Delete(int Index) { Eintraege.erase(Eintraege.begin() + Index); }
    void Clear() { Eintraege.clear(); }

    int Count() const { return int(Eintraege.size()); }
    const TSymbolEintrag& operator[](int Index) const { return Eintraege.at(Index); }
    QStringList Keys() const;
    // The entry's layer kind (the key's first digit).
    int ArtVon(int Index) const;

private:
    std::vector<TSymbolEintrag> Eintraege;
};
