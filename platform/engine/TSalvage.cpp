/*
 * Hands the salvage to the store of the given database, with the progress callback moved to the
 * last argument.
 */
#include "platform/engine/TSalvage.h"

#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"

TSalvageResult SalvageTable(TDatabase& Database, const QString& TableName, const TSalvageProgress& Progress,
                            const TFieldDefs* Fields, const TIndexDefs* Indexes)
{
    return Database.Store().SalvageTable(TableName, Fields, Indexes, Progress);
}
