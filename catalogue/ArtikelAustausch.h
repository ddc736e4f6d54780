#pragma once
// Services and materials exchanged as dBase interchange files ("Dentnorm.dbf",
// "Privat.dbf", "Material.dbf", "ZaDENTNORM.DBF") with a content file of the
// same name and the extension ".inh" that names the file's price groups.
//
// The files are read and written directly through TDBF. An import reads the
// chosen file in place, read-only, and reads it whole before the catalogue is
// touched, so a damaged file changes nothing; its writes are one
// transaction, so an engine error part way changes nothing either. An export
// writes the columns in the interchange order, ends the file with the dBase
// end byte, builds it beside the target and renames it over the target when
// it is complete, so a failed export leaves the older file whole.
#include <QString>
#include <QStringList>

#include <functional>

class TDBF;
class TFieldDefs;
class TTable;

// Which catalogue a transfer works on: the laboratory's ARTIKEL.DB or the
// practice's ZAARTIKEL.DB. The practice side carries fewer fields.
enum class TKatalogArt { Labor, Praxis };

// The price-group entry that stands for all ten prices.
inline constexpr int AlleZehnPreise = 10;

// The columns of an exported file, in their order and widths.
void AustauschSpalten(TFieldDefs& Defs);

// The eleven entries of the article-type choice, and whether a row passes
// the entry (entries outside 0 to 10 pass every row).
QStringList AustauschTypNamen();

// The fresh source price-group list: "1. Preis" to "10. Preis", "Alle 10 Preise".
QStringList PreisgruppenNamen();

// The content file beside a dBase file: the same name with ".inh", found as
// ".inh" or ".INH" in any case. Empty when there is none.
QString InhaltsDatei(const QString& DbfPfad);
// The path the content file is written to beside a target ("x.dbf" -> "x.inh").
QString InhaltsPfad(const QString& DbfPfad);
// The lines of a content file (code page 1252, CR LF or LF). Raises
// EFOpenError when the file cannot be read.
QStringList InhaltLesen(const QString& Pfad);
// The lines, each ended by CR LF, in code page 1252, written whole.
QByteArray InhaltBytes(const QStringList& Zeilen);

// Raises EDBFError when the open file holds fewer complete records than its
// header counts (a copy broken off): such a file is not imported at all.
void AustauschDateiPruefen(const QString& Pfad);

struct TAustauschOptionen {
    bool Neuanlage = true, Preis = true, Bezeichnung = true, Langtext = true;
    bool Abteilung = false, Zeitwert = false, Erloeskonto = false, MaxMenge = false, Verweise = false,
         Einproben = false;
};

struct TAustauschAuftrag {
    TKatalogArt Art = TKatalogArt::Labor;
    int Liste = 0;
    QString VonNummer, BisNummer;   // both included; compared as texts
    int ArtikelTyp = 0;             // -1: every row
    int PreisVon = 0, PreisAuf = 0; // price-group entries, AlleZehnPreise for all
    TAustauschOptionen Optionen;
};

// What a walk tells its window. Every member may be empty.
struct TAustauschMelder {
    std::function<void(const QString& Text)> Status;
    // The total before the first row (Gesamt true), then the rows walked so far.
    std::function<void(int Wert, bool Gesamt)> Fortschritt;
    std::function<void(int Prozent)> Meter;
    // Lets messages through after every row, so "Abbruch" is seen.
    std::function<void()> Nachrichten;
    const bool* Abbruch = nullptr;
};

// A row of an interchange file as the transfers read it.
struct TAustauschZeile {
    QString Nummer, Bezeich, Zusatz, Konto, Verweis;
    double Abteilung = 0, Privat = 0, Zeit = 0, Kenner = 0, Kronen = 0, MaxMenge = 0, MatNachw = 0, BelJum = 0;
    bool HatP20 = false;
    double P[20] = {};
    bool HatP[20] = {};
};

// Every record of the open file, in file order. Raises EDBFError when the
// file lacks the column NUMMER.
std::vector<TAustauschZeile> AustauschZeilenLesen(TDBF& Datei);

// Imports the rows of the file whose numbers lie in the range into the
// catalogue (open, ordered by Liste;Nummer). Returns the rows walked. The
// file is read whole first: a file that cannot be read raises its error
// before the catalogue changes. All rows are written in one transaction: an
// error rolls every row back, the abort flag keeps the rows taken so far.
int ArtikelImportieren(TTable& Katalog, const QString& DbfPfad, const TAustauschAuftrag& Auftrag,
                       const TAustauschMelder& Melder);

// Writes the catalogue rows of the range that pass the article type to a new
// file at ZielPfad and the content lines beside it. Returns the rows walked.
// Raises EDBFError or EFCreateError (naming the file) when a file cannot be
// written, EAbort when the abort flag ended the walk; the older target then
// stays as it was.
int ArtikelExportieren(TTable& Katalog, const QString& ZielPfad, const QStringList& Inhalt,
                       const TAustauschAuftrag& Auftrag, const TAustauschMelder& Melder);
