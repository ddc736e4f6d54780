/*
 * Looks up a table's fields and indexes in the schema and has the engine create it. A missing
 * definition is a non-fatal failure, so the names after it are still tried.
 */
#include "tests/programsupport/SchemaTables.h"

#include "core/CreateDB.h"

#include <gtest/gtest.h>

void CreateSchemaTable(TDatabase& Db, const QString& TableName)
{
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    if (!FillTableStructure(TableName, DatabaseName, Fields, Indexes)) {
        ADD_FAILURE() << "no definition for " << TableName.toStdString();
        return;
    }
    Db.CreateTable(TableName, Fields, Indexes);
}

void CreateSchemaTables(TDatabase& Db, const QStringList& TableNames)
{
    for (const QString& Name : TableNames)
        CreateSchemaTable(Db, Name);
}
