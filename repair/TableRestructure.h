#pragma once
// Checking and rebuilding one whole table file, the step every table run of
// the repair window takes. Engine tables are checked by the engine's
// integrity check and rebuilt by its compaction, which writes the file anew
// in one step; dBase files are packed. A table that fails its check is not
// rebuilt: the compaction of a damaged file could carry the damage into the
// new one or drop rows, so it is left exactly as it was for the extended repair.
#include "platform/engine/TEngineProgress.h"
#include "platform/engine/TTable.h"

#include <QString>

class TDatabase;

enum class TTableKind { Engine, DBase, Invalid };

// An explicit table type decides; with the default type the lower-cased name
// does: ".db" ending in "b" is an engine table, ".dbf" a dBase file.
TTableKind TableKindOf(TTableType Type, const QString& TableName);

struct TRestructureResult {
    // The table was found damaged or could not be worked on; the caller tells
    // the user. A dBase pack that fails only reports its text.
    bool Failed = false;
    QString Status;  // the status line
};

// Checks (CheckOnly) or rebuilds the table of that name in the database's
// folder. The table must not be open in this process.
TRestructureResult RestructureTable(TDatabase& Database, const QString& TableName, TTableType Type, bool CheckOnly,
                                    const TEngineProgress& Progress = nullptr);

// "BELEG.DB" gives "BELEG", so a table can be looked up in the catalogue table
// list; other names are only upper-cased.
QString TableBaseName(const QString& TableName);
