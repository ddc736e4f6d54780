#pragma once
// The readable form of a table's content: one file per table, "TABLE.DB.txt".
// Lines starting with "#" are comments; the first other line names the
// columns, every further line is a row; columns are separated by "|" and
// trimmed; an empty value stays empty (null). Numbers use "."; "\n" in a
// text is a line break (CR LF, as memo fields keep it).
//
// Two pseudo-columns stand for the 32 tooth flags: "@Zahn" fills Zahn11 ...
// Zahn48, "@KpZahn" KpZahn11 ... KpZahn48. Their value is "alle", "keine",
// "OK", "UK", "front", "seite" or a list of teeth, each optionally prefixed
// by "-" to take it out of what came before ("alle -18 -28 -38 -48").
// A table whose definition has tooth flags and whose file leaves them out
// gets them all set.
#include <QString>
#include <QStringList>

#include <vector>

class TDatabase;

struct TTabellenText {
    QString Tabelle;  // "GZSJUMSYM.DB"
    QStringList Spalten;
    std::vector<QStringList> Zeilen;
};

// Raises EInOutError on a file that cannot be read or a row with the wrong
// number of values, naming file and line.
TTabellenText LeseTabellenText(const QString& Datei);
// Every "*.txt" of a folder, in name order.
std::vector<TTabellenText> LeseTabellenOrdner(const QString& Ordner);

// Creates the table from its schema definition (replacing one that exists)
// and appends the rows. Autoincrement columns are left to the engine.
void SchreibeTabelle(TDatabase& Datenbank, const TTabellenText& Text);

// The tooth numbers an "@Zahn" value selects, in the order 11 ... 48.
std::vector<int> ZahnAuswahl(const QString& Wert);
