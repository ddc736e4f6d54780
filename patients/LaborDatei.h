#pragma once
// The laboratory rules that touch files, without a window: which numbers a
// laboratory may carry, the folder of a laboratory's own catalogue, its
// removal, and the blank pictures handed to the picture editor.
#include <QByteArray>
#include <QString>

#include <QStringList>

#include <functional>
#include <optional>

class TDatabase;

// A laboratory number is 1 to 10 characters of A-Z, 0-9, "_" and "-". The
// number also names the laboratory's folder, so anything that could step out
// of the data folder ("..", "/", "\") is no number.
bool LaborNummerGueltig(const QString& Nummer);

// DatenPfad + "Labor" + Nummer, but only when the number is valid and the
// resolved folder is a direct child of the data folder; nothing otherwise.
std::optional<QString> LaborOrdner(const QString& DatenPfad, const QString& Nummer);

// Deletes the normal files of the laboratory's folder and removes the folder.
// A refused number touches nothing; a folder that keeps a file stays.
// False when the number was refused.
bool LaborOrdnerLoeschen(const QString& DatenPfad, const QString& Nummer);

// Copies the home laboratory's catalogue tables (Tabellen, names without
// extension) from the folder of Daten into the laboratory's folder, creating
// it; tables there already are replaced. Each table arrives whole or not at
// all, so a failure leaves no half table behind. Schritt counts the tables
// (1 = the first). False after a refused number or any failure.
bool LaborKatalogKopieren(TDatabase& Daten, const QString& Nummer, const QStringList& Tabellen,
                          const std::function<void(int Schritt, const QString& Datei)>& Fortschritt = {});

enum class TLaborBild { Logo, KopfGrafik, FussGrafik };

struct TLaborBildArt {
    const char* Feld;        // the blob field
    const char* Datei;       // the editing copy in the KoFuText folder
    int Breite, Hoehe, Bits; // the blank picture
    const char* Nomen;       // the delete question begins with it
    const char* Titel;       // the open dialog's title
};
const TLaborBildArt& LaborBildArt(TLaborBild Bild);

// A white bitmap file of the picture's blank size and colour depth.
QByteArray LeeresLaborBild(TLaborBild Bild);
