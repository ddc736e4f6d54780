#pragma once
// Tables of an old installation, kept in Paradox files, taken over into the
// engine: the file's fields, primary key, rows (memos and blobs from its
// ".MB" file included), text in the table's code page, and its table level.
// These are the only files that read Paradox files.
#include "platform/engine/TFieldDefs.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

class TDatabase;

struct TParadoxLayout {
    TFieldDefs Fields;
    TIndexDefs Indexes;  // the primary key, when the table has one
    int Level = 7;       // 3, 4, 5 or 7
    int CodePage = 1252;
    bool Encrypted = false;
    int RecordCount = 0;
    // The header's autoincrement counter, the last value it handed out.
    int64_t AutoIncCounter = 0;
};

namespace Paradox {

// Whether the file holds a Paradox table (whatever its name), rather than
// an engine table or some other file.
bool IsParadoxTable(const QString& FileName);

// The files that belong to the table file beside it: primary and secondary
// indexes, blobs, validity checks and view settings (".PX", ".X??", ".Y??",
// ".MB", ".VAL", ".TV"), in any case.
QStringList CompanionFiles(const QString& FileName);

// Reads the layout and hands over every row as values in the engine's field
// forms (null stays null). Raises EDatabaseError (DamagedFile) when the file
// or its ".MB" file cannot be read whole.
TParadoxLayout ReadTable(const QString& FileName, const std::function<void(const std::vector<QVariant>&)>& Row);

}  // namespace Paradox

// Creates the engine table TableName of the database from the Paradox table
// in FileName, with its layout, its rows and its table level. The table is
// built under a scratch name and put in place only when every row was read,
// so a damaged file leaves the database as it was. Raises on failure.
TParadoxLayout ImportParadoxTable(TDatabase& Database, const QString& FileName, const QString& TableName);

// The files of the database's folder named like tables whose content is a
// Paradox table, in name order.
QStringList FindParadoxTables(TDatabase& Database);

// Takes over the Paradox table in the database's folder whose file is named
// FileName: reads it whole into an engine table, moves the file and its
// companions into KeepFolder, and puts the engine table under the file's
// name. When anything fails the Paradox files stay (or are put back) where
// they were and no engine table is left; raises.
TParadoxLayout TakeOverParadoxTable(TDatabase& Database, const QString& FileName, const QString& KeepFolder);
