#pragma once
// One SQLite connection with the engine's settings and collations, and a cache
// of prepared statements. Every result code is checked where it returns.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace EngineLocks {
class TableLock;
}

namespace EngineSql {

class Statement {
public:
    Statement(sqlite3* Db, sqlite3_stmt* Stmt, QString TableName) : Db(Db), Stmt(Stmt), TableName(std::move(TableName)) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int Index, const QVariant& Value);  // 1-based
    void BindInt(int Index, int64_t Value) { sqlite3_bind_int64(Stmt, Index, Value); }
    bool Step();   // true while a row is there
    void Reset();  // ends the statement's read, so no lock outlives the call
    int64_t Int(int Column) const { return sqlite3_column_int64(Stmt, Column); }
    QVariant Value(int Column) const;
    sqlite3_stmt* Handle() const { return Stmt; }

private:
    sqlite3* Db;
    sqlite3_stmt* Stmt;
    QString TableName;
    std::vector<QByteArray> Texts;  // bound text, kept until the reset
};

// Resets a statement when the scope ends, also on an exception.
class StatementScope {
public:
    explicit StatementScope(Statement& S) : S(S) {}
    ~StatementScope() { S.Reset(); }
    Statement* operator->() { return &S; }

private:
    Statement& S;
};

class Connection {
public:
    // Opens (or with Create, creates) the file; raises the damaged-file error
    // when it is no database.
    Connection(const QString& FileName, bool Create, const QString& TableName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement& Prepare(const std::string& Sql);
    // "SELECT " + Columns + Rest, found by Rest alone: a read of a table file
    // names all its columns, the same ones for every read of one schema, and
    // that list is most of the statement.
    Statement& PrepareSelect(const std::string& Columns, const std::string& Rest);
    void Exec(const std::string& Sql);
    // Runs a statement without result through the statement cache.
    void Run(const std::string& Sql);
    sqlite3* Handle() const { return Db; }
    const QString& TableName() const { return Name; }
    void SetTableName(const QString& TableName) { Name = TableName; }
    // Applies the durability settings to an attached schema.
    void Configure(const std::string& Schema);
    // The file change counter of the main file, read without a lock: it
    // changes on every commit to the file.
    uint32_t ChangeCounter();
    void DropStatements();
    // Reads bytes of the main file's header without a lock; a file shorter
    // than the header reads as zeros. False when the file cannot be read.
    bool ReadHeader(int Offset, unsigned char* Bytes, int Count);
    // Keeps a table file of the process's private folder locked from one
    // statement to the next; does nothing for any other file. Only the one
    // connection that serves the file for every cursor asks for it.
    void HoldPrivateFile();
    // The version of the private file this connection holds, free of any
    // read of the file: while the hold lasts no other connection can write
    // it, so SQLite's own count of the commits it made or saw tells every
    // change. The top bit is set, which no change counter of such a short-
    // lived file reaches, so it never equals a version read from the file
    // before or after the hold. 0 when the connection holds nothing.
    uint32_t HeldVersion() const;
    // The writes to a held private file gather in one transaction of the
    // connection's own: a commit for every posted row wrote the file twice
    // each time. Whatever needs the file as it stands on disk ends it first:
    // another connection (a transaction, a query, a copy), a copy from this
    // connection, the table's last close and the connection's end.
    void BeginGathering();
    // Commits what was gathered; nothing when nothing is. A failed commit
    // takes the gathered writes back and raises.
    void EndGathering();
    // Lets go of a private file that a connection of this process holds,
    // before another connection opens or attaches it.
    static void ReleaseHeld(const QString& FileName);
    // Whether the file lies in the process's private folder, out of every
    // other process's reach.
    bool IsPrivate() const { return Private; }
    // The lock file of the table this connection writes now: a wait for the
    // file's lock is announced there, so the writer holding it steps back
    // after its commit.
    void SetWaitLock(std::shared_ptr<EngineLocks::TableLock> Lock) { WaitLock = std::move(Lock); }

    // One picture of the shared files for a run of reads (a costing run):
    // while a read scope lasts, a shared table file read through its own
    // connection keeps the read lock of its first read until the scope ends,
    // so every read of the run sees the same commit and none takes a lock or
    // looks at the file's version again. Whatever must write the file first
    // lets it go (a write of this process, a transaction that takes the file
    // in, another connection of this process), and so does every wait of the
    // program for the user or for events, so another station's commit waits
    // for the run's reads at most, never for a person.
    static void BeginReadScope();
    static void EndReadScope();
    // Takes the lock for the scope when one is open and the file is shared,
    // written by no open transaction of the process (Attached) and not yet
    // held; a file another station holds busy is read as before, lock by lock.
    void HoldRead(bool Attached);
    // Ends this connection's hold; nothing when it holds none.
    void EndRead();
    // The change counter of the commit the hold reads at; 0 without a hold.
    uint32_t ReadCounter() const { return ReadHeld ? ReadHeldCounter : 0; }
    // Ends every read hold of the process.
    static void EndAllReads();

private:
    void ConfigureMain();
    void Release();
    int StepOnce(const char* Sql);
    static int BusyWait(void* Self, int Count);

    sqlite3* Db = nullptr;
    std::shared_ptr<EngineLocks::TableLock> WaitLock;
    int64_t WaitStartedMs = 0;
    QString Name;
    sqlite3_file* MainFile = nullptr;
    bool Private = false;
    bool Holding = false;
    bool Gathering = false;
    uint64_t HeldDevice = 0, HeldInode = 0;
    bool ReadHeld = false;
    uint32_t ReadHeldCounter = 0;
    uint64_t ReadDevice = 0, ReadInode = 0;
    bool ReadIdentityKnown = false;
    std::unordered_map<std::string, std::unique_ptr<Statement>> Cache;
    std::unordered_map<std::string, Statement*> Selects;  // into Cache
};

// How long a statement waits for another station's lock before the busy error.
constexpr int BusyTimeoutMs = 4000;

// Withdraws a wait announced while a statement waited; called when the
// statement returns.
void EndBusyWait();

// Raises the lost-folder error when Folder, where TableName lives, is gone,
// or when another folder stands under its name than the one a table was
// opened in (a share that dropped, leaving its empty mount point).
void FailIfFolderLost(const QString& Folder, const QString& TableName);

// Raises the engine's error for a failed SQLite call.
[[noreturn]] void Fail(sqlite3* Db, int Code, const QString& TableName);
void Check(sqlite3* Db, int Code, const QString& TableName);

std::string Quote(const QString& Identifier);

// Copies the whole database FromSchema of From into the new file ToFile, as
// it stood at one commit even while others write, and writes it through to
// the disk. Step gets the share done in percent. SourceLock, the lock of the
// table file copied, shows whether another station waits for the file: the
// copy lets it in between stretches of a few milliseconds. Finish, when set,
// writes into the finished copy before its one flush; the copy is of no
// other use yet, so that write goes without a journal.
void Backup(sqlite3* From, const QString& ToFile, const QString& TableName, const std::function<void(int Percent)>& Step,
            const char* FromSchema = "main", const EngineLocks::TableLock* SourceLock = nullptr,
            const std::function<void(Connection&)>& Finish = nullptr);

}  // namespace EngineSql
