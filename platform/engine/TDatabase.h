#pragma once
// A database: an alias bound to a folder of table files, with the table-level
// operations (the only way code above the engine touches table files) and
// transactions over its tables.
#include "platform/engine/TEngineProgress.h"
#include "platform/engine/TFieldDefs.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TSession;
class TDataSet;

// A table's definition as its file holds it.
struct TTableDefinition {
    TFieldDefs Fields;
    TIndexDefs Indexes;  // those the file has built
    int TableLevel = 7;
    int64_t RecordCount = 0;
};

namespace Storage {
class FolderStore;
struct NewTable;
}

class TDatabase {
public:
    explicit TDatabase(TSession* Session = nullptr);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    TSession& Session() const { return *Owner; }
    const QString& DatabaseName() const { return Name; }
    void SetDatabaseName(const QString& Value);
    // "Path=" names the folder; it may change only while disconnected.
    const QStringList& Params() const { return ParamList; }
    void SetParams(const QStringList& Value);
    QString Directory() const;
    void SetDirectory(const QString& Folder);
    QString DriverName = QStringLiteral("STANDARD");
    bool LoginPrompt = false;

    bool Connected() const { return Folder != nullptr; }
    void SetConnected(bool Value);
    void Open();
    void Close();  // closes every data set of the database first

    bool TableExists(const QString& TableName);
    QStringList GetTableNames(const QString& Pattern = QStringLiteral("*"), bool Extensions = true);
    // True when the file of the folder is a table file of the engine.
    bool IsTableFile(const QString& FileName);
    // Replaces an existing table of that name.
    void CreateTable(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes);
    // Creates several tables as one set, flushed to the disk once at its end
    // (Storage::FolderStore::CreateTables).
    void CreateTables(const std::vector<Storage::NewTable>& Tables);
    void DeleteTable(const QString& TableName);
    void EmptyTable(const QString& TableName);
    void RenameTable(const QString& TableName, const QString& NewName);
    void AddIndex(const QString& TableName, const TIndexDef& Index);
    void DeleteIndex(const QString& TableName, const QString& IndexName);
    // Gives the table a password that opening it will ask of the session
    // (empty: none). Only a salted hash is kept in the table file.
    void SetTablePassword(const QString& TableName, const QString& Password);
    // The file level the table reports (7 for tables written by this
    // engine; an older one for a table taken over from an old installation).
    void SetTableLevel(const QString& TableName, int Level);
    // Inside a transaction: every row of Source appended to Target in one
    // step where the fields they share agree in type; -1 when they do not
    // (nothing copied, use BatchMove).
    int64_t CopyRows(const QString& SourceTable, const QString& TargetTable);
    // The integrity checker's report on a table file: "ok" when sound.
    QString CheckTable(const QString& TableName);

    // Transport of whole table files, consistent while other stations keep
    // working; the target is written under a temporary name and renamed into
    // place. Rows, keys, the autoincrement counter and the password go along.
    void CopyTable(const QString& TableName, const QString& TargetFolder, const QString& NewName = QString(),
                   const TEngineProgress& Progress = nullptr);
    void CopyDatabase(const QString& TargetFolder, const TEngineProgress& Progress = nullptr);
    void ExportTable(const QString& TableName, const QString& FileName);
    // The file is checked first; a damaged or foreign one raises and leaves
    // the local table as it was.
    void ImportTable(const QString& FileName, const QString& TableName);

    // Repair primitives.
    TTableDefinition TableDefinition(const QString& TableName);
    // Puts the table NewTableName ("NewIdx" + name) in place of TableName in
    // one step; a crash leaves one of them complete under the name.
    void SwapTable(const QString& NewTableName, const QString& TableName);
    void DropIndexes(const QString& TableName);
    void RebuildIndexes(const QString& TableName, const TEngineProgress& Progress = nullptr);
    void CompactTable(const QString& TableName);

    // Every post and delete in between commits or vanishes together.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Takes the table file's write lock inside the open transaction before
    // anything is read from it, so a "highest + 1" read stays valid until
    // the commit. Raises when no transaction is open.
    void LockTableForWrite(const QString& TableName);

    // Engine-internal.
    Storage::FolderStore& Store();
    void Attach(TDataSet* DataSet);
    void Detach(TDataSet* DataSet);

private:
    void CheckDisconnected() const;

    TSession* Owner;
    QString Name;
    QStringList ParamList;
    std::unique_ptr<Storage::FolderStore> Folder;
    std::vector<TDataSet*> DataSets;
};
