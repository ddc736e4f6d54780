#include "platform/engine/sqlite/Connection.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/sqlite/Collation.h"

#include <QDeadlineTimer>

namespace EngineSql {

namespace {

constexpr int BusyTimeoutMs = 4000;

}  // namespace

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
        QByteArray U = Value.toString().toUtf8();
        Rc = sqlite3_bind_text(Stmt, Index, U.constData(), static_cast<int>(U.size()), SQLITE_TRANSIENT);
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
    sqlite3_busy_timeout(Db, BusyTimeoutMs);
    RegisterCollations(Db);
    try {
        Configure("main");
    } catch (...) {
        sqlite3_close(Db);
        throw;
    }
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
    if (!MainFile &&
        (sqlite3_file_control(Db, "main", SQLITE_FCNTL_FILE_POINTER, &MainFile) != SQLITE_OK || !MainFile))
        return 0;
    if (!MainFile->pMethods)
        return 0;
    unsigned char Bytes[4] = {0, 0, 0, 0};
    if (MainFile->pMethods->xRead(MainFile, Bytes, 4, 24) != SQLITE_OK)
        return 0;
    return (uint32_t(Bytes[0]) << 24) | (uint32_t(Bytes[1]) << 16) | (uint32_t(Bytes[2]) << 8) | Bytes[3];
}

void Connection::DropStatements()
{
    Cache.clear();
}

}  // namespace EngineSql

namespace EngineSql {

void Backup(sqlite3* From, const QString& ToFile, const QString& TableName, const std::function<void(int Percent)>& Step)
{
    if (Step)
        Step(0);
    Connection To(ToFile, true, TableName);
    sqlite3_backup* B = sqlite3_backup_init(To.Handle(), "main", From, "main");
    if (!B)
        Fail(To.Handle(), sqlite3_errcode(To.Handle()), TableName);
    // One step reads the file under one read lock: a commit of another
    // station in between would restart a copy made in parts, again and again
    // while it keeps posting. Its writers wait on their busy time-out meanwhile.
    QDeadlineTimer Deadline(BusyTimeoutMs);
    int Rc = sqlite3_backup_step(B, -1);
    while ((Rc == SQLITE_BUSY || Rc == SQLITE_LOCKED) && !Deadline.hasExpired()) {
        sqlite3_sleep(10);  // a commit's write lock is brief
        Rc = sqlite3_backup_step(B, -1);
    }
    sqlite3_backup_finish(B);
    if (Rc != SQLITE_DONE)
        Fail(To.Handle(), Rc, TableName);
    if (Step)
        Step(100);
}

}  // namespace EngineSql
