#pragma once
// The salvage of a damaged table file: every row that can still be read goes
// into a new file of the table's definition, which replaces the damaged one
// in one step. The damaged file is kept in the data folder's
// "_Rekonstruktion/<date-time>/" and rows that break a unique index go into
// "KEYVIOL.DB" beside it.
#include "platform/engine/TFieldDefs.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TDatabase;

// Phases of the salvage: 0 the file's header and catalogue, 1 the index and
// free pages, 2 the data pages, 8 writing the new table.
enum TSalvagePhase { spHeader = 0, spIndexes = 1, spData = 2, spRebuild = 8 };
using TSalvageProgress = std::function<void(int Phase, int Percent)>;

struct TSalvageResult {
    int64_t RowsKept = 0;       // in the new table
    // Rows the damaged file still accounts for that did not come back: cells
    // that no longer read, and the rows its row tree places on pages that
    // are cut off or changed. Not known when the tree itself is lost; then
    // RowsLost counts only what was seen.
    int64_t RowsLost = 0;
    bool RowsLostKnown = true;
    // RowsLost holds row ids of gaps (deleted ones included) or a leaf's
    // average: an estimate, not a count.
    bool RowsLostEstimated = false;
    // The pages whose checksum did not match, ascending; the rows read from
    // them are among RowsLost, never kept.
    std::vector<uint32_t> DamagedPages;
    int64_t KeyViolations = 0;  // rows that broke a unique index, kept in KEYVIOL.DB
    QString BackupFolder;       // "_Rekonstruktion/<date-time>" of the data folder
    QString BackupFile;         // the damaged file as it was
    QString KeyViolationFile;   // empty when no row broke a unique index
};

// The definition is the file's own as far as it can still be read; Fields
// and Indexes, when given, stand in for one that cannot. Raises when the
// table is open or no definition is left, and leaves a file alone that
// belongs to another table: its recorded name is another's, or (with that
// name lost) fewer than half of its own fields are among the given ones.
TSalvageResult SalvageTable(TDatabase& Database, const QString& TableName, const TSalvageProgress& Progress = nullptr,
                            const TFieldDefs* Fields = nullptr, const TIndexDefs* Indexes = nullptr);
