/*
 * Derives a laboratory's folder from its number, copies catalogue tables into that folder or
 * empties it, and describes the laboratory pictures. LaborOrdner is the gate: copying and deleting
 * both go through it before they touch a file, and nullopt from it makes them return false.
 * LaborBildArt holds the picture data from which LeeresLaborBild builds its bitmap.
 */
#include "patients/LaborDatei.h"

#include "platform/engine/TDatabase.h"
#include "platform/imaging/TBitmap.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

bool LaborNummerGueltig(const QString& Nummer)
{
    static const QRegularExpression Muster(QStringLiteral("^[A-Z0-9_-]{1,10}$"));
    return Muster.match(Nummer).hasMatch();
}

std::optional<QString> LaborOrdner(const QString& DatenPfad, const QString& Nummer)
{
    if (!LaborNummerGueltig(Nummer))
        return std::nullopt;
    const QString Daten = QFileInfo(DatenPfad).canonicalFilePath();
    if (Daten.isEmpty())
        return std::nullopt;
    const QString Ordner = QDir(Daten).filePath(QStringLiteral("Labor") + Nummer);
    // A folder that exists already may be a link elsewhere: judge where it leads.
    const QFileInfo Info(Ordner);
    // canonicalFilePath is empty for a path that does not exist, so a folder yet to be created is
    // only cleaned. With data folder /d and number A1, a plain /d/LaborA1 passes; a link there to
    // /x/LaborA1 has the parent /x and is refused.
    const QString Ziel = Info.exists() ? Info.canonicalFilePath() : QDir::cleanPath(Ordner);
    if (QFileInfo(Ziel).path() != Daten || !QFileInfo(Ziel).fileName().startsWith(QStringLiteral("Labor")))
        return std::nullopt;
    return Ziel;
}

bool LaborOrdnerLoeschen(const QString& DatenPfad, const QString& Nummer)
{
    const std::optional<QString> Ordner = LaborOrdner(DatenPfad, Nummer);
    if (!Ordner)
        return false;
    QDir Dir(*Ordner);
    if (!Dir.exists())
        return true;
    for (const QString& Name : Dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        Dir.remove(Name);
    // rmdir removes only an empty folder, so a subfolder or a file that would not go keeps it; the
    // result is true all the same.
    QDir(DatenPfad).rmdir(QFileInfo(*Ordner).fileName());
    return true;
}

bool LaborKatalogKopieren(TDatabase& Daten, const QString& Nummer, const QStringList& Tabellen,
                          const std::function<void(int Schritt, const QString& Datei)>& Fortschritt)
{
    const std::optional<QString> Ordner = LaborOrdner(Daten.Directory(), Nummer);
    if (!Ordner || !QDir().mkpath(*Ordner))
        return false;
    int Schritt = 0;
    for (const QString& Tabelle : Tabellen) {
        const QString Datei = Tabelle + QStringLiteral(".DB");
        // Counted before the existence test: if the second of three tables is missing, Fortschritt
        // gets 1 and 3.
        ++Schritt;
        try {
            if (!Daten.TableExists(Datei))
                continue;
            if (Fortschritt)
                Fortschritt(Schritt, Datei);
            Daten.CopyTable(Datei, *Ordner);
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

const TLaborBildArt& LaborBildArt(TLaborBild Bild)
{
    // Indexed by the enum value, so the rows must stand in the order of TLaborBild.
    static const TLaborBildArt Arten[] = {
        {"Logo", "LABLOGO.BMP", 911, 323, 8, "Das Logo", "Logo"},
        {"KopfGrafik", "LABKOPF.BMP", 2050, 350, 8, "Die Kopfgrafik", "Kopfgrafik"},
        {"FussGrafik", "LABFUSS.BMP", 2050, 200, 16, "Die Fussgrafik", "Fussgrafik"},
    };
    return Arten[int(Bild)];
}

QByteArray LeeresLaborBild(TLaborBild Bild)
{
    const TLaborBildArt& Art = LaborBildArt(Bild);
    QImage Weiss(Art.Breite, Art.Hoehe, QImage::Format_RGB32);
    Weiss.fill(Qt::white);
    return TBitmap(Weiss, PixelFormatOfBits(Art.Bits)).SaveToBytes();
}
