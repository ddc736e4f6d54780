#pragma once
// Gives a table the index set of the schema. The table is copied by field
// name into "NewIdx" + name, created from the schema with all its indexes,
// and the copy takes the old file's place in one step, so at every moment one
// complete table with a complete index set stands under the name; a failure
// or a row the new indexes refuse leaves the old table as it was.
#include "platform/engine/TFieldDefs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDatabase;

struct TIndexRebuildResult {
    bool Rebuilt = false;
    bool NoDefinition = false;  // the schema does not know the table
    int RowsCopied = 0;
    int RowsRejected = 0;       // rows the schema's unique indexes refuse
    QStringList UnknownFields;  // columns of the table the schema lacks: nothing was done
    QString Message;            // the message box text of a failure
};

class TIndexRebuild {
public:
    explicit TIndexRebuild(TDatabase& Database);

    std::function<void(const QString&)> ShowStatus;          // the status line
    std::function<void(int Position, int Maximum)> Progress; // pBar1
    // Daruze.ini [Vorgaben] IdxRepRecBase, read at every call unless set here.
    std::optional<bool> RecordBased;
    // Called after the rows are copied, before the copy is put in place (tests).
    std::function<void()> BeforeSwap;

    static QString NewTableName(const QString& TableName) { return QStringLiteral("NewIdx") + TableName; }

    // Never raises.
    TIndexRebuildResult RebuildTableIndexes(const QString& TableName);
    TIndexRebuildResult RebuildByRecords(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes);

private:
    TDatabase& Db;
};
