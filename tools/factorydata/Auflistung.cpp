/*
 * Renders the factory data as one text: the chart geometry first, then the size of each view
 * picture, then the rows of the catalogue's *.DB tables in sorted order. The helpers append to one
 * QTextStream over a single string, so the order of the calls is the order of the text. The tables
 * are read back through the data engine, so the catalogue must have been written before. Blobs
 * shrink to their picture size, and the tooth flags of a row to a short range.
 */
#include "tools/factorydata/Auflistung.h"

#include "tools/factorydata/Ansichtbilder.h"
#include "tools/factorydata/Zahnkranz.h"

#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Zlib.h"

#include <QTextStream>

namespace {

QString Rechteck(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.left()).arg(R.top()).arg(R.width()).arg(R.height());
}

// Folds the 32 flags of the record T stands on into one word plus the exceptions: if only tooth 18
// is cleared the result is "alle -18", and with no flag set it is "keine". czaehne is read from
// index 1.
QString Zahnbereich(const TTable& T, const QString& Praefix)
{
    QStringList Ohne;
    for (int I = 1; I <= 32; ++I)
        if (!T.FieldByName(Praefix + QString::number(czaehne[I])).AsBoolean())
            Ohne << QStringLiteral("-%1").arg(czaehne[I]);
    if (Ohne.size() == 32)
        return QStringLiteral("keine");
    return Ohne.isEmpty() ? QStringLiteral("alle") : QStringLiteral("alle ") + Ohne.join(QLatin1Char(' '));
}

// A zlib stream must be inflated before it can be decoded; the tag keeps that difference visible,
// so a plain 24 x 24 glyph reads "[Bild 24x24]".
QString Blob(const QByteArray& Bytes)
{
    QByteArray Bild = Bytes;
    QString Art = QStringLiteral("Bild");
    if (IsZlibStream(Bytes)) {
        Bild = Inflate(Bytes);
        Art = QStringLiteral("gepackt");
    }
    const TDecodedBmp B = DecodeBmp(Bild);
    return QStringLiteral("[%1 %2x%3]").arg(Art).arg(B.Image.width()).arg(B.Image.height());
}

// The closing digit separates a flag such as Zahn11 from the column Zahn, which is listed like
// other fields. back() runs only after a prefix has matched, so the name is not empty there.
bool IstZahnflag(const QString& Name)
{
    return (Name.startsWith(QLatin1String("Zahn")) || Name.startsWith(QLatin1String("KpZahn"))) && Name.back().isDigit();
}

QString Wert(const TField& F)
{
    switch (F.DataType()) {
    case ftBlob:
    case ftGraphic: return Blob(static_cast<const TBlobField&>(F).Bytes());
    case ftBoolean: return F.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case ftFloat:
    case ftCurrency: return QString::number(F.AsFloat(), 'g', 10);
    // A CR LF pair becomes a visible backslash and n, so that it does not break the row's line.
    default: return F.AsString().replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    }
}

void ListeTabelle(QTextStream& Aus, TDatabase& Db, const QString& Name)
{
    TTable T(&Db.Session());
    T.SetDatabaseName(Db.DatabaseName());
    T.SetTableName(Name);
    T.Open();
    const bool Zahnflags = T.FindField(QStringLiteral("Zahn11")) != nullptr;
    const bool KpZahnflags = T.FindField(QStringLiteral("KpZahn11")) != nullptr;
    Aus << "\n== " << Name << " (" << T.RecordCount() << " Zeilen)\n";
    for (T.First(); !T.Eof(); T.Next()) {
        QStringList Teile;
        for (int I = 0; I < T.FieldCount(); ++I) {
            const TField& F = T.Fields(I);
            if (!F.IsNull() && !IstZahnflag(F.FieldName()))
                Teile << F.FieldName() + QLatin1Char('=') + Wert(F);
        }
        if (Zahnflags)
            Teile << QStringLiteral("@Zahn=") + Zahnbereich(T, QStringLiteral("Zahn"));
        if (KpZahnflags)
            Teile << QStringLiteral("@KpZahn=") + Zahnbereich(T, QStringLiteral("KpZahn"));
        Aus << Teile.join(QStringLiteral(" | ")) << '\n';
    }
}

void ListeZahnkranz(QTextStream& Aus, const TZahnkranz& Kranz)
{
    Aus << "== Zahnkranz gzsdefault.BMP 350x717, Maske Hinter.bmp, Layout gzsdefault.REC\n";
    Aus << "Slot | Zahn | Zahnrechteck | Modellrechteck | Kronenmitte | Maskenfarbe\n";
    for (int Slot = 1; Slot <= 32; ++Slot) {
        const int Zahn = ZahnFolge[Slot];
        const QRect R = Kranz.ZahnRect(Zahn);
        QPoint Mitte = Kranz.Form(TZahnkranz::BildZahnVon(Zahn)).KronenMitteImBild();
        // The crown centre is measured in the picture tooth's own picture; a tooth that shows it
        // mirrored needs the mirrored x. With width 30, x 10 becomes 30 - 1 - 10 = 19.
        if (TZahnkranz::BildZahnVon(Zahn) != Zahn)
            Mitte.setX(R.width() - 1 - Mitte.x());
        const QRgb Farbe = MaskenFarbe(Zahn);
        Aus << Slot << " | " << Zahn << " | " << Rechteck(R) << " | " << Rechteck(Kranz.ModellRect(Zahn)) << " | "
            << (R.topLeft() + Mitte).x() << ',' << (R.topLeft() + Mitte).y() << " | " << qRed(Farbe) << ','
            << qGreen(Farbe) << ',' << qBlue(Farbe) << '\n';
    }
    Aus << "DefPos.ini [DefektOffset] (Slot: dX,dY; Slot n+16 wie n)\n";
    const std::vector<QPoint> Offsets = Kranz.DefektOffsets();
    for (int Slot = 1; Slot <= 16; ++Slot)
        Aus << Slot << ": " << Offsets[Slot].x() << ',' << Offsets[Slot].y() << '\n';
}

// The planning view's pictures; its side-view rows are GZSSEISYM.DB's.
void ListeAnsicht(QTextStream& Aus, const TZahnkranz& Kranz)
{
    Aus << "== Planungsansicht (Seitenbilder: GZSSEISYM.DB, Ansicht F, R, leer für Kiefer)\n";
    for (const TAnsichtsdatei& Datei : Ansichtsdateien(Kranz)) {
        // Counts the pixels in the overlay's open colour. The comparison masks out the alpha byte,
        // so only red, green and blue decide.
        int Offen = 0;
        for (int Y = 0; Y < Datei.Bild.height(); ++Y)
            for (int X = 0; X < Datei.Bild.width(); ++X)
                Offen += (Datei.Bild.pixel(X, Y) & 0xFFFFFF) == (GesichtOffen & 0xFFFFFF);
        Aus << Datei.Name << ' ' << Datei.Bild.width() << 'x' << Datei.Bild.height();
        if (Offen > 0)
            Aus << ", offen " << Offen << " Pixel";
        Aus << '\n';
    }
}

}  // namespace

QString Auflistung(TDatabase& Katalog, const TZahnkranz& Kranz)
{
    QString Text;
    QTextStream Aus(&Text);
    Aus << "# Werksdaten: erzeugt von tools/factorydata, nicht von Hand ändern.\n";
    ListeZahnkranz(Aus, Kranz);
    ListeAnsicht(Aus, Kranz);
    QStringList Tabellen = Katalog.GetTableNames(QStringLiteral("*.DB"));
    // Sorting keeps the text independent of the order in which the engine names the tables.
    Tabellen.sort();
    for (const QString& Name : Tabellen)
        ListeTabelle(Aus, Katalog, Name);
    Aus.flush();
    return Text;
}
