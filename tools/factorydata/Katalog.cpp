/*
 * Fills a catalogue database in two stages: the text rows go in first, then the picture routines
 * read some of those tables back to learn which numbers, teeth and defects need pictures. They
 * append rows to the symbol, side-view and defect tables, and edit existing rows for masks and
 * glyphs. Every picture passes through the cache in TKatalogbilder, which outlives a call, so a
 * further copy of the catalogue reuses the finished bytes. Each routine commits its rows in one
 * transaction at its end.
 */
#include "tools/factorydata/Katalog.h"

#include "tools/factorydata/Ansichtbilder.h"
#include "tools/factorydata/Symbolbilder.h"
#include "tools/factorydata/Tabellentext.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"

#include <QDir>

#include <functional>
#include <map>
#include <set>

namespace {

// Pictures exist for the teeth of quadrants 1 and 4 only; a tooth of the other two borrows the one
// BildZahnVon names, mirrored.
constexpr int BildZaehne[16] = {11, 12, 13, 14, 15, 16, 17, 18, 41, 42, 43, 44, 45, 46, 47, 48};

// First part of the cache key. It keeps apart pictures that agree in number and tooth but are
// drawn differently, such as the symbol and the mask of one number.
enum Bildsorte { Symbolbild, Defektbild, Maskenbild, Glyphenbild, Seitenbild };

// Zeichnen runs only when the key is new, so the key must cover everything the picture depends on.
// Kind and colour are not part of it: all catalogues that share one TKatalogbilder must use the
// same Bildarten.list. The returned reference stays valid while more pictures are added, because
// std::map does not move its entries.
const QByteArray& Bild(TKatalogbilder& Bilder, Bildsorte Sorte, int Nummer, int Zahn,
                       const std::function<QByteArray()>& Zeichnen)
{
    auto [Stelle, Neu] = Bilder.Fertig.try_emplace({Sorte, Nummer, Zahn});
    if (Neu)
        Stelle->second = Zeichnen();
    return Stelle->second;
}

std::unique_ptr<TTable> Oeffne(TDatabase& Db, const QString& Name)
{
    auto T = std::make_unique<TTable>(&Db.Session());
    T->SetDatabaseName(Db.DatabaseName());
    T->SetTableName(Name);
    T->Open();
    return T;
}

// Each line needs three columns: number, kind and colour. A later line with the same number
// replaces the earlier one. The kind is not checked here; an unknown one throws only when it is
// drawn.
std::map<int, TBildart> LeseBildarten(const QString& Datei)
{
    std::map<int, TBildart> Arten;
    const TTabellenText Text = LeseTabellenText(Datei);
    for (const QStringList& Z : Text.Zeilen)
        Arten[Z[0].toInt()] = TBildart{Z[0].toInt(), Z[1], QColor(Z[2])};
    return Arten;
}

struct TSymbolZeile {
    int DrawAs = 0;
    int Prio = 0;
};

// Every picture number the planning symbols use, with the DrawAs and
// priority of the first symbol that uses it; -1 and -2 always.
std::map<int, TSymbolZeile> BenutzteBilder(TDatabase& Db)
{
    std::map<int, TSymbolZeile> Bilder{{-1, {3, 0}}, {-2, {3, 0}}};
    auto T = Oeffne(Db, QStringLiteral("GZSJUMSYM.DB"));
    for (T->First(); !T->Eof(); T->Next()) {
        const int Bild = T->FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger();
        const int DrawAs = T->FieldByName(QStringLiteral("DrawAs")).AsInteger();
        // Rows without a top-view picture (0) and rows with DrawAs 100 ask for none. The first row
        // wins: if picture 5 is used with Prio 2 and later with Prio 7, it keeps 2. The two seeded
        // numbers keep priority 0 for the same reason.
        if (Bild != 0 && DrawAs != 100 && !Bilder.contains(Bild))
            Bilder[Bild] = {DrawAs, T->FieldByName(QStringLiteral("Prio")).AsInteger()};
    }
    return Bilder;
}

void SchreibeSymbolbilder(TDatabase& Db, const std::map<int, TBildart>& Arten, TKatalogbilder& Bilder)
{
    auto T = Oeffne(Db, QStringLiteral("GZSSYMBOLE.DB"));
    Db.StartTransaction();
    for (const auto& [Nummer, Zeile] : BenutzteBilder(Db)) {
        const auto Art = Arten.find(Nummer);
        // Checked before the number's first row is appended; the exception leaves the routine
        // without reaching the commit.
        if (Art == Arten.end())
            throw std::invalid_argument("Bildarten.list lacks picture " + std::to_string(Nummer));
        for (int Zahn : BildZaehne) {
            // A number with DrawAs 2 gets a single row, under tooth 11, where the others get
            // sixteen.
            if (Zeile.DrawAs == 2 && Zahn != 11)
                continue;
            T->Append();
            T->FieldByName(QStringLiteral("JumSym")).SetAsInteger(Nummer);
            T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
            T->FieldByName(QStringLiteral("Kostenträger")).SetAsInteger(0);
            T->FieldByName(QStringLiteral("Prio")).SetAsInteger(Zeile.Prio);
            static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol")))
                .SetBytes(Bild(Bilder, Symbolbild, Nummer, Zahn, [&] {
                    return GepackterBmp(SymbolBild(Bilder.Kranz, Art->second, Zahn));
                }));
            T->Post();
        }
    }
    Db.Commit();
}

// The side-view priority of each side-view key ("Seitenbilder.list").
std::map<int, int> LeseSeitenprios(const QString& Datei)
{
    std::map<int, int> Prios;
    for (const QStringList& Z : LeseTabellenText(Datei).Zeilen)
        Prios[Z[0].toInt()] = Z[1].toInt();
    return Prios;
}

// Every side-view key the planning symbols name, and the plain tooth, which
// the view draws under every tooth's symbols.
std::set<int> Seitenschluessel(TDatabase& Db)
{
    // The set merges symbols that share a key, so each key gets its rows once. A null link and a
    // link of 0 both mean that the symbol names no side view.
    std::set<int> Schluessel{-1};
    auto T = Oeffne(Db, QStringLiteral("GZSJUMSYM.DB"));
    for (T->First(); !T->Eof(); T->Next()) {
        const TField& Link = T->FieldByName(QStringLiteral("LinkSymbol"));
        if (!Link.IsNull() && Link.AsInteger() != 0)
            Schluessel.insert(Link.AsInteger());
    }
    return Schluessel;
}

// One row per side-view key, picture tooth and view code; a key is drawn
// as the kind its number has in the top view.
void SchreibeSeitenbilder(TDatabase& Db, const std::map<int, TBildart>& Arten, const std::map<int, int>& Prios,
                          TKatalogbilder& Bilder)
{
    const QString Codes[] = {QStringLiteral("F"), QStringLiteral("R"), QString()};
    const std::set<int> Schluessel = Seitenschluessel(Db);
    auto T = Oeffne(Db, QStringLiteral("GZSSEISYM.DB"));
    Db.StartTransaction();
    for (int Nummer : Schluessel) {
        const auto Art = Arten.find(Nummer);
        const auto Prio = Prios.find(Nummer);
        if (Art == Arten.end() || Prio == Prios.end())
            throw std::invalid_argument("Bildarten.list or Seitenbilder.list lacks side-view key " +
                                        std::to_string(Nummer));
        for (int Zahn : BildZaehne)
            for (int C = 0; C < 3; ++C) {
                T->Append();
                T->FieldByName(QStringLiteral("JumSym")).SetAsInteger(Nummer);
                T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
                // For the jaw views the field is left unset in the new row instead of being given
                // an empty text.
                if (!Codes[C].isEmpty())
                    T->FieldByName(QStringLiteral("Ansicht")).SetAsString(Codes[C]);
                T->FieldByName(QStringLiteral("Prio")).SetAsInteger(Prio->second);
                // Tooth and view code share the last part of the cache key: tooth 11 uses 110, 111
                // and 112, tooth 12 starts at 120. This stays unambiguous as long as there are at
                // most ten codes.
                static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol")))
                    .SetBytes(Bild(Bilder, Seitenbild, Nummer, Zahn * 10 + C, [&] {
                        return GepackterBmp(SeitenSymbolBild(Bilder.Kranz, Art->second, Zahn, Codes[C]));
                    }));
                T->Post();
            }
    }
    Db.Commit();
}

// One defect kind (the first row of GZSDEFGRU.DB) has pictures; the others
// have none, so the chart writes its letter for them.
void SchreibeDefektbilder(TDatabase& Db, TKatalogbilder& Bilder)
{
    auto Gruppen = Oeffne(Db, QStringLiteral("GZSDEFGRU.DB"));
    // Needs the group rows from the text files: the Counter of the first record becomes the JumSym
    // of all sixteen defect rows.
    Gruppen->First();
    const int Defekt = Gruppen->FieldByName(QStringLiteral("Counter")).AsInteger();
    auto T = Oeffne(Db, QStringLiteral("GZSDEFSYM.DB"));
    Db.StartTransaction();
    for (int Zahn : BildZaehne) {
        T->Append();
        T->FieldByName(QStringLiteral("JumSym")).SetAsInteger(Defekt);
        T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
        static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol"))).SetBytes(
            Bild(Bilder, Defektbild, Defekt, Zahn, [&] { return GepackterBmp(DefektBild(Bilder.Kranz, Zahn)); }));
        T->Post();
    }
    Db.Commit();
}

// The mask rows name their picture number and tooth in the text; the
// picture is the symbol drawn as a bridge member for that tooth.
void SchreibeMasken(TDatabase& Db, const std::map<int, TBildart>& Arten, TKatalogbilder& Bilder)
{
    auto T = Oeffne(Db, QStringLiteral("GZSMASKE.DB"));
    Db.StartTransaction();
    for (T->First(); !T->Eof(); T->Next()) {
        const int Zahn = T->FieldByName(QStringLiteral("MaskenNr")).AsInteger();
        const int Nummer = T->FieldByName(QStringLiteral("JumSymb")).AsInteger();
        // The key holds the tooth itself, not its picture tooth: 11 and 21 are drawn from the same
        // form, but the mask of 21 is stored mirrored and so has other bytes.
        const QByteArray& Maske = Bild(Bilder, Maskenbild, Nummer, Zahn, [&] {
            // Works on a copy, so the list keeps the real kind while the mask takes only its
            // colour. at() throws std::out_of_range for a number the list lacks.
            TBildart Art = Arten.at(Nummer);
            Art.Art = QStringLiteral("Brueckenglied");
            const QImage Bild = SymbolBild(Bilder.Kranz, Art, TZahnkranz::BildZahnVon(Zahn));
            // Stored as the tooth shows it: the plan screen mirrors the mask of
            // quadrants 2 and 3 back before the chart mirrors the tooth again.
            return BmpBytes(TZahnkranz::BildZahnVon(Zahn) != Zahn ? Gespiegelt(Bild) : Bild);
        });
        T->Edit();
        static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Bitmap"))).SetBytes(Maske);
        T->Post();
    }
    Db.Commit();
}

// Button glyphs, uncompressed: colours follow the row so the bars tell the
// groups and symbols apart.
void SchreibeGlyphen(TDatabase& Db, TKatalogbilder& Bilder, const QString& Tabelle, const QStringList& Felder)
{
    auto T = Oeffne(Db, Tabelle);
    Db.StartTransaction();
    int Nr = 0;
    for (T->First(); !T->Eof(); T->Next(), ++Nr) {
        // The row number alone decides the glyph, so row n of every glyph table shares one cached
        // picture and neither table nor field is in the key. Steps of 47 degrees set neighbouring
        // rows well apart in hue: row 1 has 47, row 8 has 376 % 360 = 16.
        const QByteArray& Glyph = Bild(Bilder, Glyphenbild, Nr, 0, [&] {
            return BmpBytes(Glyphe(QColor::fromHsv((Nr * 47) % 360, 150, 210), Nr));
        });
        T->Edit();
        for (const QString& Feld : Felder)
            static_cast<TBlobField&>(T->FieldByName(Feld)).SetBytes(Glyph);
        T->Post();
    }
    Db.Commit();
}

}  // namespace

void SchreibeKatalog(TDatabase& Datenbank, const QString& Quelle, TKatalogbilder& Bilder)
{
    // Must come first: the routines below look up symbols and defect groups in these tables, and
    // masks and glyphs are put into rows that already exist.
    for (const TTabellenText& Text : LeseTabellenOrdner(Quelle))
        SchreibeTabelle(Datenbank, Text);
    // These tables start without rows, because the routines below append one for each picture.
    for (const QString& Bildtabelle :
         {QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("GZSDEFSYM.DB"), QStringLiteral("GZSSEISYM.DB")})
        SchreibeTabelle(Datenbank, TTabellenText{Bildtabelle, {}, {}});
    const std::map<int, TBildart> Arten = LeseBildarten(QDir(Quelle).filePath(QStringLiteral("Bildarten.list")));
    SchreibeSymbolbilder(Datenbank, Arten, Bilder);
    SchreibeDefektbilder(Datenbank, Bilder);
    SchreibeSeitenbilder(Datenbank, Arten, LeseSeitenprios(QDir(Quelle).filePath(QStringLiteral("Seitenbilder.list"))),
                         Bilder);
    SchreibeMasken(Datenbank, Arten, Bilder);
    SchreibeGlyphen(Datenbank, Bilder, QStringLiteral("GZSGRUPPE.DB"), {QStringLiteral("Bild"), QStringLiteral("PhotoBild")});
    SchreibeGlyphen(Datenbank, Bilder, QStringLiteral("GZSJUMSYM.DB"), {QStringLiteral("SymPlan")});
    SchreibeGlyphen(Datenbank, Bilder, QStringLiteral("GZSOCG.DB"), {QStringLiteral("Symbol")});
    SchreibeGlyphen(Datenbank, Bilder, QStringLiteral("GZSOCJ.DB"), {QStringLiteral("Symbol")});
}
