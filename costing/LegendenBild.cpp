/*
 * Turns a symbol's stored blob into a finished BMP and keeps the legend rows of a plan level in
 * step with it. Anlegen runs once per plan record and notes each drawn symbol in a set the caller
 * holds. UebrigeLoeschen must come after the walk with that same set, because it deletes the
 * level's rows whose symbol is not in it. Finished images are kept for the whole process, so a
 * repeated run neither unzips nor paints them again.
 */
#include "costing/LegendenBild.h"

#include "core/TSettings.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/imaging/BmpCodec.h"

#include <QHash>
#include <QPainter>

namespace {
const QString LegendenSchluessel = QStringLiteral("Buchung;PlanungNr;Planung");

// The ranges must match those BildZahn remaps: tooth 23 borrows the picture of 13, which then has
// to be flipped.
bool Gespiegelt(int Zahn)
{
    return (Zahn >= 21 && Zahn <= 28) || (Zahn >= 31 && Zahn <= 38);
}

// A costing run draws the same few symbols on every run: the finished BMP
// image of a stored picture, mirrored or not, on a background, is kept
// here by what it is made of, so a changed picture or colour makes a new
// one. At most a few hundred kilobytes; full, it starts again.
class TFertigeBilder {
public:
    // One mirror byte and four colour bytes, highest first, precede the stored bytes. The fixed
    // five-byte head keeps two different inputs from giving the same key.
    static QByteArray Schluessel(const QByteArray& Gespeichert, bool Spiegeln, QRgb Farbe)
    {
        QByteArray K;
        K.reserve(Gespeichert.size() + 5);
        K.append(Spiegeln ? '\1' : '\0');
        for (int Stelle = 24; Stelle >= 0; Stelle -= 8)
            K.append(static_cast<char>((Farbe >> Stelle) & 0xFF));
        K.append(Gespeichert);
        return K;
    }
    // The pointer leads into the hash and holds only until the next Merken, so the caller copies
    // the bytes at once.
    const QByteArray* Suchen(const QByteArray& K) const
    {
        const auto It = Bilder.constFind(K);
        return It == Bilder.constEnd() ? nullptr : &It.value();
    }
    // Call this only for a key Suchen did not find: a second insert would replace the entry but
    // count its bytes twice.
    void Merken(const QByteArray& K, const QByteArray& Bmp)
    {
        if (Bytes + K.size() + Bmp.size() > Grenze) {
            Bilder.clear();
            Bytes = 0;
        }
        Bilder.insert(K, Bmp);
        Bytes += K.size() + Bmp.size();
    }

private:
    static constexpr qsizetype Grenze = 512 * 1024;
    QHash<QByteArray, QByteArray> Bilder;
    qsizetype Bytes = 0;
};

TFertigeBilder& FertigeBilder()
{
    static TFertigeBilder Bilder;
    return Bilder;
}
}  // namespace

// Tooth 23 gives 13 and 36 gives 46; with DrawAs 2 the latter becomes 4 * 10 + 1 = 41. Numbers
// outside quadrants 2 and 3 keep their value in the first step.
int TLegendenBild::BildZahn(int Zahn, int DrawAs)
{
    int p = Zahn;
    if (Zahn >= 21 && Zahn <= 28)
        p = Zahn - 10;
    else if (Zahn >= 31 && Zahn <= 38)
        p = Zahn + 10;
    if (DrawAs == 2)
        p = (p / 10) * 10 + 1;
    return p;
}

QColor TLegendenBild::Hintergrund() const
{
    const TColor Farbe = Sitzung.Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto ? Settings.GZSFarbe : clWindow;
    return ColorToQColor(Farbe);
}

bool TLegendenBild::Anlegen(int Buchung, int Ebene, int Zahn, int JumSym, QSet<int>& Gezeichnet)
{
    TTable& Symbole = Sitzung.tblJumSym;
    TabelleOeffnen(Symbole);
    const QVariant Werte = Symbole.Lookup(QStringLiteral("Counter"), JumSym,
                                          QStringLiteral("DrawLegende;DrawAs;LinkDraufsicht"));
    // An unknown symbol counts as settled, since no other tooth could change that.
    if (Werte.isNull())
        return true;
    const QVariantList Symbol = Werte.toList();
    if (!Symbol.value(0).toBool())
        return true;
    // False leaves the symbol open, so a later record on another tooth can still supply the
    // picture. The same holds for a missing picture row and an empty blob below.
    if (Zahn <= 10)
        return false;
    if (Gezeichnet.contains(JumSym))
        return true;

    TTable& Bilder = Sitzung.tblSymbole;
    TabelleOeffnen(Bilder);
    if (!Bilder.FindKey({Symbol.value(2).toInt(), BildZahn(Zahn, Symbol.value(1).toInt())}))
        return false;
    auto* Blob = dynamic_cast<TBlobField*>(&Bilder.FieldByName(QStringLiteral("Symbol")));
    if (!Blob || Blob->BlobSize() == 0)
        return false;
    const QColor Farbe = Hintergrund();
    // The key uses the blob as stored, still zipped, so a hit saves the unpacking too.
    const QByteArray Key = TFertigeBilder::Schluessel(Blob->Bytes(), Gespiegelt(Zahn), Farbe.rgb());
    QByteArray Bytes;
    if (const QByteArray* Gemerkt = FertigeBilder().Suchen(Key)) {
        Bytes = *Gemerkt;
    } else {
        TBitmap Bild;
        UnzipBlobToBitmap(Bild, *Blob, true);
        if (Bild.Empty())
            return false;
        if (Gespiegelt(Zahn))
            ReverseBitmap(Bild);

        // The symbol's pictures keep their background in the bottom-left
        // pixel, which does not draw.
        QImage Fertig(Bild.Width(), Bild.Height(), QImage::Format_RGB32);
        Fertig.fill(Farbe);
        Bild.Transparent = true;
        {
            // The painter's own block ends the painting before the image is encoded.
            QPainter Maler(&Fertig);
            Maler.drawImage(0, 0, Bild.ImageForDrawing());
        }
        Bytes = EncodeBmp(Fertig, 24);
        FertigeBilder().Merken(Key, Bytes);
    }
    TTable& Legende = Sitzung.tblLegende;
    TabelleOeffnen(Legende);
    auto Gespeichert = [&Legende]() -> TBlobField& {
        return dynamic_cast<TBlobField&>(Legende.FieldByName(QStringLiteral("Bild")));
    };
    if (Legende.Locate(LegendenSchluessel, QVariantList{Buchung, Ebene, JumSym}, {})) {
        if (Gespeichert().Bytes() != Bytes) {
            Legende.Edit();
            Gespeichert().SetBytes(Bytes);
            Legende.Post();
        }
    } else {
        Legende.Append();
        Legende.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
        Legende.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
        Legende.FieldByName(QStringLiteral("Planung")).SetAsInteger(JumSym);
        Gespeichert().SetBytes(Bytes);
        Legende.Post();
    }
    // Noted only once the row stands; a symbol that failed earlier stays out of the set, and
    // UebrigeLoeschen then removes its old row.
    Gezeichnet.insert(JumSym);
    return true;
}

void TLegendenBild::UebrigeLoeschen(int Buchung, int Ebene, const QSet<int>& Gezeichnet)
{
    TTable& Legende = Sitzung.tblLegende;
    TabelleOeffnen(Legende);
    LegendenZeilenLoeschen(Legende, Buchung, Ebene, [&Gezeichnet](int JumSym) { return Gezeichnet.contains(JumSym); });
}

void LegendenZeilenLoeschen(TTable& Legende, int Buchung, std::optional<int> Ebene,
                            const std::function<bool(int JumSym)>& Bleibt)
{
    // The members read the order and index name on construction, so this must stand before the
    // order is switched. The destructor swallows errors because it may run while another exception
    // is passing.
    struct Zurueck {
        TTable& Table;
        QString Ordnung = Table.IndexFieldNames(), Index = Table.IndexName();
        ~Zurueck()
        {
            try {
                Table.CancelRange();
                if (!Index.isEmpty())
                    Table.SetIndexName(Index);
                else
                    Table.SetIndexFieldNames(Ordnung);
            } catch (const std::exception&) {
            }
        }
    } Wiederherstellen{Legende};
    Legende.SetIndexFieldNames(LegendenSchluessel);
    if (Ebene)
        Legende.SetRange({Buchung, *Ebene}, {Buchung, *Ebene});
    else
        Legende.SetRange({Buchung}, {Buchung});
    Legende.Refresh();
    Legende.First();
    // Delete leaves the cursor on the following row, so Next is called only for a row that stays;
    // calling it after a delete would skip one. Without Bleibt the whole range goes.
    while (!Legende.Eof()) {
        if (Bleibt && Bleibt(Legende.FieldByName(QStringLiteral("Planung")).AsInteger()))
            Legende.Next();
        else
            Legende.Delete();
    }
    Legende.CancelRange();
    // Each delete is in the file already: a fresh read from the first row
    // leaves the cursor as closing and reopening the table did, without a
    // new connection and its statements every time.
    Legende.Refresh();
    Legende.First();
}
