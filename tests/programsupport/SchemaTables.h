#pragma once
// Tables of the data folder built by the engine from the schema's definitions.
#include "platform/engine/TDatabase.h"

#include <QString>
#include <QStringList>

// Creates the table under exactly this file name; fails the test when the
// schema has no definition for it.
void CreateSchemaTable(TDatabase& Db, const QString& TableName);
void CreateSchemaTables(TDatabase& Db, const QStringList& TableNames);
