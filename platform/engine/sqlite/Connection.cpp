#include "platform/engine/sqlite/Connection.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/sqlite/Collation.h"

#include "platform/engine/locks/TableLock.h"
#include "platform/os/TPrivateFolder.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace EngineSql {

namespace {

// The lock whose wait this process announced; the engine runs on one thread.
std::shared_ptr<EngineLocks::TableLock> AnnouncedLock;

std::shared_ptr<EngineLocks::TableLock>& Announced()
{
    return AnnouncedLock;
}

int64_t NowMs()
{
    static QElapsedTimer Clock;
    if (!Clock.isValid())
        Clock.start();
    return Clock.elapsed();
}

}  // namespace

void EndBusyWait()
{
    if (AnnouncedLock) {
        auto Lock = std::move(AnnouncedLock);
        AnnouncedLock.reset();
        Lock->EndWait();
    }
}

// SQLite's own time-out sleeps longer and longer between tries, so a waiter
// kept missing the moments between another station's commits and waited for
// its whole stream of posts. This one tries often and announces the wait,
// and a writer that sees it steps back after its commit.
int Connection::BusyWait(void* Self, int Count)
{
    auto* C = static_cast<Connection*>(Self);
    if (Count == 0) {
        C->WaitStartedMs = NowMs();
        if (C->WaitLock && !Announced()) {
            C->WaitLock->BeginWait();
            Announced() = C->WaitLock;
        }
    }
    int64_t Waited = NowMs() - C->WaitStartedMs;
    if (Waited >= BusyTimeoutMs)
        return 0;
    std::this_thread::sleep_for(Waited < 100 ? std::chrono::microseconds(100) : std::chrono::microseconds(1000));
    return 1;
}

void Fail(sqlite3* Db, int Code, const QString& TableName)
{
    QString Detail = Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString::number(Code);
    switch (Code & 0xFF) {
    case SQLITE_CONSTRAINT:
        DatabaseError(QStringLiteral("Schlüsselverletzung in Tabelle %1: Der Schlüssel ist bereits vorhanden.").arg(TableName),
                      TDbErrorKind::KeyViolation);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        DatabaseError(QStringLiteral("Die Tabelle %1 ist von einer anderen Station belegt. Bitte versuchen Sie es später erneut.")
                          .arg(TableName),
                      TDbErrorKind::Busy);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        DatabaseError(QStringLiteral("Die Tabellendatei %1 ist beschädigt (%2).").arg(TableName, Detail),
                      TDbErrorKind::DamagedFile);
    case SQLITE_CANTOPEN:
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht geöffnet werden (%2).").arg(TableName, Detail),
                      TDbErrorKind::TableNotFound);
    case SQLITE_READONLY:
        DatabaseError(QStringLiteral("Die Tabelle %1 ist schreibgeschützt.").arg(TableName), TDbErrorKind::ReadOnly);
    case SQLITE_FULL:
        DatabaseError(QStringLiteral("Der Datenträger ist voll: Tabelle %1 kann nicht geschrieben werden.").arg(TableName));
    default:
        if (Detail.contains(QLatin1String("too many attached")))
            DatabaseError(QStringLiteral("Zu viele Tabellen in einem Schritt: höchstens 11 Tabellendateien (Tabelle %1).")
                              .arg(TableName),
                          TDbErrorKind::TooManyTables);
        DatabaseError(QStringLiteral("Fehler beim Zugriff auf Tabelle %1 (%2).").arg(TableName, Detail));
    }
}

void Check(sqlite3* Db, int Code, const QString& TableName)
{
    if (Code != SQLITE_OK && Code != SQLITE_DONE && Code != SQLITE_ROW)
        Fail(Db, Code, TableName);
}

std::string Quote(const QString& Identifier)
{
    QString Q = Identifier;
    Q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return ('"' + Q + '"').toStdString();
}

Statement::~Statement()
{
    sqlite3_finalize(Stmt);
}

void Statement::Bind(int Index, const QVariant& Value)
{
    int Rc = SQLITE_OK;
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        Rc = sqlite3_bind_null(Stmt, Index);
        break;
    case QMetaType::QString: {
        // Kept until the reset, so SQLite need not copy the text once more.
        Texts.push_back(static_cast<const QString*>(Value.constData())->toUtf8());
        const QByteArray& U = Texts.back();
        Rc = sqlite3_bind_text(Stmt, Index, U.constData(), static_cast<int>(U.size()), SQLITE_STATIC);
        break;
    }
    case QMetaType::QByteArray: {
        QByteArray B = Value.toByteArray();
        Rc = sqlite3_bind_blob64(Stmt, Index, B.constData(), static_cast<sqlite3_uint64>(B.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::Double:
        Rc = sqlite3_bind_double(Stmt, Index, Value.toDouble());
        break;
    default:
        Rc = sqlite3_bind_int64(Stmt, Index, Value.toLongLong());
        break;
    }
    Check(Db, Rc, TableName);
}

bool Statement::Step()
{
    int Rc = sqlite3_step(Stmt);
    EndBusyWait();
    if (Rc == SQLITE_ROW)
        return true;
    if (Rc == SQLITE_DONE)
        return false;
    sqlite3_reset(Stmt);
    Fail(Db, Rc, TableName);
}

void Statement::Reset()
{
    sqlite3_reset(Stmt);
    sqlite3_clear_bindings(Stmt);
    Texts.clear();
}

QVariant Statement::Value(int Column) const
{
    switch (sqlite3_column_type(Stmt, Column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(Stmt, Column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(Stmt, Column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Column)),
                                          sqlite3_column_bytes(Stmt, Column)));
    case SQLITE_BLOB: {
        const void* P = sqlite3_column_blob(Stmt, Column);
        return QVariant(QByteArray(static_cast<const char*>(P), sqlite3_column_bytes(Stmt, Column)));
    }
    default:
        return QVariant();
    }
}

Connection::Connection(const QString& FileName, bool Create, const QString& TableName) : Name(TableName)
{
    int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (Create ? SQLITE_OPEN_CREATE : 0);
    int Rc = sqlite3_open_v2(FileName.toUtf8().constData(), &Db, Flags, nullptr);
    if (Rc != SQLITE_OK) {
        sqlite3_close(Db);
        Db = nullptr;
        Fail(nullptr, Rc, TableName);
    }
    sqlite3_extended_result_codes(Db, 1);
    sqlite3_busy_handler(Db, &Connection::BusyWait, this);
    RegisterCollations(Db);
    try {
        ConfigureMain();
        // A table of the process's private folder (the temporary tables of
        // the costing, the prints and the lists) dies with the process, so a
        // crash can lose nothing of it worth a flush; flushing every posted
        // row of those tables cost the costing run seconds.
        if (TPrivateFolder::Holds(FileName))
            Exec("PRAGMA main.synchronous=OFF");
    } catch (...) {
        sqlite3_close(Db);
        throw;
    }
}

namespace {

// The library's own synchronisation setting for a new connection, asked once.
int DefaultSynchronous(sqlite3* Db)
{
    static int Default = -1;
    if (Default < 0) {
        sqlite3_stmt* S = nullptr;
        if (sqlite3_prepare_v2(Db, "PRAGMA main.synchronous", -1, &S, nullptr) == SQLITE_OK && sqlite3_step(S) == SQLITE_ROW)
            Default = sqlite3_column_int(S, 0);
        sqlite3_finalize(S);
    }
    return Default;
}

}  // namespace

void Connection::ConfigureMain()
{
    // Opening is the most frequent thing a cursor does, and two pragmas cost
    // it a fifth of its time; each runs only where the setting would differ.
    // The journal mode is kept in the file only when it is WAL (file format
    // versions 2 at bytes 18 and 19), a file that is new or shorter than its
    // header has none.
    unsigned char Versions[2] = {0, 0};
    bool Wal = !ReadHeader(18, Versions, 2) || Versions[0] == 2 || Versions[1] == 2;
    if (Wal)
        Exec("PRAGMA main.journal_mode=DELETE");
    if (DefaultSynchronous(Db) != 2)
        Exec("PRAGMA main.synchronous=FULL");
}

bool Connection::ReadHeader(int Offset, unsigned char* Bytes, int Count)
{
    if (!MainFile &&
        (sqlite3_file_control(Db, "main", SQLITE_FCNTL_FILE_POINTER, &MainFile) != SQLITE_OK || !MainFile))
        return false;
    if (!MainFile->pMethods)
        return false;
    int Rc = MainFile->pMethods->xRead(MainFile, Bytes, Count, Offset);
    if (Rc == (SQLITE_IOERR_SHORT_READ)) {
        // A new or empty file: no journal mode of its own.
        std::fill(Bytes, Bytes + Count, 0);
        return true;
    }
    return Rc == SQLITE_OK;
}

Connection::~Connection()
{
    DropStatements();
    sqlite3_close(Db);
}

void Connection::Configure(const std::string& Schema)
{
    // A rollback journal, not WAL: WAL cannot live on a network share and does
    // not commit atomically across attached files.
    Exec("PRAGMA " + Schema + ".journal_mode=DELETE");
    Exec("PRAGMA " + Schema + ".synchronous=FULL");
}

Statement& Connection::Prepare(const std::string& Sql)
{
    auto It = Cache.find(Sql);
    if (It != Cache.end())
        return *It->second;
    sqlite3_stmt* Stmt = nullptr;
    int Rc = sqlite3_prepare_v3(Db, Sql.c_str(), static_cast<int>(Sql.size()), SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
    EndBusyWait();  // reading the schema may have waited
    if (Rc != SQLITE_OK)
        Fail(Db, Rc, Name);
    auto& Slot = Cache[Sql];
    Slot = std::make_unique<Statement>(Db, Stmt, Name);
    return *Slot;
}

void Connection::Exec(const std::string& Sql)
{
    char* Err = nullptr;
    int Rc = sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Err);
    EndBusyWait();
    sqlite3_free(Err);
    Check(Db, Rc, Name);
}

void Connection::Run(const std::string& Sql)
{
    Statement& S = Prepare(Sql);
    StatementScope Scope(S);
    S.Step();
}

uint32_t Connection::ChangeCounter()
{
    unsigned char Bytes[4] = {0, 0, 0, 0};
    if (!ReadHeader(24, Bytes, 4))
        return 0;
    return (uint32_t(Bytes[0]) << 24) | (uint32_t(Bytes[1]) << 16) | (uint32_t(Bytes[2]) << 8) | Bytes[3];
}

void Connection::DropStatements()
{
    Cache.clear();
}

}  // namespace EngineSql

namespace EngineSql {

void Backup(sqlite3* From, const QString& ToFile, const QString& TableName, const std::function<void(int Percent)>& Step,
            const char* FromSchema)
{
    if (Step)
        Step(0);
    Connection To(ToFile, true, TableName);
    sqlite3_backup* B = sqlite3_backup_init(To.Handle(), "main", From, FromSchema);
    if (!B)
        Fail(To.Handle(), sqlite3_errcode(To.Handle()), TableName);
    // Each step holds the source's read lock for a bounded number of pages
    // only, so other stations commit between steps instead of waiting for
    // the whole copy; a commit in between makes SQLite start the copy anew.
    // A copy that keeps restarting (a station posting without pause) does
    // the rest in one step under one read lock, so it ends.
    constexpr int PagesPerStep = 256;
    constexpr int RestartsBeforeOneStep = 4;
    int Restarts = 0;
    int LastRemaining = -1;
    int LastPercent = 0;
    QDeadlineTimer Deadline(BusyTimeoutMs);
    int Rc = SQLITE_OK;
    for (;;) {
        Rc = sqlite3_backup_step(B, Restarts < RestartsBeforeOneStep ? PagesPerStep : -1);
        EndBusyWait();
        if (Rc == SQLITE_DONE)
            break;
        if (Rc == SQLITE_OK) {
            int Remaining = sqlite3_backup_remaining(B);
            int Total = sqlite3_backup_pagecount(B);
            if (LastRemaining >= 0 && Remaining > LastRemaining)
                ++Restarts;
            LastRemaining = Remaining;
            int Percent = Total > 0 ? 100 * (Total - Remaining) / Total : 0;
            if (Step && Percent > LastPercent && Percent < 100)
                Step(Percent);
            LastPercent = std::max(LastPercent, Percent);
            Deadline.setRemainingTime(BusyTimeoutMs);
            continue;
        }
        if ((Rc == SQLITE_BUSY || Rc == SQLITE_LOCKED) && !Deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a commit's write lock is brief
            continue;
        }
        break;
    }
    sqlite3_backup_finish(B);
    if (Rc != SQLITE_DONE)
        Fail(To.Handle(), Rc, TableName);
    if (Step)
        Step(100);
}

}  // namespace EngineSql
