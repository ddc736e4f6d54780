#include "platform/engine/sqlite/Connection.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/sqlite/ChecksumVfs.h"
#include "platform/engine/sqlite/Collation.h"

#include "platform/engine/locks/TableLock.h"
#include "platform/os/TPrivateFolder.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EngineSql {

namespace {

// The lock whose wait this process announced; the engine runs on one thread.
std::shared_ptr<EngineLocks::TableLock> AnnouncedLock;

std::shared_ptr<EngineLocks::TableLock>& Announced()
{
    return AnnouncedLock;
}

// The connections that keep a private file locked; the engine runs on one
// thread.
std::vector<Connection*>& Holders()
{
    static std::vector<Connection*> List;
    return List;
}

// The connections that hold a shared file's read lock for a read scope, and
// the scopes open now.
std::vector<Connection*>& ReadHolders()
{
    static std::vector<Connection*> List;
    return List;
}
int ReadScopes = 0;

// The device and inode of a file, which name it while it is held open.
bool FileIdentity(const QString& FileName, uint64_t& Device, uint64_t& Inode)
{
    struct stat Info {};
    if (::stat(QFile::encodeName(FileName).constData(), &Info) != 0)
        return false;
    Device = uint64_t(Info.st_dev);
    Inode = uint64_t(Info.st_ino);
    return true;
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

namespace {

struct FolderIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> IdentityOf(const QString& Folder)
{
    struct stat S {};
    if (stat(QFile::encodeName(Folder).constData(), &S) != 0 || !S_ISDIR(S.st_mode))
        return std::nullopt;
    return FolderIdentity{S.st_dev, S.st_ino};
}

// The folders a table was opened in, each as it was then. A share that drops
// leaves its mount point behind, an empty folder of the same name: only its
// identity tells it from the folder the tables were read from.
QHash<QString, FolderIdentity>& KnownFolders()
{
    static QHash<QString, FolderIdentity> Known;
    return Known;
}

QString FolderKey(const QString& Folder)
{
    return QDir::cleanPath(QDir(Folder).absolutePath());
}

void NoteFolder(const QString& Folder)
{
    if (const auto Id = IdentityOf(Folder))
        KnownFolders().insert(FolderKey(Folder), *Id);
}

// The folder is gone, or another folder now stands under its name.
bool FolderGone(const QString& Folder)
{
    const auto Now = IdentityOf(Folder);
    if (!Now)
        return true;
    const auto Known = KnownFolders().constFind(FolderKey(Folder));
    return Known != KnownFolders().constEnd() && !(*Known == *Now);
}

// The folder of a file of the connection (the main one or an attached one)
// that no longer exists or was replaced; empty while every folder is there.
QString LostFolder(sqlite3* Db)
{
    if (!Db)
        return QString();
    for (int i = 0; const char* Schema = sqlite3_db_name(Db, i); ++i) {
        const char* File = sqlite3_db_filename(Db, Schema);
        if (!File || !*File)
            continue;
        const QString Folder = QFileInfo(QFile::decodeName(File)).absolutePath();
        if (FolderGone(Folder))
            return Folder;
    }
    return QString();
}

// The codes under which a vanished folder shows: its files cannot be opened,
// written or read, or SQLite sees that the file's name no longer leads to it.
bool MayBeLostFolder(int Code)
{
    switch (Code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTFOUND:
    case SQLITE_ERROR:
        return true;
    default:
        return false;
    }
}
}  // namespace

void FailIfFolderLost(const QString& Folder, const QString& TableName)
{
    if (Folder.isEmpty() || !FolderGone(Folder))
        return;
    if (QFileInfo(Folder).isDir())
        DatabaseError(QStringLiteral("Der Datenordner %1 enthält die Daten nicht mehr (Tabelle %2): Die Verbindung zum "
                                     "Netzlaufwerk ist unterbrochen, oder der Ordner wurde ersetzt. Bitte prüfen Sie die "
                                     "Verbindung zum Datenordner.")
                          .arg(QDir::toNativeSeparators(Folder), TableName));
    // A share that dropped or a folder moved away read as "write-protected"
    // or "table not found", and the user searched the table instead of the
    // connection to the folder.
    DatabaseError(QStringLiteral("Der Datenordner %1 ist nicht mehr erreichbar (Tabelle %2). Bitte prüfen Sie die "
                                 "Verbindung zum Datenordner (Netzlaufwerk, verschobener oder gelöschter Ordner).")
                      .arg(QDir::toNativeSeparators(Folder), TableName));
}

void Fail(sqlite3* Db, int Code, const QString& TableName)
{
    if (MayBeLostFolder(Code))
        FailIfFolderLost(LostFolder(Db), TableName);
    if (Code == SQLITE_READONLY_DBMOVED)
        DatabaseError(QStringLiteral("Die Tabellendatei %1 wurde verschoben oder gelöscht, während sie geöffnet war.")
                          .arg(TableName));
    QString Detail = Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString::number(Code);
    if (Code == SQLITE_IOERR_DATA)
        DatabaseError(QStringLiteral("Die Tabellendatei %1 ist beschädigt: eine Seite stimmt nicht mit ihrer Prüfsumme überein.")
                          .arg(TableName),
                      TDbErrorKind::DamagedFile);
    switch (Code & 0xFF) {
    case SQLITE_CONSTRAINT:
        DatabaseError(QStringLiteral("Schlüsselverletzung in Tabelle %1: Der Schlüssel ist bereits vorhanden.").arg(TableName),
                      TDbErrorKind::KeyViolation);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        DatabaseError(QStringLiteral("Die Tabelle %1 ist von einer anderen Station belegt. Bitte versuchen Sie es später erneut.")
                          .arg(TableName),
                      TDbErrorKind::Busy);
    // The user reads the reason in the start's and the repair's messages:
    // in German, not in the storage library's words.
    case SQLITE_CORRUPT:
        DatabaseError(QStringLiteral("Die Tabellendatei %1 ist beschädigt: ihr Inhalt ist zerstört.").arg(TableName),
                      TDbErrorKind::DamagedFile);
    case SQLITE_NOTADB:
        DatabaseError(QStringLiteral("Die Tabellendatei %1 ist beschädigt: sie ist keine Tabellendatei.").arg(TableName),
                      TDbErrorKind::DamagedFile);
    case SQLITE_CANTOPEN:
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht geöffnet werden (%2).").arg(TableName, Detail),
                      TDbErrorKind::TableNotFound);
    case SQLITE_READONLY:
        DatabaseError(QStringLiteral("Die Tabelle %1 ist schreibgeschützt.").arg(TableName), TDbErrorKind::ReadOnly);
    case SQLITE_FULL:
        DatabaseError(QStringLiteral("Der Datenträger ist voll: Tabelle %1 kann nicht geschrieben werden.").arg(TableName),
                      TDbErrorKind::DiskFull);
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
    Private = TPrivateFolder::Holds(FileName);
    if (Private || !ReadHolders().empty())
        ReleaseHeld(FileName);
    int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (Create ? SQLITE_OPEN_CREATE : 0);
    int Rc = sqlite3_open_v2(FileName.toUtf8().constData(), &Db, Flags, ChecksumVfsName());
    if (Rc != SQLITE_OK) {
        sqlite3_close(Db);
        Db = nullptr;
        FailIfFolderLost(QFileInfo(FileName).absolutePath(), TableName);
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
        // row of those tables cost the costing run seconds. For the same
        // reason their rollback journal stays in memory: creating and
        // removing a journal file for every posted row cost the run a
        // twentieth of its time, and a rollback still finds it there.
        if (Private) {
            Exec("PRAGMA main.synchronous=OFF");
            Exec("PRAGMA main.journal_mode=MEMORY");
        }
    } catch (...) {
        sqlite3_close(Db);
        throw;
    }
    if (!Private && !Create)
        NoteFolder(QFileInfo(FileName).absolutePath());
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
    try {
        EndGathering();
    } catch (...) {
        LogSwallowedError(QStringLiteral("Temporäre Tabelle %1 beim Schließen nicht geschrieben").arg(Name));
    }
    auto& H = Holders();
    H.erase(std::remove(H.begin(), H.end(), this), H.end());
    EndRead();
    DropStatements();
    sqlite3_close(Db);
}

// Outside a transaction SQLite takes and drops the file's lock for every
// statement, and with each new lock looks for a hot journal and a WAL file
// and rereads the change counter: a fifth of the costing run went into that
// on the temporary tables alone. No other process reaches a private file, so
// its own connection keeps the lock; another connection of this process
// (a transaction, a query, a copy) gets the file released first and for good.
void Connection::HoldPrivateFile()
{
    if (!Private || Holding)
        return;
    if (!FileIdentity(QString::fromUtf8(sqlite3_db_filename(Db, "main")), HeldDevice, HeldInode))
        return;
    Exec("PRAGMA main.locking_mode=EXCLUSIVE");
    Holding = true;
    Holders().push_back(this);
}

void Connection::Release()
{
    EndGathering();
    auto& H = Holders();
    H.erase(std::remove(H.begin(), H.end(), this), H.end());
    Holding = false;
    // The lock goes with the next statement that reads the file.
    Exec("PRAGMA main.locking_mode=NORMAL");
    Exec("SELECT count(*) FROM main.sqlite_master");
}

void Connection::ReleaseHeld(const QString& FileName)
{
    if (Holders().empty() && ReadHolders().empty())
        return;
    uint64_t Device = 0, Inode = 0;
    if (!FileIdentity(FileName, Device, Inode))
        return;
    const std::vector<Connection*> Now = Holders();
    for (Connection* C : Now)
        if (C->HeldDevice == Device && C->HeldInode == Inode)
            C->Release();
    const std::vector<Connection*> Reading = ReadHolders();
    for (Connection* C : Reading)
        if (C->ReadDevice == Device && C->ReadInode == Inode)
            C->EndRead();
}

void Connection::BeginReadScope()
{
    // The program waits for the user or for events only with no hold left:
    // a message box or a window shown in the middle of a run would keep
    // every other station from committing for as long as it stands.
    static QPointer<QAbstractEventDispatcher> Watched;
    QAbstractEventDispatcher* D = QAbstractEventDispatcher::instance();
    if (D && Watched != D) {
        QObject::connect(D, &QAbstractEventDispatcher::aboutToBlock, D, [] { EndAllReads(); });
        Watched = D;
    }
    ++ReadScopes;
}

void Connection::EndReadScope()
{
    if (ReadScopes > 0 && --ReadScopes == 0)
        EndAllReads();
}

void Connection::EndAllReads()
{
    const std::vector<Connection*> Now = ReadHolders();
    for (Connection* C : Now)
        C->EndRead();
}

void Connection::HoldRead(bool Attached)
{
    if (ReadHeld || ReadScopes == 0 || Private || Holding || Attached || !sqlite3_get_autocommit(Db))
        return;
    // The file's identity is taken once: the connection keeps the file it
    // opened, and a stat for every hold was a tenth of the hold's cost.
    if (!ReadIdentityKnown) {
        if (!FileIdentity(QString::fromUtf8(sqlite3_db_filename(Db, "main")), ReadDevice, ReadInode))
            return;
        ReadIdentityKnown = true;
    }
    if (StepOnce("BEGIN") != SQLITE_DONE)
        return;
    // A read inside the transaction takes the file's read lock, which stays
    // until the end; then the header holds the commit every read will see.
    // Should another station hold the file just now, the reads go on as
    // before, each waiting for its own lock.
    uint32_t Counter = 0;
    const int Rc = StepOnce("SELECT count(*) FROM main.sqlite_master");
    EndBusyWait();
    if (Rc != SQLITE_ROW || (Counter = ChangeCounter()) == 0) {
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    ReadHeldCounter = Counter;
    ReadHeld = true;
    ReadHolders().push_back(this);
}

// Steps a statement of the cache once and resets it, keeping the result
// code: the statements of a read hold ran once for every file of every
// costing run, and parsing them anew each time cost more than their work.
int Connection::StepOnce(const char* Sql)
{
    sqlite3_stmt* S = nullptr;
    try {
        S = Prepare(Sql).Handle();
    } catch (const std::exception&) {
        return SQLITE_ERROR;
    }
    const int Rc = sqlite3_step(S);
    sqlite3_reset(S);
    return Rc;
}

void Connection::EndRead()
{
    if (!ReadHeld)
        return;
    ReadHeld = false;
    ReadHeldCounter = 0;
    auto& R = ReadHolders();
    R.erase(std::remove(R.begin(), R.end(), this), R.end());
    // Nothing was written in it, so the commit only lets the lock go.
    if (!sqlite3_get_autocommit(Db) && StepOnce("COMMIT") != SQLITE_DONE)
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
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

Statement& Connection::PrepareSelect(const std::string& Columns, const std::string& Rest)
{
    auto It = Selects.find(Rest);
    if (It != Selects.end())
        return *It->second;
    Statement& S = Prepare("SELECT " + Columns + Rest);
    Selects.emplace(Rest, &S);
    return S;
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

uint32_t Connection::HeldVersion() const
{
    if (!Holding)
        return 0;
    unsigned int Version = 0;
    if (sqlite3_file_control(Db, "main", SQLITE_FCNTL_DATA_VERSION, &Version) != SQLITE_OK)
        return 0;
    // SQLite counts commits; the rows changed count the writes gathered in
    // a transaction not yet committed.
    Version += static_cast<uint32_t>(sqlite3_total_changes64(Db)) * 0x9E3779B1u;
    return 0x80000000u | (Version & 0x7fffffffu);
}

void Connection::BeginGathering()
{
    if (Gathering && !sqlite3_get_autocommit(Db))
        return;
    Gathering = false;
    Run("BEGIN");
    Gathering = true;
}

void Connection::EndGathering()
{
    if (!Gathering)
        return;
    Gathering = false;
    if (sqlite3_get_autocommit(Db))
        return;
    try {
        Run("COMMIT");
    } catch (...) {
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Connection::DropStatements()
{
    Selects.clear();
    Cache.clear();
}

}  // namespace EngineSql

namespace EngineSql {

namespace {

// Called right after the failed system call, whose errno tells a full
// medium apart: the user then frees room or takes another medium.
[[noreturn]] void CopyFailed(const QString& TableName)
{
    if (errno == ENOSPC || errno == EDQUOT)
        DatabaseError(QStringLiteral("Der Datenträger ist voll: die Kopie der Tabelle %1 kann nicht geschrieben werden.")
                          .arg(TableName),
                      TDbErrorKind::DiskFull);
    DatabaseError(QStringLiteral("Die Kopie der Tabelle %1 kann nicht geschrieben werden.").arg(TableName));
}

// Writes a finished copy through to the disk before it is renamed into place.
void SyncFile(int Fd, const QString& TableName)
{
    if (::fsync(Fd) != 0)
        CopyFailed(TableName);
}

// The caller's write into a finished copy, made before the copy's one flush.
void WriteIntoCopy(const QString& ToFile, const QString& TableName, const std::function<void(Connection&)>& Finish)
{
    if (!Finish)
        return;
    Connection To(ToFile, false, TableName);
    To.Exec("PRAGMA main.journal_mode=OFF");
    To.Exec("PRAGMA main.synchronous=OFF");
    Finish(To);
    To.DropStatements();
}

void WriteAll(int Fd, const char* Bytes, size_t Count, off_t Offset, const QString& TableName)
{
    while (Count > 0) {
        ssize_t N = ::pwrite(Fd, Bytes, Count, Offset);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            CopyFailed(TableName);
        Bytes += N;
        Count -= static_cast<size_t>(N);
        Offset += N;
    }
}

// The copy's file mapped for the comparison, grown with the source.
class CopyMapping {
public:
    CopyMapping(int Fd, const QString& TableName) : Fd(Fd), TableName(TableName) {}
    ~CopyMapping() { Unmap(); }
    CopyMapping(const CopyMapping&) = delete;
    CopyMapping& operator=(const CopyMapping&) = delete;

    // Makes the copy's file as long as the source and maps all of it.
    void Cover(size_t Size)
    {
        if (Size == Length)
            return;
        Unmap();
        if (::ftruncate(Fd, static_cast<off_t>(Size)) != 0)
            CopyFailed(TableName);
        void* P = ::mmap(nullptr, Size, PROT_READ, MAP_SHARED | MAP_POPULATE, Fd, 0);
        if (P == MAP_FAILED)
            CopyFailed(TableName);
        Bytes = static_cast<char*>(P);
        Length = Size;
    }
    const char* At(size_t Offset) const { return Bytes + Offset; }
    size_t Size() const { return Length; }
    void Finish(size_t Size)
    {
        Unmap();
        if (::ftruncate(Fd, static_cast<off_t>(Size)) != 0)
            CopyFailed(TableName);
    }

private:
    void Unmap()
    {
        if (Bytes)
            ::munmap(Bytes, Length);
        Bytes = nullptr;
        Length = 0;
    }

    int Fd;
    QString TableName;
    char* Bytes = nullptr;
    size_t Length = 0;
};

// The source's read lock for one stretch of the copy: a read transaction of
// its own on the copying connection. SQLite rolls back a crashed writer's
// journal before it grants the lock, so under it the file holds the last
// commit, byte for byte.
class SourceReadLock {
public:
    SourceReadLock(sqlite3* Db, const char* Schema, const QString& TableName) : Db(Db), TableName(TableName)
    {
        const std::string Sql = std::string("SELECT 1 FROM \"") + Schema + "\".sqlite_master LIMIT 1";
        Check(Db, sqlite3_prepare_v2(Db, Sql.c_str(), -1, &Probe, nullptr), TableName);
    }
    ~SourceReadLock()
    {
        Release();
        sqlite3_finalize(Probe);
    }
    SourceReadLock(const SourceReadLock&) = delete;
    SourceReadLock& operator=(const SourceReadLock&) = delete;

    void Take()
    {
        Check(Db, sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr), TableName);
        Held = true;
        int Rc = sqlite3_step(Probe);
        EndBusyWait();
        sqlite3_reset(Probe);
        if (Rc != SQLITE_ROW && Rc != SQLITE_DONE) {
            Release();
            Fail(Db, Rc, TableName);
        }
    }
    void Release()
    {
        if (Held)
            sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
        Held = false;
    }

private:
    sqlite3* Db;
    QString TableName;
    sqlite3_stmt* Probe = nullptr;
    bool Held = false;
};

class FileCloser {
public:
    explicit FileCloser(int Fd) : Fd(Fd) {}
    ~FileCloser() { ::close(Fd); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int Fd;
};

// Copies the file of a schema byte for byte. A first pass copies it without
// any lock. Each later pass compares the whole file with the copy under the
// source's read lock and mends what differs; between stretches of a few
// milliseconds it lets go of the lock whenever another station waits for
// the file (where waiters cannot be seen: in its first passes always), and
// a commit of that station in between (the file change counter counts every
// commit) sends the copy into another pass. The pass that ends without one
// has copied one commit. After waiting stations were let in for as long as
// a station itself would wait, the pass keeps the lock to its end, so the
// copy ends. False where the file cannot be read this way: the schema has a
// write transaction open, or a WAL journal, or no file yet, or the
// connection is inside a transaction that has not read it.
bool CopyFileState(sqlite3* From, const char* Schema, const QString& ToFile, const QString& TableName,
                   const std::function<void(int Percent)>& Step, const EngineLocks::TableLock* SourceLock,
                   const std::function<void(Connection&)>& Finish)
{
    sqlite3_file* Src = nullptr;
    if (sqlite3_file_control(From, Schema, SQLITE_FCNTL_FILE_POINTER, &Src) != SQLITE_OK || !Src || !Src->pMethods)
        return false;
    const int Txn = sqlite3_txn_state(From, Schema);
    if ((Txn != SQLITE_TXN_NONE && Txn != SQLITE_TXN_READ) || (Txn == SQLITE_TXN_NONE && !sqlite3_get_autocommit(From)))
        return false;
    unsigned char Versions[2] = {0, 0};
    if (Src->pMethods->xRead(Src, Versions, 2, 18) != SQLITE_OK || Versions[0] == 2 || Versions[1] == 2)
        return false;
    // Held by the caller: the file stays at one commit for the whole copy.
    const bool Held = Txn == SQLITE_TXN_READ;
    const int Fd = ::open(QFile::encodeName(ToFile).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0)
        CopyFailed(TableName);
    FileCloser Closer(Fd);
    SourceReadLock Lock(From, Schema, TableName);
    constexpr size_t Block = 4096;
    constexpr qint64 StretchNs = 2'000'000;
    size_t Stretch = 256 * Block;
    // Every read fills what it uses (a short read with zeros): the buffer
    // is not cleared first, which for each small table cost more than its copy.
    constexpr size_t SourceBytes = 1024 * Block;
    const std::unique_ptr<char[]> Source(new char[SourceBytes]);
    auto ReadSource = [&](char* Bytes, size_t Count, sqlite3_int64 Offset) {
        int Rc = Src->pMethods->xRead(Src, Bytes, static_cast<int>(Count), Offset);
        if (Rc != SQLITE_OK && Rc != SQLITE_IOERR_SHORT_READ)
            Fail(From, Rc, TableName);
    };
    auto SourceSize = [&] {
        sqlite3_int64 Size = 0;
        int Rc = Src->pMethods->xFileSize(Src, &Size);
        if (Rc != SQLITE_OK)
            Fail(From, Rc, TableName);
        return Size;
    };
    auto Counter = [&] {
        unsigned char B[4] = {0, 0, 0, 0};
        ReadSource(reinterpret_cast<char*>(B), 4, 24);
        return (uint32_t(B[0]) << 24) | (uint32_t(B[1]) << 16) | (uint32_t(B[2]) << 8) | B[3];
    };
    int LastPercent = 0;
    auto Report = [&](int Percent) {
        if (Step && Percent > LastPercent && Percent < 100)
            Step(Percent);
        LastPercent = std::max(LastPercent, Percent);
    };
    if (!Held) {
        // The copy goes to the disk a piece at a time: a station's commit
        // flushes the file system's journal, and with it whatever of the
        // copy waits in memory by then.
        constexpr sqlite3_int64 Piece = 256 * Block;
        const sqlite3_int64 Size = SourceSize();
        for (sqlite3_int64 Offset = 0; Offset < Size;) {
            const size_t Count = static_cast<size_t>(std::min(Piece, Size - Offset));
            ReadSource(Source.get(), Count, Offset);
            WriteAll(Fd, Source.get(), Count, Offset, TableName);
            ::sync_file_range(Fd, Offset, static_cast<off_t>(Count),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            Offset += static_cast<sqlite3_int64>(Count);
            Report(static_cast<int>(90 * Offset / Size));
        }
    }
    // The copy is compared through a mapping of its file: reading it back
    // would double the work done under the lock. What differs is written
    // once the lock is let go: a write into the copy can wait for the disk.
    CopyMapping Mapped(Fd, TableName);
    std::vector<char> Pending;
    std::vector<std::pair<sqlite3_int64, size_t>> PendingAt;
    constexpr size_t PendingMax = 1024 * Block;
    auto WritePending = [&] {
        size_t From = 0;
        for (const auto& [Offset, Count] : PendingAt) {
            WriteAll(Fd, Pending.data() + From, Count, static_cast<off_t>(Offset), TableName);
            From += Count;
        }
        Pending.clear();
        PendingAt.clear();
    };
    constexpr int PassesReleasing = 3;
    constexpr int PassesMappingOutside = 10;
    QElapsedTimer Trying;
    Trying.start();
    QElapsedTimer Took;
    for (int Pass = 0;; ++Pass) {
        Mapped.Cover(static_cast<size_t>(SourceSize()));
        if (!Held)
            Lock.Take();
        bool Same = true;
        const uint32_t FirstCounter = Counter();
        const sqlite3_int64 FirstSize = SourceSize();
        if (static_cast<size_t>(FirstSize) != Mapped.Size()) {
            // The file grew since it was mapped: mapped anew without the
            // lock, unless it keeps growing.
            if (!Held && Pass < PassesMappingOutside) {
                Lock.Release();
                continue;
            }
            Mapped.Cover(static_cast<size_t>(FirstSize));
        }
        for (sqlite3_int64 Offset = 0; Offset < FirstSize;) {
            Took.start();
            const size_t Count = static_cast<size_t>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(Stretch), FirstSize - Offset));
            ReadSource(Source.get(), Count, Offset);
            const char* Copy = Mapped.At(static_cast<size_t>(Offset));
            for (size_t At = 0; At < Count; At += Block) {
                const size_t N = std::min(Block, Count - At);
                if (std::memcmp(Source.get() + At, Copy + At, N) != 0) {
                    Pending.insert(Pending.end(), Source.get() + At, Source.get() + At + N);
                    PendingAt.emplace_back(Offset + static_cast<sqlite3_int64>(At), N);
                }
            }
            Offset += static_cast<sqlite3_int64>(Count);
            if (Held && Pending.size() >= PendingMax)
                WritePending();  // the caller holds the file anyway
            if (Held || Offset >= FirstSize)
                continue;
            const qint64 Ns = std::max<qint64>(Took.nsecsElapsed(), 1);
            const size_t Next = static_cast<size_t>(std::clamp<qint64>(static_cast<qint64>(Stretch) * StretchNs / Ns,
                                                                       static_cast<qint64>(Stretch / 2), static_cast<qint64>(Stretch * 2)));
            Stretch = std::clamp(Next / Block * Block, 16 * Block, SourceBytes);
            // Between stretches a station that waits for the file gets it;
            // the pass goes on if it did not commit after all.
            const bool Release = Pending.size() >= PendingMax ||
                                 (SourceLock ? SourceLock->OtherWaiting() && Trying.elapsed() < BusyTimeoutMs
                                             : Pass < PassesReleasing);
            if (!Release)
                continue;
            Lock.Release();
            WritePending();
            Lock.Take();
            if (Counter() != FirstCounter || SourceSize() != FirstSize) {
                Same = false;
                break;
            }
        }
        if (!Held)
            Lock.Release();
        WritePending();
        if (Same) {
            Mapped.Finish(static_cast<size_t>(FirstSize));
            break;
        }
        Report(90 + std::min(Pass, 9));
    }
    WriteIntoCopy(ToFile, TableName, Finish);
    SyncFile(Fd, TableName);
    return true;
}

}  // namespace

namespace {

// The backup API's copy, for a file that cannot be copied byte for byte: a
// schema in a write transaction, whose copy shows that transaction's rows.
// Each step holds the source's read lock for a few milliseconds; a commit of
// another station in between makes SQLite start the copy anew, and a copy
// restarted four times does the rest in one step, so it ends.
void BackupPages(sqlite3* From, const QString& ToFile, const QString& TableName, const std::function<void(int Percent)>& Step,
                 const char* FromSchema, const std::function<void(Connection&)>& Finish)
{
    {
        Connection To(ToFile, true, TableName);
        TakeLayoutOf(To.Handle(), "main", From, FromSchema);
        // A new file that replaces anything only once it is whole needs no
        // journal, and one flush at its end.
        To.Exec("PRAGMA main.journal_mode=OFF");
        To.Exec("PRAGMA main.synchronous=OFF");
        sqlite3_backup* B = sqlite3_backup_init(To.Handle(), "main", From, FromSchema);
        if (!B)
            Fail(To.Handle(), sqlite3_errcode(To.Handle()), TableName);
        constexpr qint64 StepNs = 3'000'000;
        constexpr int RestartsBeforeRest = 4;
        int Pages = 64;
        int Restarts = 0;
        int LastRemaining = -1;
        int LastPercent = 0;
        QDeadlineTimer Deadline(BusyTimeoutMs);
        QElapsedTimer Took;
        int Rc = SQLITE_OK;
        for (;;) {
            Took.start();
            Rc = sqlite3_backup_step(B, Restarts >= RestartsBeforeRest ? -1 : Pages);
            const qint64 Ns = std::max<qint64>(Took.nsecsElapsed(), 1);
            EndBusyWait();
            if (Rc == SQLITE_DONE)
                break;
            if (Rc == SQLITE_OK) {
                Pages = std::clamp(static_cast<int>(std::clamp<qint64>(Pages * StepNs / Ns, Pages / 2, Pages * 2)), 16, 16384);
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
    }
    WriteIntoCopy(ToFile, TableName, Finish);
    const int Fd = ::open(QFile::encodeName(ToFile).constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        CopyFailed(TableName);
    FileCloser Closer(Fd);
    SyncFile(Fd, TableName);
}

}  // namespace

void Backup(sqlite3* From, const QString& ToFile, const QString& TableName, const std::function<void(int Percent)>& Step,
            const char* FromSchema, const EngineLocks::TableLock* SourceLock,
            const std::function<void(Connection&)>& Finish)
{
    if (Step)
        Step(0);
    if (!CopyFileState(From, FromSchema, ToFile, TableName, Step, SourceLock, Finish))
        BackupPages(From, ToFile, TableName, Step, FromSchema, Finish);
    if (Step)
        Step(100);
}

}  // namespace EngineSql
