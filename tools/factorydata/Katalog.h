#pragma once
// The planning catalogue: the tables of the catalogue folder (text content
// of data/catalogue) and their pictures, written through the data engine.
#include <QString>

#include <QByteArray>

#include <map>
#include <tuple>

class TDatabase;
class TZahnkranz;

// The pictures' file images, drawn once for all copies of the catalogue.
class TKatalogbilder {
public:
    explicit TKatalogbilder(const TZahnkranz& Kranz) : Kranz(Kranz) {}
    const TZahnkranz& Kranz;
    // Key: (kind of picture, picture number, tooth).
    std::map<std::tuple<int, int, int>, QByteArray> Fertig;
};

// Writes every catalogue table into Datenbank's folder: the rows of the text
// files in Quelle, then the symbol, defect and mask pictures and the glyphs.
void SchreibeKatalog(TDatabase& Datenbank, const QString& Quelle, TKatalogbilder& Bilder);
