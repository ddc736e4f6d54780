#pragma once
// The SQLite store: one file per table holding the SQL table "data" with the
// definition's fields in order and the table "meta" with the definition as
// given, the table level, the autoincrement counter, the file name the table
// was written under and the highest row id ever used. Row ids are never
// reused, so a cursor's row id names one row for good. Every page keeps a
// checksum at its end (ChecksumVfs.h). A file of an older layout, without
// the last two facts or without the checksums, is converted at its first
// write.
#include "platform/engine/Storage.h"
#include "platform/engine/sqlite/Connection.h"

#include <map>
#include <unordered_map>

namespace EngineLocks {
class TableLock;
}

namespace EngineSql {

// What a session learnt about a table file when it last opened it: valid
// while the file is the same one (device, inode, size, change time) and no
// commit changed it since (the change counter).
struct KnownFile {
    uint64_t Device = 0, Inode = 0;
    int64_t Size = -1, ChangedNs = 0;
    uint32_t Counter = 0;
    Storage::TableMeta Meta;
    bool CurrentLayout = false;
};

// A table file as this process has it open: shared by every cursor and every
// database that reaches it.
struct SqlFile {
    QString Path;
    QString TableName;
    std::unique_ptr<Connection> Conn;
    Storage::TableMeta Meta;
    std::vector<std::string> Columns;   // quoted names
    std::vector<std::string> KeyExprs;  // quoted names with the text collation
    std::vector<int> AutoIncColumns;
    std::vector<bool> BlobColumns;
    std::vector<int> KeyColumns;        // fields of the primary index
    std::shared_ptr<EngineLocks::TableLock> Lock;
    bool CurrentLayout = false;
    int64_t NextRowId = 0;              // inside the transaction that wrote the file; 0: unknown
    uint64_t LocalWrites = 0;
    int64_t RowsRead = 0;
    // Open transactions of this process that took the file in: its own
    // connection holds no read lock for a read scope meanwhile, which would
    // keep their commit waiting.
    int InTransactions = 0;

    // Rows of the file's recent reads, all read at one version of the file:
    // a costing run asks the same catalogue lines again for every record
    // that names them, and again on the next run, while the file stays as it
    // was. An answer is given only while the file's version (this process's
    // writes and the change counter every commit of any process moves) is
    // still the one the rows were read at; any change voids every answer.
    struct ReadMemo {
        uint64_t Version = 0;
        size_t Bytes = 0;
        std::unordered_map<std::string, Storage::RowBlock> Rows;
        void Clear()
        {
            Rows.clear();
            Bytes = 0;
            Version = 0;
        }
    } Memo;

    // Known: what the session knows about the file, used while still
    // valid and brought up to date otherwise.
    SqlFile(const QString& Path, const QString& TableName, KnownFile* Known = nullptr);
    bool IsText(int Column) const;
    bool IsBlob(int Column) const { return BlobColumns[static_cast<size_t>(Column)]; }
    std::string KeyExpr(int Column, bool CaseSensitive) const;
};

class SqlSession;

class SqlFolder : public Storage::FolderStore {
public:
    SqlFolder(SqlSession& Session, const QString& Folder);
    ~SqlFolder() override;
    QString Folder() const override { return Dir; }
    QString FindFile(const QString& TableName) const override;
    QStringList TableFiles() const override;
    bool IsTableFile(const QString& FileName) const override;
    std::shared_ptr<Storage::TableStore> OpenTable(const QString& TableName) override;
    void CreateTable(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes) override;
    void CreateTables(const std::vector<Storage::NewTable>& Tables) override;
    void DeleteTable(const QString& TableName) override;
    void EmptyTable(const QString& TableName, int OwnOpens) override;
    void RenameTable(const QString& TableName, const QString& NewName) override;
    void AddIndex(const QString& TableName, const TIndexDef& Index, int OwnOpens) override;
    void DeleteIndex(const QString& TableName, const QString& IndexName, int OwnOpens) override;
    QString CheckTable(const QString& TableName) override;
    void SetPassword(const QString& TableName, const QString& Password) override;
    void SetLevel(const QString& TableName, int Level) override;
    // Raises the autoincrement counter (the last value handed out) to at
    // least Value; a higher counter stays.
    void RaiseAutoIncCounter(const QString& TableName, int64_t Value);
    int64_t CopyRows(const QString& Source, const QString& Target) override;
    std::unique_ptr<Storage::QueryResult> Query(const QString& Sql, const std::vector<std::pair<QString, QVariant>>& Params,
                                                const QStringList& Passwords, TFieldDefs& Fields) override;
    void CopyTable(const QString& TableName, Storage::FolderStore& Target, const QString& NewName,
                   const TEngineProgress& Progress) override;
    void CopyTables(const QStringList& TableNames, Storage::FolderStore& Target, const TEngineProgress& Progress) override;
    void ExportTable(const QString& TableName, const QString& FileName) override;
    void ImportTable(const QString& FileName, const QString& TableName) override;
    Storage::TableMeta Definition(const QString& TableName, int64_t& RecordCount) override;
    void SwapTable(const QString& NewTable, const QString& TableName) override;
    void DropIndexes(const QString& TableName) override;
    void RebuildIndexes(const QString& TableName, const TEngineProgress& Progress) override;
    void CompactTable(const QString& TableName) override;
    TSalvageResult SalvageTable(const QString& TableName, const TFieldDefs* Fields, const TIndexDefs* Indexes,
                                const TSalvageProgress& Progress) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return TxActive; }
    void LockForWrite(const QString& TableName) override;

    // The table's file (existing or new) and the name a replacement of it is
    // staged under beside it.
    QString ReplacementTarget(const QString& TableName, QString& Staged) const;
    // Checks FileName like ImportTable and copies it to Staged, named as the
    // table's file Target.
    void StageReplacement(const QString& FileName, const QString& TableName, const QString& Target,
                          const QString& Staged);
    // Raises when the table's file is open in this process.
    void CheckNotOpen(const QString& TableName) const;

    // Where a file is read or written now: inside a transaction, a file that
    // the transaction wrote is read through the transaction's connection.
    struct Route {
        Connection* Conn;
        std::string Schema;
    };
    Route ReadRoute(SqlFile& File);
    Route WriteRoute(SqlFile& File);

private:
    QString NewFilePath(const QString& TableName) const;
    // The file a table name writes to: the existing one, else a new one.
    QString TargetPath(const QString& TableName) const;
    // Replaces the file at Target with a copy of From's database, held
    // exclusively and built under a temporary name. SourceLock: see Backup.
    void ReplaceFrom(sqlite3* From, const QString& Target, const QString& TableName, const TEngineProgress& Progress,
                     const char* FromSchema = "main", const EngineLocks::TableLock* SourceLock = nullptr);
    QString ExistingFile(const QString& TableName) const;
    std::shared_ptr<SqlFile> FileOf(const QString& TableName);
    void EndTransaction(bool Commit);
    void ClearTransaction();
    // Raises when SQLite ended the transaction after an error, so no write
    // runs outside the transaction its caller believes open.
    void CheckTransactionOpen() const;
    // Brings a file of an older layout to the current one, in transactions
    // of its own: the facts first, then the checksums, which rewrite the
    // whole file.
    void Upgrade(SqlFile& File);
    // Copies one table; the change counter of the source before the copy.
    uint32_t CopyOne(const QString& TableName, SqlFolder& To, const QString& NewName, const TEngineProgress& Progress);
    // Copies the tables that changed since their copy (Counters) or are
    // named in Changed again, under read locks held on all tables at once.
    void CopyHeld(const QStringList& TableNames, const std::vector<uint32_t>& Counters, const QStringList& Changed,
                  SqlFolder& To);

    SqlSession& Session;
    QString Dir;
    // Table files found by name: the name as spelled in the folder, and the
    // file it was found as.
    mutable std::map<QString, QString> Resolved;
    bool TxActive = false;
    std::unique_ptr<Connection> Tx;
    std::vector<std::pair<std::shared_ptr<SqlFile>, std::string>> TxFiles;
};

// Table files whose last cursor closed a moment ago, kept with their
// connection: the program often opens a table again right after closing it
// (definitions read before the open, a second cursor on the same file, a
// table closed and reopened to re-read it), and a new connection costs the
// file's open, its schema and its statements once more. A kept file holds no
// cursor and no lock another station could meet (a private file keeps its
// own, which another connection of the process takes from it); it is taken
// again only while the file is the same one, unchanged since.
class KeptFiles;

class SqlSession : public Storage::SessionStore {
public:
    SqlSession();
    ~SqlSession() override;
    std::unique_ptr<Storage::FolderStore> OpenFolder(const QString& Folder) override;
    std::shared_ptr<SqlFile> File(const QString& Path, const QString& TableName);
    // Whether a cursor of this process has the file open. Callers ask before
    // they change, replace or remove the file outside its connection, so a
    // connection kept after the file's last close is let go of here.
    bool IsOpen(const QString& Path) const;
    // Lets go of the connections kept on files in Folder, or on every file
    // when Folder is empty.
    void LetGoOfKept(const QString& Folder = QString()) const;
    void BeginReadScope() override;
    void EndReadScope() override;

private:
    // The canonical path of a table file, the key of its connection. A
    // table opens many times a minute, and resolving every component of its
    // path each time cost the opening four system calls: the folder is
    // resolved once, the file itself is looked at every time.
    QString CanonicalPath(const QString& Path) const;

    mutable std::map<QString, QString> CanonicalFolders;
    std::map<QString, std::weak_ptr<SqlFile>> Files;  // by canonical path
    std::map<QString, KnownFile> Known;               // by canonical path
    std::shared_ptr<KeptFiles> Kept;
};

}  // namespace EngineSql
