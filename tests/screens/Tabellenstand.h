#pragma once
// What every table of a folder and its subfolders holds, read through the
// engine as a second, read-only reader: each row's values in field order,
// a blob by the hash of its bytes. A table whose files are untouched since
// it was last read is not read again, so a snapshot around every step of a
// pass costs only the tables that step wrote.
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

struct TTabellenstand {
    // Table by its path below the folder, its rows in the order read.
    std::map<QString, QStringList> Zeilen;

    static TTabellenstand Lesen(const QString& Ordner);
};

// One table's difference: the rows gone and the rows come (a changed row is
// one of each). A table created or removed counts with all its rows.
struct TTabellenAenderung {
    QString Tabelle;
    QStringList Weg, Neu;
};

std::vector<TTabellenAenderung> Unterschiede(const TTabellenstand& Vorher, const TTabellenstand& Nachher);

// "GZSLABOR.DB: 1 Zeile weg, 1 neu", one table after another.
QString Beschreiben(const std::vector<TTabellenAenderung>& Aenderungen);
