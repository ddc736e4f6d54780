#pragma once
// Laboratory services between the service file and the practice system
// DS-WIN-PLUS: handed to its laboratory import program one service at a time
// (export), or prices and the own-laboratory marker taken over from its four
// fee-schedule files (import).
#include <QString>

#include <array>
#include <functional>
#include <optional>

class TDataSet;
class TTable;

// The fee schedules in the order the dialog shows and imports them.
enum TDsSchema { dsBEL1 = 0, dsBEL2 = 1, dsBEB90 = 2, dsBEB97 = 3 };
inline constexpr int DsSchemaAnzahl = 4;

// What the dialog needs of the open service editor. The editor implements it
// and hands itself to the dialog; without an open editor the export does
// nothing and the import writes to the catalogue of "VozevaRaved".
class TDsExportEditor {
public:
    virtual ~TDsExportEditor() = default;
    // The services table its grid shows (services only, the current list).
    virtual TDataSet& Leistungen() = 0;
    // The four price hand-over flags of the editor.
    virtual void PreisFlagsSetzen(const std::array<bool, 4>& Flags) = 0;
    // Hands the current service to the practice system's laboratory import
    // program; true only when a program was started for it.
    virtual bool ArtikelExportieren() = 0;
    // Switches the editor to another list.
    virtual void ListeWechseln(int Liste) = 0;
    // The database whose ARTIKEL.DB the editor edits.
    virtual QString KatalogDatenbank() const { return QStringLiteral("VozevaRaved"); }
    // Re-reads the services table after an import.
    virtual void LeistungenAktualisieren() = 0;
};

// The ticked boxes of the dialog: group box and four price boxes per schedule.
struct TDsAuswahl {
    std::array<bool, DsSchemaAnzahl> Gruppe{};
    std::array<std::array<bool, 4>, DsSchemaAnzahl> Preise{};
    int Liste = 0;
};

// "Starten (F4)" is possible when a ticked group has a ticked price of its own row.
bool DsStartMoeglich(const TDsAuswahl& A);

// The schedule of a service number of the service file, or nullopt.
std::optional<TDsSchema> DsSchemaVonNummer(const QString& Nummer);

// The service number a practice-system fee number stands for, or nullopt when
// the row is skipped: the first five characters, which must begin with "0";
// BEL 1 drops one character; then the schedule's letter replaces the first.
std::optional<QString> DsLeistungsNummer(const QString& IgebNr, TDsSchema Schema);

// The schedule's file name below the practice system's folder ("DATEN\BEL1.DBF").
QString DsSchemaDatei(TDsSchema Schema);
// The file of the schedule below DsWinPfad, each part found without regard to
// case; the path as it would be spelt when it does not exist.
QString DsWinDateiPfad(const QString& DsWinPfad, TDsSchema Schema);

struct TDsMelder {
    std::function<void(const QString& Text)> Status;
    std::function<void(int Maximum)> Maximum;
    std::function<void(int Wert)> Position;
    std::function<void()> Nachrichten;
};

// Hands every chosen service of the editor's table over; returns how many
// were started. The table's position is kept.
int DsLeistungenExportieren(TDsExportEditor& Editor, const TDsAuswahl& Auswahl, const TDsMelder& Melder);

// Takes the ticked prices and the own-laboratory marker of one schedule file
// into the existing services of the list in Artikel (open, ordered by
// Liste;Nummer). A row that cannot be written is named in the status line and
// in Fehler, and left as it was. Returns the rows written. Raises EDBFError
// when the file cannot be read.
int DsWinDateiImportieren(TTable& Artikel, const QString& Pfad, TDsSchema Schema, const std::array<bool, 4>& Preise,
                          int Liste, const TDsMelder& Melder, QStringList* Fehler = nullptr);
