#include "platform/engine/sqlite/SqlStore.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/PasswordHash.h"
#include "platform/engine/locks/TableLock.h"
#include "platform/engine/sqlite/ChecksumVfs.h"
#include "platform/engine/sqlite/Collation.h"
#include "platform/engine/sqlite/SqlTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <list>
#include <cstdio>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

namespace EngineSql {

// Completes or drops a replacement of several tables that a crash left in
// the folder (see Storage::ReplaceTables).
void FinishReplacement(const QString& Dir) noexcept;
// Whether a file name is one of a replacement's plan and journal files.
bool IsReplacementFile(const QString& Name);

namespace {

// 2: the file records its own name and the highest row id ever used.
// 3: every page keeps its checksum; a file of this level without the room
// for it in its header was changed outside the engine.
constexpr int CurrentLayoutLevel = 3;
constexpr int ChecksumLayoutLevel = 3;
// A writer steps back for a waiting station at most this long per write.
constexpr int YieldMs = 50;

// Named as every other message names a table: by its file name, which the
// user finds in the repair's list; the folder is the data folder anyway.
[[noreturn]] void Damaged(const QString& Path, const QString& Why)
{
    DatabaseError(QStringLiteral("Die Tabellendatei %1 ist beschädigt: %2").arg(QFileInfo(Path).fileName(), Why),
                  TDbErrorKind::DamagedFile);
}

// Keeps the highest row id of every deleted row that was the highest, so an
// insert never takes the id of a row deleted before: a cursor of another
// station that still stands on that id would otherwise reach the new row.
std::string RowIdTriggerSql()
{
    return "CREATE TRIGGER IF NOT EXISTS keeprowid AFTER DELETE ON data"
           " WHEN old.rowid > (SELECT number FROM meta WHERE section='rowid' AND pos=0)"
           " BEGIN UPDATE meta SET number = old.rowid WHERE section='rowid' AND pos=0; END";
}

void RecordName(Connection& C, const std::string& Schema, const QString& FileName)
{
    Statement& S = C.Prepare("INSERT OR REPLACE INTO " + Schema + ".meta(section,pos,text) VALUES('name',0,?)");
    StatementScope Scope(S);
    S.Bind(1, FileName);
    S.Step();
}

// Writes the name a table file is kept under into a file of no other use
// yet (a copy, a table about to be renamed into place).
void RecordNameInFile(const QString& Path, const QString& FileName, const QString& TableName)
{
    Connection C(Path, false, TableName);
    C.Exec("BEGIN IMMEDIATE");
    try {
        RecordName(C, "main", FileName);
        C.DropStatements();
        C.Exec("COMMIT");
    } catch (...) {
        C.DropStatements();
        try {
            C.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

const char* ColumnType(TFieldType Type)
{
    switch (Type) {
    case ftString:
    case ftMemo:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return "TEXT";
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftBoolean:
        return "INTEGER";
    case ftFloat:
    case ftCurrency:
        return "REAL";
    default:
        return "BLOB";
    }
}

QString WithExtension(const QString& TableName)
{
    return QFileInfo(TableName).suffix().isEmpty() ? TableName + QStringLiteral(".DB") : TableName;
}

std::string IndexSql(const TIndexDef& Index, const TFieldDefs& Fields, const std::string& Schema = "main")
{
    std::string Sql = (Index.Options & (ixPrimary | ixUnique)) ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    Sql += Schema + "." + Quote(Index.Name) + " ON data(";
    const QStringList Names = Index.FieldList();
    bool CaseSensitive = !(Index.Options & ixCaseInsensitive);
    for (int i = 0; i < Names.size(); ++i) {
        int Col = Fields.IndexOf(Names[i]);
        if (Col < 0)
            DatabaseError(QStringLiteral("Feld '%1' des Index '%2' nicht gefunden.").arg(Names[i], Index.Name),
                          TDbErrorKind::FieldNotFound);
        if (i)
            Sql += ", ";
        Sql += Quote(Fields[Col].Name);
        TFieldType T = Fields[Col].DataType;
        if (T == ftString || T == ftMemo)
            Sql += CaseSensitive ? " COLLATE QCS" : " COLLATE QCI";
    }
    return Sql + ")";
}

void WriteIndexMeta(Connection& C, const std::string& Schema, const TIndexDefs& Indexes)
{
    C.Exec("DELETE FROM " + Schema + ".meta WHERE section='index'");
    Statement& S = C.Prepare("INSERT INTO " + Schema + ".meta(section,pos,name,text,number) VALUES('index',?,?,?,?)");
    for (int i = 0; i < Indexes.Count(); ++i) {
        StatementScope Scope(S);
        S.BindInt(1, i);
        S.Bind(2, Indexes[i].Name);
        S.Bind(3, Indexes[i].Fields);
        S.BindInt(4, Indexes[i].Options);
        S.Step();
    }
}

void WriteSchema(Connection& C, const TFieldDefs& Fields, const TIndexDefs& Indexes, const QString& FileName)
{
    std::string Sql = "CREATE TABLE data(";
    for (int i = 0; i < Fields.Count(); ++i)
        Sql += (i ? ", " : "") + Quote(Fields[i].Name) + " " + ColumnType(Fields[i].DataType);
    C.Exec(Sql + ")");
    C.Exec("CREATE TABLE meta(section TEXT NOT NULL, pos INTEGER NOT NULL, name TEXT, text TEXT, number INTEGER,"
           " PRIMARY KEY(section, pos))");
    Statement& S = C.Prepare("INSERT INTO meta(section,pos,name,text,number) VALUES(?,?,?,?,?)");
    auto Row = [&S](const char* Section, int Pos, const QVariant& Name, const QVariant& Text, int64_t Number) {
        StatementScope Scope(S);
        S.Bind(1, QString::fromLatin1(Section));
        S.BindInt(2, Pos);
        S.Bind(3, Name);
        S.Bind(4, Text);
        S.BindInt(5, Number);
        S.Step();
    };
    for (int i = 0; i < Fields.Count(); ++i)
        Row("field", i, Fields[i].Name, FieldTypeCode(Fields[i].DataType, Fields[i].Size), Fields[i].Required ? 1 : 0);
    Row("level", 0, QVariant(), QVariant(), 7);
    Row("autoinc", 0, QVariant(), QVariant(), 0);
    Row("rowid", 0, QVariant(), QVariant(), 0);
    Row("name", 0, QVariant(), FileName, 0);
    Row("layout", 0, QVariant(), QVariant(), CurrentLayoutLevel);
    C.Exec(RowIdTriggerSql());
    WriteIndexMeta(C, "main", Indexes);
    for (const TIndexDef& Index : Indexes)
        C.Exec(IndexSql(Index, Fields));
}

// What a file says about itself beyond the definition.
struct FileFacts {
    QString Name;  // empty in the older layout
    int Layout = 0;
};

void ReadMeta(Connection& C, Storage::TableMeta& Meta, FileFacts* Facts = nullptr)
{
    Statement& S = C.Prepare("SELECT section, name, text, number FROM meta ORDER BY section, pos");
    StatementScope Scope(S);
    while (S.Step()) {
        QString Section = S.Value(0).toString();
        if (Section == QLatin1String("field")) {
            TFieldType Type = ftUnknown;
            int Size = 0;
            QString Code = S.Value(2).toString();
            if (!ParseFieldTypeCode(Code, Type, Size))
                DatabaseError(QStringLiteral("Die Tabellendatei %1 ist beschädigt: unbekannter Feldtyp %2.")
                                  .arg(C.TableName(), Code),
                              TDbErrorKind::DamagedFile);
            Meta.Fields.Add(S.Value(1).toString(), Type, Size, S.Int(3) != 0);
        } else if (Section == QLatin1String("index")) {
            Meta.Indexes.Add(S.Value(1).toString(), S.Value(2).toString(), static_cast<TIndexOptions>(S.Int(3)));
        } else if (Section == QLatin1String("password")) {
            Meta.PasswordSalt = QByteArray::fromHex(S.Value(1).toString().toLatin1());
            Meta.PasswordHash = QByteArray::fromHex(S.Value(2).toString().toLatin1());
        } else if (Section == QLatin1String("level")) {
            Meta.Level = static_cast<int>(S.Int(3));
        } else if (Facts && Section == QLatin1String("name")) {
            Facts->Name = S.Value(2).toString();
        } else if (Facts && Section == QLatin1String("layout")) {
            Facts->Layout = static_cast<int>(S.Int(3));
        }
    }
    if (Meta.Fields.Count() == 0)
        DatabaseError(QStringLiteral("Die Tabellendatei %1 ist beschädigt: keine Felddefinitionen.").arg(C.TableName()),
                      TDbErrorKind::DamagedFile);
}

// Holds a table exclusively for one operation that replaces or restructures it.
class ExclusiveHold {
public:
    ExclusiveHold(const QString& Path, const QString& TableName, int OwnOpens = 0) : Lock(EngineLocks::TableLock::For(Path))
    {
        if (!Lock->Hold(OwnOpens))
            DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
    }
    ~ExclusiveHold() { Lock->Release(); }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

private:
    std::shared_ptr<EngineLocks::TableLock> Lock;
};

// Journals, super-journals, lock files and tables still being built are no
// tables of their own.
bool IsHelperFile(const QString& Name)
{
    return Name.endsWith(QLatin1String("-journal")) || Name.contains(QLatin1String("-mj")) ||
           Name.endsWith(QLatin1String(".lck")) || Name.endsWith(QLatin1String(".new"));
}

void RemoveFileAndJournal(const QString& Path, const QString& TableName)
{
    QFile::remove(Path + QStringLiteral("-journal"));
    if (QFile::exists(Path) && !QFile::remove(Path))
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht gelöscht werden.").arg(TableName));
}

// An empty file would open as an empty database and fail later with a
// message that names no file.
std::unique_ptr<Connection> OpenTableFile(const QString& Path, const QString& TableName, struct stat* Info = nullptr)
{
    struct stat Own {};
    struct stat& St = Info ? *Info : Own;
    St = {};
    if (::stat(QFile::encodeName(Path).constData(), &St) == 0 && S_ISREG(St.st_mode) && St.st_size == 0)
        Damaged(Path, QStringLiteral("die Datei ist leer."));
    return std::make_unique<Connection>(Path, false, TableName);
}

void CheckTablesPresent(Connection& C, const QString& Path)
{
    // Asked of the schema, which the connection reads once anyway: a query
    // of its own would cost every open one more read transaction.
    for (const char* Table : {"data", "meta"}) {
        int Rc = sqlite3_table_column_metadata(C.Handle(), "main", Table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EndBusyWait();
        if ((Rc & 0xFF) == SQLITE_ERROR)
            Damaged(Path, QStringLiteral("die Tabellen der Datei fehlen."));
        Check(C.Handle(), Rc, C.TableName());
    }
}

// Whether some connection of any process holds the file's write lock.
bool WriteLocked(const QString& DbPath)
{
    if (!QFileInfo::exists(DbPath))
        return false;
    sqlite3* Db = nullptr;
    bool Locked = true;  // when in doubt, the file is in use
    if (sqlite3_open_v2(QFile::encodeName(DbPath).constData(), &Db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* File = nullptr;
        int Reserved = 1;
        if (sqlite3_file_control(Db, "main", SQLITE_FCNTL_FILE_POINTER, &File) == SQLITE_OK && File && File->pMethods &&
            File->pMethods->xCheckReservedLock(File, &Reserved) == SQLITE_OK)
            Locked = Reserved != 0;
    }
    sqlite3_close(Db);
    return Locked;
}

// Whether a journal names the super-journal: SQLite writes the name at the
// journal's end.
bool JournalNames(const QString& JournalPath, const QByteArray& SuperName)
{
    QFile J(JournalPath);
    if (!J.open(QIODevice::ReadOnly))
        return false;
    qint64 Tail = 8192;
    if (J.size() > Tail)
        J.seek(J.size() - Tail);
    return J.read(Tail).contains(SuperName);
}

// A commit over several files that was killed can leave its super-journal
// behind for good when no journal came to name it. One still named by a hot
// journal is SQLite's to roll back; one whose files a process holds for
// writing may belong to a commit under way. Every open of a folder looks,
// in one plain listing: a name filter would compile a pattern each time.
// True when the listing shows files of a replacement left behind.
bool RemoveOrphanedSuperJournals(const QString& Dir)
{
    QStringList Names;
    bool Replacement = false;
    for (QDirIterator It(Dir, QDir::Files | QDir::Hidden); It.hasNext();) {
        It.next();
        if (It.fileName().contains(QLatin1String("-mj"), Qt::CaseInsensitive))
            Names << It.fileName();
        Replacement = Replacement || IsReplacementFile(It.fileName());
    }
    for (const QString& Name : Names) {
        QString Path = QDir(Dir).filePath(Name);
        QString Owner = Path.left(Path.lastIndexOf(QLatin1String("-mj")));
        QFile Super(Path);
        if (!Super.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> Journals = Super.readAll().split('\0');
        Super.close();
        QStringList Files{Owner};
        bool Named = false;
        for (const QByteArray& J : Journals) {
            if (J.isEmpty())
                continue;
            QString Journal = QFile::decodeName(J);
            Named = Named || JournalNames(Journal, QFile::encodeName(Name));
            if (Journal.endsWith(QLatin1String("-journal")))
                Files << Journal.chopped(8);
        }
        if (Named)
            continue;
        bool InUse = false;
        for (const QString& F : Files)
            InUse = InUse || WriteLocked(F);
        if (!InUse && !QFile::remove(Path))
            qWarning("Verwaister Super-Journal %s kann nicht entfernt werden.", qPrintable(Path));
    }
    return Replacement;
}

// Holds one read lock over several reads, so each does not take and drop the
// file's lock and no commit of another station shows half done. Inside a
// transaction already open it adds nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& C) : C(C), Own(sqlite3_get_autocommit(C.Handle()) != 0)
    {
        if (Own)
            C.Exec("BEGIN");
    }
    ~ReadTransaction()
    {
        if (Own)
            sqlite3_exec(C.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& C;
    bool Own;
};

}  // namespace

SqlFile::SqlFile(const QString& FilePath, const QString& Name, KnownFile* Known) : Path(FilePath), TableName(Name)
{
    struct stat Info {};
    Conn = OpenTableFile(FilePath, Name, &Info);
    // The definition and the name check hold for the file as it was when
    // the session last read them; a copy over the file, a rename onto it
    // or any commit since (of this station or another) reads them anew.
    uint32_t Counter = Conn->ChangeCounter();
    // The inode's change time moves with every write, rename and time
    // stamp set, and nobody can set it back.
    const int64_t ChangedNs = int64_t(Info.st_ctim.tv_sec) * 1000000000 + Info.st_ctim.tv_nsec;
    bool Valid = Known && Counter != 0 && Known->Size == int64_t(Info.st_size) && Known->Counter == Counter &&
                 Known->Device == uint64_t(Info.st_dev) && Known->Inode == uint64_t(Info.st_ino) &&
                 Known->ChangedNs == ChangedNs;
    if (Valid) {
        Meta = Known->Meta;
        CurrentLayout = Known->CurrentLayout;
    } else {
        // One read transaction for the schema and the definition, which
        // would each take and drop the file's lock otherwise.
        const ReadTransaction Reading(*Conn);
        CheckTablesPresent(*Conn, FilePath);
        FileFacts Facts;
        ReadMeta(*Conn, Meta, &Facts);
        // A table file copied over another table's name would show that
        // table's rows under a wrong name.
        if (!Facts.Name.isEmpty() && Facts.Name.compare(QFileInfo(FilePath).fileName(), Qt::CaseInsensitive) != 0)
            Damaged(FilePath, QStringLiteral("sie gehört zur Tabelle %1.").arg(Facts.Name));
        const bool Checksummed = HasChecksums(Conn->Handle(), "main");
        // Read as a file of the older layout, its pages would pass unchecked
        // and its first write would seal whatever they hold now.
        if (Facts.Layout >= ChecksumLayoutLevel && !Checksummed)
            Damaged(FilePath, QStringLiteral("ihr Kopf hat keinen Platz für die Prüfsummen, die ihre Aufbaustufe verlangt."));
        CurrentLayout = !Facts.Name.isEmpty() && Facts.Layout >= CurrentLayoutLevel && Checksummed;
        if (Known) {
            // Read under the statements' read lock: the counter of that
            // moment, if the file did not change between, names this state.
            struct stat After {};
            bool Same = ::stat(QFile::encodeName(FilePath).constData(), &After) == 0 && After.st_ino == Info.st_ino &&
                        After.st_dev == Info.st_dev && After.st_size == Info.st_size &&
                        After.st_ctim.tv_sec == Info.st_ctim.tv_sec && After.st_ctim.tv_nsec == Info.st_ctim.tv_nsec &&
                        Conn->ChangeCounter() == Counter;
            // File times advance in coarse steps: a file changed a moment ago
            // could be replaced within the same step by one of equal size and
            // counter that takes over the freed inode. One whose last change
            // lies seconds back cannot get its time stamp again.
            struct timespec Now {};
            clock_gettime(CLOCK_REALTIME, &Now);
            bool Settled = Now.tv_sec - Info.st_ctim.tv_sec >= 2;
            *Known = KnownFile();
            if (Same && Settled && Counter != 0) {
                Known->Device = uint64_t(Info.st_dev);
                Known->Inode = uint64_t(Info.st_ino);
                Known->Size = int64_t(Info.st_size);
                Known->ChangedNs = ChangedNs;
                Known->Counter = Counter;
                Known->Meta = Meta;
                Known->CurrentLayout = CurrentLayout;
            }
        }
    }
    Conn->HoldPrivateFile();
    Lock = EngineLocks::TableLock::For(FilePath);
    Conn->SetWaitLock(Lock);
    for (int i = 0; i < Meta.Indexes.Count(); ++i)
        if (Meta.Indexes[i].Options & ixPrimary)
            for (const QString& Field : Meta.Indexes[i].FieldList())
                if (Meta.Fields.IndexOf(Field) >= 0)
                    KeyColumns.push_back(Meta.Fields.IndexOf(Field));
    for (int i = 0; i < Meta.Fields.Count(); ++i) {
        Columns.push_back(Quote(Meta.Fields[i].Name));
        TFieldType T = Meta.Fields[i].DataType;
        if (T == ftAutoInc)
            AutoIncColumns.push_back(i);
        BlobColumns.push_back(T == ftBlob || T == ftGraphic || T == ftParadoxOle);
    }
}

bool SqlFile::IsText(int Column) const
{
    TFieldType T = Meta.Fields[Column].DataType;
    return T == ftString || T == ftMemo;
}


std::string SqlFile::KeyExpr(int Column, bool CaseSensitive) const
{
    if (!IsText(Column))
        return Columns[static_cast<size_t>(Column)];
    return Columns[static_cast<size_t>(Column)] + (CaseSensitive ? " COLLATE QCS" : " COLLATE QCI");
}

class KeptFiles {
public:
    // Keeps File, whose last cursor has just let go of it, when its
    // connection is idle and the file's last change lies far enough back to
    // tell a later change by its time stamp.
    void Keep(const QString& Key, std::shared_ptr<SqlFile> File)
    {
        LetGo(Key);
        if (File->Conn) {
            // A kept file holds no lock another station could meet.
            File->Conn->EndRead();
            try {
                File->Conn->EndGathering();
            } catch (...) {
                LogSwallowedError(QStringLiteral("Temporäre Tabelle %1 beim Schließen nicht geschrieben").arg(Key));
                return;
            }
        }
        sqlite3* Db = File->Conn ? File->Conn->Handle() : nullptr;
        if (!Db || !sqlite3_get_autocommit(Db))
            return;
        for (sqlite3_stmt* S = sqlite3_next_stmt(Db, nullptr); S; S = sqlite3_next_stmt(Db, S))
            if (sqlite3_stmt_busy(S))
                return;
        Entry E;
        if (!Facts(Key, *File, E.Info, E.Counter))
            return;
        // The kernel stamps a change with a coarse clock: a change made in
        // the same tick as the last one could not be told apart from it. A
        // private file changes only through this process, whose every other
        // connection must first take the file from this one and then moves
        // the change counter, so its time stamp need not settle; the
        // temporary tables of a costing run are written right up to their
        // close.
        if (!File->Conn->IsPrivate()) {
            struct timespec Now {};
            clock_gettime(CLOCK_REALTIME, &Now);
            if (Nanoseconds(Now) - Nanoseconds(E.Info.st_ctim) < SettledNs)
                return;
        }
        E.Key = Key;
        E.File = std::move(File);
        Entries.push_back(std::move(E));
        if (Entries.size() > Limit)
            Entries.pop_front();
    }

    // The kept file of Key while it is the same file, unchanged since it was
    // kept: same device and inode (held open, so never reused), size, change
    // time and change counter.
    std::shared_ptr<SqlFile> Take(const QString& Key)
    {
        auto It = std::find_if(Entries.begin(), Entries.end(), [&](const Entry& E) { return E.Key == Key; });
        if (It == Entries.end())
            return nullptr;
        Entry E = std::move(*It);
        Entries.erase(It);
        struct stat Info {};
        uint32_t Counter = 0;
        if (!Facts(Key, *E.File, Info, Counter) || Info.st_dev != E.Info.st_dev || Info.st_ino != E.Info.st_ino ||
            Info.st_size != E.Info.st_size || Nanoseconds(Info.st_ctim) != Nanoseconds(E.Info.st_ctim) ||
            Counter != E.Counter)
            return nullptr;
        E.File->RowsRead = 0;
        E.File->NextRowId = 0;
        return std::move(E.File);
    }

    void LetGo(const QString& Key)
    {
        Entries.remove_if([&](const Entry& E) { return E.Key == Key; });
    }

    void LetGoIn(const QString& Folder)
    {
        if (Folder.isEmpty()) {
            Entries.clear();
            return;
        }
        const QString Canonical = QFileInfo(Folder).canonicalFilePath();
        const QString& Dir = Canonical.isEmpty() ? Folder : Canonical;
        Entries.remove_if([&](const Entry& E) { return QFileInfo(E.Key).path() == Dir; });
    }

private:
    struct Entry {
        QString Key;
        std::shared_ptr<SqlFile> File;
        struct stat Info {};
        uint32_t Counter = 0;
    };
    static constexpr size_t Limit = 24;
    static constexpr int64_t SettledNs = 20'000'000;

    static int64_t Nanoseconds(const struct timespec& T) { return int64_t(T.tv_sec) * 1000000000 + T.tv_nsec; }
    static bool Facts(const QString& Key, SqlFile& File, struct stat& Info, uint32_t& Counter)
    {
        if (::stat(QFile::encodeName(Key).constData(), &Info) != 0 || !S_ISREG(Info.st_mode))
            return false;
        Counter = File.Conn->ChangeCounter();
        return Counter != 0;
    }

    std::list<Entry> Entries;  // the oldest first
};

SqlSession::SqlSession() : Kept(std::make_shared<KeptFiles>()) {}

SqlSession::~SqlSession() = default;

std::unique_ptr<Storage::FolderStore> SqlSession::OpenFolder(const QString& Folder)
{
    return std::make_unique<SqlFolder>(*this, Folder);
}

QString SqlSession::CanonicalPath(const QString& Path) const
{
    // A link, a missing file or an odd name goes the whole way.
    const QFileInfo Info(Path);
    const QString Name = Info.fileName();
    struct stat St {};
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..") ||
        ::lstat(QFile::encodeName(Path).constData(), &St) != 0 || S_ISLNK(St.st_mode))
        return Info.canonicalFilePath();
    const QString Folder = Info.absolutePath();
    auto It = CanonicalFolders.find(Folder);
    if (It == CanonicalFolders.end()) {
        const QString Canonical = QFileInfo(Folder).canonicalFilePath();
        if (Canonical.isEmpty())
            return Info.canonicalFilePath();
        It = CanonicalFolders.emplace(Folder, Canonical).first;
    }
    return It->second.endsWith(QLatin1Char('/')) ? It->second + Name : It->second + QLatin1Char('/') + Name;
}

std::shared_ptr<SqlFile> SqlSession::File(const QString& Path, const QString& TableName)
{
    QString Key = CanonicalPath(Path);
    auto It = Files.find(Key);
    if (It != Files.end())
        if (auto Open = It->second.lock())
            return Open;
    std::shared_ptr<SqlFile> Inner = Kept->Take(Key);
    if (!Inner)
        Inner = std::make_shared<SqlFile>(Key, TableName, &Known[Key]);
    // The handle the cursors share; when the last of them lets go, the file
    // goes to the kept ones instead of closing.
    SqlFile* Raw = Inner.get();
    std::shared_ptr<SqlFile> F(Raw, [Pool = std::weak_ptr<KeptFiles>(Kept), Key, Inner = std::move(Inner)](SqlFile*) mutable {
        try {
            if (auto P = Pool.lock())
                P->Keep(Key, std::move(Inner));
        } catch (...) {
        }
        Inner.reset();
    });
    Files[Key] = F;
    return F;
}

bool SqlSession::IsOpen(const QString& Path) const
{
    const QString Key = CanonicalPath(Path);
    Kept->LetGo(Key);
    auto It = Files.find(Key);
    return It != Files.end() && !It->second.expired();
}

void SqlSession::LetGoOfKept(const QString& Folder) const
{
    Kept->LetGoIn(Folder);
}

void SqlSession::BeginReadScope()
{
    Connection::BeginReadScope();
}

void SqlSession::EndReadScope()
{
    Connection::EndReadScope();
}

SqlFolder::SqlFolder(SqlSession& Session, const QString& Folder) : Session(Session), Dir(Folder)
{
    if (RemoveOrphanedSuperJournals(Folder))
        FinishReplacement(Folder);
}

SqlFolder::~SqlFolder()
{
    if (TxActive && Tx && !sqlite3_get_autocommit(Tx->Handle())) {
        try {
            Tx->DropStatements();
            Tx->Exec("ROLLBACK");
        } catch (...) {
            LogSwallowedError(QStringLiteral("Transaktion beim Schließen nicht zurückgenommen"));
        }
    }
    // A closed database leaves no connection on its files behind.
    for (auto& Entry : TxFiles)
        --Entry.first->InTransactions;
    TxFiles.clear();
    Session.LetGoOfKept(Dir);
}

QString SqlFolder::ExistingFile(const QString& TableName) const
{
    QString Found = FindFile(TableName);
    if (Found.isEmpty()) {
        FailIfFolderLost(Dir, TableName);
        DatabaseError(QStringLiteral("Tabelle %1 nicht gefunden.").arg(TableName), TDbErrorKind::TableNotFound);
    }
    return Found;
}

QString SqlFolder::NewFilePath(const QString& TableName) const
{
    QString Base;
    if (!SafeBaseName(TableName, Base) || Base != TableName)
        DatabaseError(QStringLiteral("Ungültiger Tabellenname: %1").arg(TableName));
    return QDir(Dir).filePath(WithExtension(TableName));
}

QString SqlFolder::FindFile(const QString& TableName) const
{
    const QString Spelled = NewFilePath(TableName);
    // Finding a name without regard to case lists the folder, which every
    // open of a table paid again. The file found before serves while it is
    // there and no file of the name's own spelling, which comes first, has
    // appeared beside it.
    auto It = Resolved.find(Spelled);
    if (It != Resolved.end()) {
        if (QFileInfo(It->second).isFile() && (It->second == Spelled || !QFileInfo::exists(Spelled)))
            return It->second;
        Resolved.erase(It);
    }
    QString Found;
    if (FindFileNoCase(Spelled, Found) && QFileInfo(Found).isFile()) {
        Resolved[Spelled] = Found;
        return Found;
    }
    return QString();
}

QStringList SqlFolder::TableFiles() const
{
    QStringList Result;
    const QFileInfoList Entries = QDir(Dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& E : Entries)
        if (!IsHelperFile(E.fileName()))
            Result << E.fileName();
    return Result;
}

bool SqlFolder::IsTableFile(const QString& FileName) const
{
    QString Path = QDir(Dir).filePath(FileName);
    if (Session.IsOpen(Path))
        return true;
    // Read only while this process has no connection on the file: closing
    // this descriptor would drop that connection's locks.
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) && F.read(16) == QByteArray("SQLite format 3", 16);
}

std::shared_ptr<SqlFile> SqlFolder::FileOf(const QString& TableName)
{
    return Session.File(ExistingFile(TableName), TableName);
}

std::shared_ptr<Storage::TableStore> SqlFolder::OpenTable(const QString& TableName)
{
    return std::make_shared<SqlTable>(FileOf(TableName), *this);
}

namespace {

// Writes a new table file of the definition under Temp, to be renamed to
// Target. Without Flush the file is written without a flush of its own and
// its rollback journal stays in memory: the caller flushes it later.
void BuildTableFile(const QString& Temp, const QString& Target, const QString& TableName, const TFieldDefs& Fields,
                    const TIndexDefs& Indexes, bool Flush)
{
    RemoveFileAndJournal(Temp, TableName);
    try {
        Connection C(Temp, true, TableName);
        RequestChecksums(C.Handle(), "main");
        if (!Flush) {
            C.Exec("PRAGMA main.synchronous=OFF");
            C.Exec("PRAGMA main.journal_mode=MEMORY");
        }
        C.Exec("BEGIN IMMEDIATE");
        try {
            WriteSchema(C, Fields, Indexes, QFileInfo(Target).fileName());
            C.DropStatements();
            C.Exec("COMMIT");
        } catch (...) {
            C.DropStatements();
            C.Exec("ROLLBACK");
            throw;
        }
    } catch (...) {
        if (!Flush)
            QFile::remove(Temp);
        throw;
    }
    QFile::remove(Target + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(Target).constData()) != 0)
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht angelegt werden.").arg(TableName));
}

}  // namespace

void SqlFolder::CreateTable(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes)
{
    QString Existing = FindFile(TableName);
    QString Target = Existing.isEmpty() ? NewFilePath(TableName) : Existing;
    if (Session.IsOpen(Target))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
    std::optional<ExclusiveHold> Held;
    if (!Existing.isEmpty())
        Held.emplace(Existing, TableName);
    // Built beside the target and renamed into place, so a crash leaves either
    // the old table or the new one.
    BuildTableFile(Target + QStringLiteral(".new"), Target, TableName, Fields, Indexes, true);
}

void SqlFolder::CreateTables(const std::vector<Storage::NewTable>& Tables)
{
    // A file flushed on its own costs its journal, itself and the folder
    // several flushes each, which made a new folder's hundred tables most of
    // a first start's wait. A new file replaces nothing, so it is flushed
    // with the others at the end, also when a later one fails.
    std::vector<QString> Made;
    auto FlushMade = [&] {
        bool Ok = true;
        for (const QString& Path : Made)
            Ok = SyncToDisk(Path) && Ok;
        return (Made.empty() || SyncToDisk(Dir)) && Ok;
    };
    try {
        for (const Storage::NewTable& T : Tables) {
            if (!FindFile(T.Name).isEmpty()) {
                CreateTable(T.Name, T.Fields, T.Indexes);
                continue;
            }
            const QString Target = NewFilePath(T.Name);
            BuildTableFile(Target + QStringLiteral(".new"), Target, T.Name, T.Fields, T.Indexes, false);
            Made.push_back(Target);
        }
    } catch (...) {
        FlushMade();
        throw;
    }
    if (!FlushMade())
        DatabaseError(QStringLiteral("Die neuen Tabellen können nicht auf den Datenträger geschrieben werden (%1).")
                          .arg(QDir::toNativeSeparators(Dir)));
}

void SqlFolder::DeleteTable(const QString& TableName)
{
    QString Path = ExistingFile(TableName);
    if (Session.IsOpen(Path))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
    ExclusiveHold Held(Path, TableName);
    RemoveFileAndJournal(Path, TableName);
}

void SqlFolder::EmptyTable(const QString& TableName, int OwnOpens)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName, OwnOpens);
    Route R = WriteRoute(*F);
    // A costing run empties its positions every time: the statements are
    // kept, not parsed anew.
    R.Conn->Run("SAVEPOINT emptytable");
    try {
        // Raised once, so the row id trigger has nothing to do per row.
        R.Conn->Run("UPDATE " + R.Schema + ".meta SET number = max(number, coalesce((SELECT max(rowid) FROM " + R.Schema +
                    ".data), 0)) WHERE section='rowid' AND pos=0");
        R.Conn->Run("DELETE FROM " + R.Schema + ".data");
        R.Conn->Run("RELEASE emptytable");
    } catch (...) {
        R.Conn->Exec("ROLLBACK TO emptytable");
        R.Conn->Exec("RELEASE emptytable");
        ++F->LocalWrites;
        throw;
    }
    ++F->LocalWrites;
}

void SqlFolder::RenameTable(const QString& TableName, const QString& NewName)
{
    QString Path = ExistingFile(TableName);
    if (Session.IsOpen(Path))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
    ExclusiveHold Held(Path, TableName);
    if (!FindFile(NewName).isEmpty())
        DatabaseError(QStringLiteral("Die Tabelle %1 existiert bereits.").arg(NewName));
    if (QFile::exists(Path + QStringLiteral("-journal")))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird gerade geschrieben.").arg(TableName), TDbErrorKind::TableInUse);
    QString NewPath = NewFilePath(NewName);
    RecordNameInFile(Path, QFileInfo(NewPath).fileName(), TableName);
    if (!QFile::rename(Path, NewPath)) {
        RecordNameInFile(Path, QFileInfo(Path).fileName(), TableName);
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht umbenannt werden.").arg(TableName));
    }
}

void SqlFolder::AddIndex(const QString& TableName, const TIndexDef& Index, int OwnOpens)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName, OwnOpens);
    if (F->Meta.Indexes.IndexOf(Index.Name) >= 0 && !Index.Name.isEmpty())
        DatabaseError(QStringLiteral("Der Index %1 existiert bereits (Tabelle %2).").arg(Index.Name, TableName));
    Route R = WriteRoute(*F);
    TIndexDefs Indexes = F->Meta.Indexes;
    Indexes.Add(Index.Name, Index.Fields, Index.Options);
    R.Conn->Exec("SAVEPOINT addindex");
    try {
        R.Conn->Exec(IndexSql(Index, F->Meta.Fields, R.Schema));
        WriteIndexMeta(*R.Conn, R.Schema, Indexes);
        R.Conn->Exec("RELEASE addindex");
    } catch (...) {
        R.Conn->Exec("ROLLBACK TO addindex");
        R.Conn->Exec("RELEASE addindex");
        throw;
    }
    F->Meta.Indexes = Indexes;
    ++F->LocalWrites;
}

void SqlFolder::DeleteIndex(const QString& TableName, const QString& IndexName, int OwnOpens)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName, OwnOpens);
    int At = F->Meta.Indexes.IndexOf(IndexName);
    if (At < 0)
        DatabaseError(QStringLiteral("Index %1 nicht gefunden (Tabelle %2).").arg(IndexName, TableName),
                      TDbErrorKind::IndexNotFound);
    TIndexDefs Indexes;
    for (int i = 0; i < F->Meta.Indexes.Count(); ++i)
        if (i != At)
            Indexes.Add(F->Meta.Indexes[i].Name, F->Meta.Indexes[i].Fields, F->Meta.Indexes[i].Options);
    Route R = WriteRoute(*F);
    R.Conn->Exec("SAVEPOINT dropindex");
    try {
        R.Conn->Exec("DROP INDEX " + R.Schema + "." + Quote(F->Meta.Indexes[At].Name));
        WriteIndexMeta(*R.Conn, R.Schema, Indexes);
        R.Conn->Exec("RELEASE dropindex");
    } catch (...) {
        R.Conn->Exec("ROLLBACK TO dropindex");
        R.Conn->Exec("RELEASE dropindex");
        throw;
    }
    F->Meta.Indexes = Indexes;
    ++F->LocalWrites;
}

void SqlFolder::SetPassword(const QString& TableName, const QString& Password)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName);
    QByteArray Salt = Password.isEmpty() ? QByteArray() : EnginePasswords::NewSalt();
    QByteArray Hash = Password.isEmpty() ? QByteArray() : EnginePasswords::Hash(Password, Salt);
    Route R = WriteRoute(*F);
    R.Conn->Exec("DELETE FROM " + R.Schema + ".meta WHERE section='password'");
    if (!Password.isEmpty()) {
        Statement& S = R.Conn->Prepare("INSERT INTO " + R.Schema + ".meta(section,pos,name,text) VALUES('password',0,?,?)");
        StatementScope Scope(S);
        S.Bind(1, QString::fromLatin1(Salt.toHex()));
        S.Bind(2, QString::fromLatin1(Hash.toHex()));
        S.Step();
    }
    F->Meta.PasswordSalt = Salt;
    F->Meta.PasswordHash = Hash;
    ++F->LocalWrites;
}

void SqlFolder::RaiseAutoIncCounter(const QString& TableName, int64_t Value)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName);
    Route R = WriteRoute(*F);
    Statement& S = R.Conn->Prepare("UPDATE " + R.Schema + ".meta SET number = max(coalesce(number, 0), ?) WHERE section = 'autoinc' AND pos = 0");
    StatementScope Scope(S);
    S.BindInt(1, Value);
    S.Step();
    ++F->LocalWrites;
}

void SqlFolder::SetLevel(const QString& TableName, int Level)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName);
    Route R = WriteRoute(*F);
    Statement& S = R.Conn->Prepare("UPDATE " + R.Schema + ".meta SET number = ? WHERE section = 'level' AND pos = 0");
    StatementScope Scope(S);
    S.BindInt(1, Level);
    S.Step();
    F->Meta.Level = Level;
    ++F->LocalWrites;
}

int64_t SqlFolder::CopyRows(const QString& Source, const QString& Target)
{
    if (!TxActive)
        DatabaseError(QStringLiteral("Das Kopieren von Datensätzen braucht eine Transaktion."));
    auto S = FileOf(Source);
    auto T = FileOf(Target);
    std::string Into, From;
    std::vector<std::pair<std::string, int>> Shorter;  // text fields that must fit a smaller size
    for (const TFieldDef& To : T->Meta.Fields) {
        if (To.Required)
            return -1;
        const int j = S->Meta.Fields.IndexOf(To.Name);
        if (j < 0)
            continue;
        const TFieldDef& Fr = S->Meta.Fields[j];
        if (Fr.DataType != To.DataType || To.DataType == ftAutoInc)
            return -1;
        if (To.DataType == ftString && To.Size < Fr.Size)
            Shorter.emplace_back(Quote(Fr.Name), To.Size);
        Into += (Into.empty() ? "" : ", ") + Quote(To.Name);
        From += (From.empty() ? "" : ", ") + Quote(Fr.Name);
    }
    if (Into.empty())
        return -1;
    Route RT = WriteRoute(*T);
    Route RS = WriteRoute(*S);
    if (RT.Conn != RS.Conn)
        return -1;
    for (const auto& [Column, Size] : Shorter) {
        Statement& Longer = RS.Conn->Prepare("SELECT 1 FROM " + RS.Schema + ".data WHERE length(" + Column + ") > " +
                                             std::to_string(Size) + " LIMIT 1");
        StatementScope Scope(Longer);
        if (Longer.Step())
            return -1;
    }
    RT.Conn->Exec("INSERT INTO " + RT.Schema + ".data(" + Into + ") SELECT " + From + " FROM " + RS.Schema +
                  ".data ORDER BY rowid");
    const int64_t Copied = sqlite3_changes64(RT.Conn->Handle());
    T->NextRowId = 0;
    ++T->LocalWrites;
    return Copied;
}

QString SqlFolder::CheckTable(const QString& TableName)
{
    std::shared_ptr<SqlFile> F;
    try {
        F = FileOf(TableName);
    } catch (const EDatabaseError& Error) {
        // A damaged catalogue page keeps the file from opening; the check
        // still names the pages.
        if (Error.Kind() != TDbErrorKind::DamagedFile)
            throw;
        QFile In(ExistingFile(TableName));
        if (!In.open(QIODevice::ReadOnly))
            throw;
        const QByteArray Bytes = In.readAll();
        QStringList Lines;
        for (uint32_t Page : PagesFailingChecksum(reinterpret_cast<const unsigned char*>(Bytes.constData()), size_t(Bytes.size())))
            Lines << QStringLiteral("Seite %1 ist beschädigt: ihre Prüfsumme stimmt nicht.").arg(Page);
        if (Lines.isEmpty())
            throw;
        return Lines.join(QLatin1Char('\n'));
    }
    // The pages are read from the file, which must hold every write.
    F->Conn->EndRead();
    F->Conn->EndGathering();
    Route R = ReadRoute(*F);
    // The pages are read under a read lock, so no commit of another station
    // shows half done.
    const ReadTransaction Held(*R.Conn);
    R.Conn->Run("SELECT count(*) FROM " + R.Schema + ".sqlite_master");
    QStringList Lines;
    for (uint32_t Page : PagesFailingChecksum(R.Conn->Handle(), R.Schema.c_str()))
        Lines << QStringLiteral("Seite %1 ist beschädigt: ihre Prüfsumme stimmt nicht.").arg(Page);
    // SQLite's check would stop at the first such page, and an I/O error
    // inside a transaction ends the transaction.
    if (!Lines.isEmpty())
        return Lines.join(QLatin1Char('\n'));
    Statement& S = R.Conn->Prepare("PRAGMA " + R.Schema + ".integrity_check");
    StatementScope Scope(S);
    while (S.Step())
        Lines << S.Value(0).toString();
    return Lines.join(QLatin1Char('\n'));
}

QString SqlFolder::TargetPath(const QString& TableName) const
{
    QString Existing = FindFile(TableName);
    return Existing.isEmpty() ? NewFilePath(TableName) : Existing;
}

void SqlFolder::ReplaceFrom(sqlite3* From, const QString& Target, const QString& TableName, const TEngineProgress& Progress,
                            const char* FromSchema, const EngineLocks::TableLock* SourceLock)
{
    if (Session.IsOpen(Target))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
    ExclusiveHold Held(Target, TableName);
    QString Temp = Target + QStringLiteral(".new");
    RemoveFileAndJournal(Temp, TableName);
    try {
        const QString Recorded = QFileInfo(Target).fileName();
        Backup(From, Temp, TableName, [&](int Percent) {
            ReportProgress(Progress, Percent, QStringLiteral("Tabelle %1 wird kopiert").arg(TableName));
        }, FromSchema, SourceLock, [&](Connection& Copy) { RecordName(Copy, "main", Recorded); });
    } catch (...) {
        QFile::remove(Temp);
        throw;
    }
    QFile::remove(Target + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(Target).constData()) != 0)
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht ersetzt werden.").arg(TableName));
}

uint32_t SqlFolder::CopyOne(const QString& TableName, SqlFolder& To, const QString& NewName, const TEngineProgress& Progress)
{
    auto F = FileOf(TableName);
    QString Name = NewName.isEmpty() ? QFileInfo(F->Path).fileName() : NewName;
    QString Path = To.TargetPath(Name);
    if (QFileInfo(Path).canonicalFilePath() == F->Path)
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht auf sich selbst kopiert werden.").arg(TableName));
    F->Conn->EndRead();
    F->Conn->EndGathering();
    uint32_t Before = F->Conn->ChangeCounter();
    To.ReplaceFrom(F->Conn->Handle(), Path, Name, Progress, "main", F->Lock.get());
    return Before;
}

void SqlFolder::CopyTable(const QString& TableName, Storage::FolderStore& Target, const QString& NewName,
                          const TEngineProgress& Progress)
{
    CopyOne(TableName, dynamic_cast<SqlFolder&>(Target), NewName, Progress);
}

void SqlFolder::CopyTables(const QStringList& TableNames, Storage::FolderStore& Target, const TEngineProgress& Progress)
{
    auto& To = dynamic_cast<SqlFolder&>(Target);
    std::vector<uint32_t> Counters(static_cast<size_t>(TableNames.size()));
    for (int i = 0; i < TableNames.size(); ++i) {
        ReportProgress(Progress, 100 * i / TableNames.size(), QStringLiteral("Tabelle %1 wird gesichert").arg(TableNames[i]));
        Counters[static_cast<size_t>(i)] = CopyOne(TableNames[i], To, TableNames[i], nullptr);
    }
    // Each copy holds its table as it was at one moment. A table that no
    // commit touched from just before its copy until now held that state
    // while the later ones were copied, so when none changed, every copy
    // shows the same moment; a commit over several tables in between would
    // otherwise leave half of it in the copy.
    QStringList Changed;
    for (int Pass = 0;; ++Pass) {
        Changed.clear();
        for (int i = 0; i < TableNames.size(); ++i)
            if (FileOf(TableNames[i])->Conn->ChangeCounter() != Counters[static_cast<size_t>(i)])
                Changed << TableNames[i];
        if (Changed.isEmpty() || Pass == 3)
            break;
        for (int i = 0; i < TableNames.size(); ++i)
            if (Changed.contains(TableNames[i]))
                Counters[static_cast<size_t>(i)] = CopyOne(TableNames[i], To, TableNames[i], nullptr);
    }
    // Stations that keep committing: the tables that still change are
    // copied once more with every table held at one moment; writers wait
    // for that copy only.
    if (!Changed.isEmpty())
        CopyHeld(TableNames, Counters, Changed, To);
}

void SqlFolder::CopyHeld(const QStringList& TableNames, const std::vector<uint32_t>& Counters, const QStringList& Changed,
                         SqlFolder& To)
{
    // Read locks on every table at once: while they are held no station
    // commits, so what is copied now and every earlier copy whose table did
    // not change since show one moment. The wait is announced, so writers
    // step back after their commit; a lock that is not free at once lets go
    // of all, so a commit over several tables is never kept waiting on a
    // table this copy holds.
    std::vector<std::unique_ptr<Connection>> Held;
    std::vector<std::shared_ptr<EngineLocks::TableLock>> Waits;
    for (const QString& Name : TableNames) {
        auto F = FileOf(Name);
        Held.push_back(std::make_unique<Connection>(F->Path, false, Name));
        sqlite3_busy_timeout(Held.back()->Handle(), 0);
        Waits.push_back(F->Lock);
    }
    struct Announce {
        std::vector<std::shared_ptr<EngineLocks::TableLock>>& Locks;
        explicit Announce(std::vector<std::shared_ptr<EngineLocks::TableLock>>& L) : Locks(L)
        {
            for (auto& Lock : Locks)
                Lock->BeginWait();
        }
        ~Announce()
        {
            for (auto& Lock : Locks)
                Lock->EndWait();
        }
    } Waiting(Waits);
    QDeadlineTimer Deadline(BusyTimeoutMs);
    for (;;) {
        try {
            for (auto& C : Held) {
                C->Exec("BEGIN");
                C->Run("SELECT count(*) FROM meta");
            }
            break;
        } catch (const EDatabaseError& E) {
            if (E.Kind() != TDbErrorKind::Busy || Deadline.hasExpired())
                throw;
        }
        for (auto& C : Held)
            if (!sqlite3_get_autocommit(C->Handle()))
                C->Exec("ROLLBACK");
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (int i = 0; i < TableNames.size(); ++i) {
        const QString& Name = TableNames[i];
        if (Changed.contains(Name) || FileOf(Name)->Conn->ChangeCounter() != Counters[static_cast<size_t>(i)])
            To.ReplaceFrom(Held[static_cast<size_t>(i)]->Handle(), To.TargetPath(Name), Name, nullptr);
    }
}

void SqlFolder::ExportTable(const QString& TableName, const QString& FileName)
{
    auto F = FileOf(TableName);
    F->Conn->EndRead();
    F->Conn->EndGathering();
    QString Temp = FileName + QStringLiteral(".new");
    RemoveFileAndJournal(Temp, TableName);
    try {
        Backup(F->Conn->Handle(), Temp, TableName, nullptr, "main", F->Lock.get());
    } catch (...) {
        QFile::remove(Temp);
        throw;
    }
    if (::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(FileName).constData()) != 0)
        DatabaseError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(FileName));
}

namespace {

// Opens a table file from elsewhere and makes sure it is a sound table file
// of the engine before anything of it is used.
std::unique_ptr<Connection> OpenCheckedImport(const QString& FileName, const QString& TableName)
{
    if (!QFileInfo(FileName).isFile())
        DatabaseError(QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(FileName), TDbErrorKind::TableNotFound);
    auto Owned = std::make_unique<Connection>(FileName, false, TableName);
    Connection& C = *Owned;
    try {
        Statement& S = C.Prepare("PRAGMA integrity_check");
        StatementScope Scope(S);
        if (!S.Step() || S.Value(0).toString() != QLatin1String("ok"))
            DatabaseError(QStringLiteral("Die Datei %1 ist beschädigt.").arg(FileName), TDbErrorKind::DamagedFile);
    } catch (const EDatabaseError& E) {
        DatabaseError(QString::fromUtf8(E.what()), TDbErrorKind::DamagedFile);
    }
    try {
        Storage::TableMeta Meta;
        ReadMeta(C, Meta);
        C.Prepare("SELECT count(*) FROM data");
    } catch (const EDatabaseError&) {
        DatabaseError(QStringLiteral("Die Datei %1 ist keine Tabelle dieses Programms.").arg(FileName), TDbErrorKind::DamagedFile);
    }
    C.DropStatements();
    return Owned;
}

}  // namespace

void SqlFolder::ImportTable(const QString& FileName, const QString& TableName)
{
    auto C = OpenCheckedImport(FileName, TableName);
    ReplaceFrom(C->Handle(), TargetPath(TableName), TableName, nullptr);
}

QString SqlFolder::ReplacementTarget(const QString& TableName, QString& Staged) const
{
    QString Target = TargetPath(TableName);
    Staged = Target + QStringLiteral(".ersatz.new");
    return Target;
}

void SqlFolder::CheckNotOpen(const QString& TableName) const
{
    if (Session.IsOpen(TargetPath(TableName)))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
}

void SqlFolder::StageReplacement(const QString& FileName, const QString& TableName, const QString& Target,
                                 const QString& Staged)
{
    auto C = OpenCheckedImport(FileName, TableName);
    RemoveFileAndJournal(Staged, TableName);
    try {
        const QString Recorded = QFileInfo(Target).fileName();
        Backup(C->Handle(), Staged, TableName, nullptr, "main", nullptr,
               [&](Connection& Copy) { RecordName(Copy, "main", Recorded); });
    } catch (...) {
        QFile::remove(Staged);
        throw;
    }
}

Storage::TableMeta SqlFolder::Definition(const QString& TableName, int64_t& RecordCount)
{
    auto F = FileOf(TableName);
    Route R = ReadRoute(*F);
    Storage::TableMeta Result = F->Meta;
    Result.Indexes.Clear();
    Statement& Names = R.Conn->Prepare("SELECT name FROM " + R.Schema + ".sqlite_master WHERE type='index' AND tbl_name='data'");
    QStringList Present;
    {
        StatementScope Scope(Names);
        while (Names.Step())
            Present << Names.Value(0).toString();
    }
    for (const TIndexDef& I : F->Meta.Indexes)
        if (Present.contains(I.Name))
            Result.Indexes.Add(I.Name, I.Fields, I.Options);
    Statement& Count = R.Conn->Prepare("SELECT count(*) FROM " + R.Schema + ".data");
    StatementScope Scope(Count);
    Count.Step();
    RecordCount = Count.Int(0);
    return Result;
}

void SqlFolder::SwapTable(const QString& NewTable, const QString& TableName)
{
    QString From = ExistingFile(NewTable);
    QString To = TargetPath(TableName);
    for (const QString& Path : {From, To})
        if (Session.IsOpen(Path))
            DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
    ExclusiveHold HeldNew(From, NewTable);
    std::optional<ExclusiveHold> HeldOld;
    if (QFileInfo::exists(To))
        HeldOld.emplace(To, TableName);
    if (QFile::exists(From + QStringLiteral("-journal")))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird gerade geschrieben.").arg(NewTable), TDbErrorKind::TableInUse);
    // Named first: a crash before the rename leaves only the new table refused.
    RecordNameInFile(From, QFileInfo(To).fileName(), NewTable);
    // rename() replaces the old file in one step, so no moment lacks a complete table.
    QFile::remove(To + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) != 0)
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht durch %2 ersetzt werden.").arg(TableName, NewTable));
}

void SqlFolder::DropIndexes(const QString& TableName)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName);
    Route R = WriteRoute(*F);
    R.Conn->Exec("SAVEPOINT dropall");
    try {
        for (const TIndexDef& I : F->Meta.Indexes)
            R.Conn->Exec("DROP INDEX IF EXISTS " + R.Schema + "." + Quote(I.Name));
        WriteIndexMeta(*R.Conn, R.Schema, TIndexDefs());
        R.Conn->Exec("RELEASE dropall");
    } catch (...) {
        R.Conn->Exec("ROLLBACK TO dropall");
        R.Conn->Exec("RELEASE dropall");
        throw;
    }
    F->Meta.Indexes.Clear();
    ++F->LocalWrites;
}

void SqlFolder::RebuildIndexes(const QString& TableName, const TEngineProgress& Progress)
{
    auto F = FileOf(TableName);
    ExclusiveHold Held(F->Path, TableName);
    Route R = WriteRoute(*F);
    const TIndexDefs& Indexes = F->Meta.Indexes;
    for (int i = 0; i < Indexes.Count(); ++i) {
        ReportProgress(Progress, 100 * i / Indexes.Count(), QStringLiteral("Index %1 wird aufgebaut").arg(Indexes[i].Name));
        R.Conn->Exec("DROP INDEX IF EXISTS " + R.Schema + "." + Quote(Indexes[i].Name));
        R.Conn->Exec(IndexSql(Indexes[i], F->Meta.Fields, R.Schema));
    }
    ReportProgress(Progress, 100, QStringLiteral("Indizes der Tabelle %1 aufgebaut").arg(TableName));
    ++F->LocalWrites;
}

void SqlFolder::CompactTable(const QString& TableName)
{
    auto F = FileOf(TableName);
    if (TxActive)
        DatabaseError(QStringLiteral("Die Tabelle %1 kann während einer Transaktion nicht komprimiert werden.").arg(TableName));
    ExclusiveHold Held(F->Path, TableName);
    Upgrade(*F);
    F->Conn->EndRead();
    F->Conn->EndGathering();
    // VACUUM may number the rows anew; the ids used so far stay taken.
    F->Conn->Exec("UPDATE meta SET number = max(number, coalesce((SELECT max(rowid) FROM data), 0))"
                  " WHERE section='rowid' AND pos=0");
    F->Conn->DropStatements();
    F->Conn->Exec("VACUUM");
    ++F->LocalWrites;
}

void SqlFolder::StartTransaction()
{
    if (TxActive)
        DatabaseError(QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    TxActive = true;
}

SqlFolder::Route SqlFolder::ReadRoute(SqlFile& File)
{
    if (TxActive)
        for (auto& [F, Schema] : TxFiles)
            if (F.get() == &File)
                return Route{Tx.get(), Schema};
    return Route{File.Conn.get(), "main"};
}

void SqlFolder::Upgrade(SqlFile& File)
{
    if (File.CurrentLayout)
        return;
    Connection& C = *File.Conn;
    C.EndGathering();
    // Page checksums need room at the end of every page, so the whole file
    // is written anew, in a transaction of its own; another station may have
    // done it since this one opened the file. They come before the level
    // that promises them: a crash between leaves a file of the older level.
    if (!HasChecksums(C.Handle(), "main")) {
        const int Rc = AddChecksums(C.Handle(), "main");
        EndBusyWait();
        Check(C.Handle(), Rc, File.TableName);
    }
    C.Exec("BEGIN IMMEDIATE");
    try {
        // Row ids above the highest one left may have been used by rows
        // deleted before; they cannot be known any more.
        C.Exec("INSERT OR IGNORE INTO meta(section,pos,number) VALUES('rowid',0,(SELECT coalesce(max(rowid),0) FROM data))");
        Statement& S = C.Prepare("INSERT OR IGNORE INTO meta(section,pos,text) VALUES('name',0,?)");
        {
            StatementScope Scope(S);
            S.Bind(1, QFileInfo(File.Path).fileName());
            S.Step();
        }
        C.Exec(RowIdTriggerSql());
        C.Exec("INSERT OR REPLACE INTO meta(section,pos,number) VALUES('layout',0," + std::to_string(CurrentLayoutLevel) + ")");
        C.DropStatements();
        C.Exec("COMMIT");
    } catch (...) {
        C.DropStatements();
        try {
            C.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
    File.CurrentLayout = true;
    ++File.LocalWrites;
}

void SqlFolder::CheckTransactionOpen() const
{
    if (Tx && sqlite3_get_autocommit(Tx->Handle()))
        DatabaseError(QStringLiteral("Die Transaktion wurde nach einem Fehler zurückgenommen. Bitte beenden Sie sie und "
                                     "wiederholen Sie den Vorgang."));
}

SqlFolder::Route SqlFolder::WriteRoute(SqlFile& File)
{
    // A read lock held for a read scope would keep the write's commit
    // waiting on this very process.
    File.Conn->EndRead();
    if (!TxActive) {
        Upgrade(File);
        File.Lock->YieldToWaiters(YieldMs);
        return Route{File.Conn.get(), "main"};
    }
    CheckTransactionOpen();
    Route R = ReadRoute(File);
    if (R.Conn == Tx.get() && Tx) {
        Tx->SetWaitLock(File.Lock);
        return R;
    }
    Upgrade(File);
    File.Lock->YieldToWaiters(YieldMs);
    // The transaction's connection opens on its first file, so the commit's
    // super-journal lies in the shared folder beside the tables; later files
    // are attached and commit atomically with it.
    if (!Tx) {
        auto C = std::make_unique<Connection>(File.Path, false, File.TableName);
        C->SetWaitLock(File.Lock);
        // A begin that fails (busy) leaves no connection behind: a retried
        // write would otherwise attach its file to a connection outside any
        // transaction and commit on its own.
        C->Exec("BEGIN IMMEDIATE");
        Tx = std::move(C);
        TxFiles.emplace_back(Session.File(File.Path, File.TableName), "main");
        ++TxFiles.back().first->InTransactions;
        return Route{Tx.get(), "main"};
    }
    std::string Schema = "a" + std::to_string(TxFiles.size());
    Tx->SetTableName(File.TableName);
    Tx->SetWaitLock(File.Lock);
    Connection::ReleaseHeld(File.Path);
    Statement& S = Tx->Prepare("ATTACH ? AS " + Schema);
    {
        StatementScope Scope(S);
        S.Bind(1, File.Path);
        S.Step();
    }
    // Attached files keep the library's defaults, a rollback journal and
    // full synchronisation; the settings cannot change inside a transaction.
    TxFiles.emplace_back(Session.File(File.Path, File.TableName), Schema);
    ++TxFiles.back().first->InTransactions;
    return Route{Tx.get(), Schema};
}

void SqlFolder::ClearTransaction()
{
    for (auto& Entry : TxFiles) {
        ++Entry.first->LocalWrites;
        Entry.first->NextRowId = 0;
        --Entry.first->InTransactions;
    }
    TxFiles.clear();
    Tx.reset();
    TxActive = false;
}

void SqlFolder::EndTransaction(bool Commit)
{
    if (!TxActive)
        DatabaseError(QStringLiteral("Es ist keine Transaktion aktiv."));
    // SQLite ends a transaction by itself after some errors (disk full, I/O).
    bool Lost = Tx && sqlite3_get_autocommit(Tx->Handle());
    if (Tx && !Lost) {
        Tx->DropStatements();
        if (Commit) {
            // A busy commit leaves the transaction open for a retry or a rollback.
            Tx->Exec("COMMIT");
        } else {
            try {
                Tx->Exec("ROLLBACK");
            } catch (...) {
                ClearTransaction();  // closing the connection undoes what is left
                throw;
            }
        }
    }
    ClearTransaction();
    if (Lost && Commit)
        DatabaseError(QStringLiteral("Die Transaktion wurde nach einem Fehler zurückgenommen; nichts wurde gespeichert."));
}

void SqlFolder::LockForWrite(const QString& TableName)
{
    if (!TxActive)
        DatabaseError(QStringLiteral("Es ist keine Transaktion aktiv."));
    std::shared_ptr<SqlFile> File = FileOf(TableName);
    Route R = WriteRoute(*File);
    // A write statement takes the file's write lock even when it changes no
    // row; from here on the transaction reads the file through its own
    // connection, so nothing another station commits can slip in between.
    R.Conn->Exec("UPDATE " + R.Schema + ".meta SET section = section WHERE 0");
}

void SqlFolder::Commit()
{
    EndTransaction(true);
}

void SqlFolder::Rollback()
{
    EndTransaction(false);
}

// ---- Replacing several tables at once.
//
// Every folder of the set gets a plan (locked by the running replacement for
// its whole run) naming the journal and every staged file with its target.
// The journal, written in one step into the first folder once everything is
// staged, is the point of no return: with it the set is renamed into place,
// without it the staged files are dropped. Both files end in "ENDE", so a
// file cut short is never taken for a whole one.

namespace {

const QString PlanFileName = QStringLiteral("_Ersetzen.plan");
const QString JournalFileName = QStringLiteral("_Ersetzen.jrn");
Storage::ReplacementProbe Probe = nullptr;

}  // namespace

bool IsReplacementFile(const QString& Name)
{
    return Name.startsWith(PlanFileName) || Name.startsWith(JournalFileName);
}

namespace {

void ProbeStep(const char* Phase, int Entry)
{
    if (Probe)
        Probe(Phase, Entry);
}

struct ReplaceEntry {
    QString Staged;
    QString Target;
};

struct ReplaceSet {
    QString Journal;
    std::vector<ReplaceEntry> Entries;
};

QByteArray EncodeSet(const ReplaceSet& Set)
{
    QByteArray Text = "ERSETZEN 1\nJ\t" + Set.Journal.toUtf8() + '\n';
    for (const ReplaceEntry& E : Set.Entries)
        Text += "E\t" + E.Staged.toUtf8() + '\t' + E.Target.toUtf8() + '\n';
    return Text + "ENDE\n";
}

bool DecodeSet(const QByteArray& Text, ReplaceSet& Set)
{
    const QList<QByteArray> Lines = Text.split('\n');
    if (Lines.size() < 4 || Lines.front() != "ERSETZEN 1" || Lines[Lines.size() - 2] != "ENDE" || !Lines.back().isEmpty())
        return false;
    Set = ReplaceSet();
    for (int i = 1; i < Lines.size() - 2; ++i) {
        const QList<QByteArray> Parts = Lines[i].split('\t');
        if (Parts.size() == 2 && Parts[0] == "J")
            Set.Journal = QString::fromUtf8(Parts[1]);
        else if (Parts.size() == 3 && Parts[0] == "E")
            Set.Entries.push_back({QString::fromUtf8(Parts[1]), QString::fromUtf8(Parts[2])});
        else
            return false;
    }
    return !Set.Journal.isEmpty();
}

QByteArray ReadWhole(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Writes the file in one step (a synced temporary file renamed over it).
// With Lock the file stays open and locked; its descriptor is returned.
int WriteInOneStep(const QString& Path, const QByteArray& Bytes, bool Lock)
{
    QString Temp = Path + QStringLiteral(".tmp");
    QByteArray TempName = QFile::encodeName(Temp);
    int Fd = ::open(TempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool Ok = Fd >= 0 && (!Lock || ::flock(Fd, LOCK_EX | LOCK_NB) == 0);
    qint64 Done = 0;
    while (Ok && Done < Bytes.size()) {
        ssize_t N = ::write(Fd, Bytes.constData() + Done, static_cast<size_t>(Bytes.size() - Done));
        Ok = N > 0;
        Done += N > 0 ? N : 0;
    }
    Ok = Ok && ::fsync(Fd) == 0 && ::rename(TempName.constData(), QFile::encodeName(Path).constData()) == 0;
    if (!Ok) {
        if (Fd >= 0)
            ::close(Fd);
        ::unlink(TempName.constData());
        DatabaseError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(Path)));
    }
    SyncToDisk(QFileInfo(Path).absolutePath());
    if (!Lock) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

QStringList FoldersOf(const ReplaceSet& Set)
{
    // The journal's folder first: its plan is removed last.
    QStringList Folders{QFileInfo(Set.Journal).absolutePath()};
    for (const ReplaceEntry& E : Set.Entries) {
        QString Dir = QFileInfo(E.Target).absolutePath();
        if (!Folders.contains(Dir))
            Folders << Dir;
    }
    return Folders;
}

void DropStaged(const ReplaceSet& Set)
{
    for (const ReplaceEntry& E : Set.Entries) {
        QFile::remove(E.Staged + QStringLiteral("-journal"));
        QFile::remove(E.Staged);
    }
}

// Renames what is still staged into place; a name already renamed is done.
void RollForward(const ReplaceSet& Set)
{
    for (size_t i = 0; i < Set.Entries.size(); ++i) {
        const ReplaceEntry& E = Set.Entries[i];
        ProbeStep("rename", static_cast<int>(i));
        if (!QFileInfo::exists(E.Staged))
            continue;
        QFile::remove(E.Target + QStringLiteral("-journal"));
        if (::rename(QFile::encodeName(E.Staged).constData(), QFile::encodeName(E.Target).constData()) != 0)
            DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht ersetzt werden.")
                              .arg(QDir::toNativeSeparators(E.Target)));
    }
    for (const QString& Dir : FoldersOf(Set))
        SyncToDisk(Dir);
}

void RemovePlans(const ReplaceSet& Set)
{
    QStringList Folders = FoldersOf(Set);
    for (int i = Folders.size() - 1; i >= 0; --i) {
        QFile::remove(QDir(Folders[i]).filePath(PlanFileName + QStringLiteral(".tmp")));
        QFile::remove(QDir(Folders[i]).filePath(PlanFileName));
    }
    QFile::remove(Set.Journal + QStringLiteral(".tmp"));
    QFile::remove(Set.Journal);
}

struct LockedPlans {
    std::vector<int> Fds;
    ~LockedPlans()
    {
        for (int Fd : Fds)
            ::close(Fd);
    }
};

}  // namespace

void FinishReplacement(const QString& Dir) noexcept
{
    try {
        QString Plan = QDir(Dir).filePath(PlanFileName);
        QString Journal = QDir(Dir).filePath(JournalFileName);
        ReplaceSet Set;
        if (QFileInfo::exists(Plan)) {
            LockedPlans Held;
            int Fd = ::open(QFile::encodeName(Plan).constData(), O_RDONLY | O_CLOEXEC);
            if (Fd < 0)
                return;
            Held.Fds.push_back(Fd);
            if (::flock(Fd, LOCK_EX | LOCK_NB) != 0)
                return;  // the replacement is still running
            if (!DecodeSet(ReadWhole(Plan), Set)) {
                QFile::remove(Plan);
                return;
            }
            ReplaceSet Journalled;
            if (DecodeSet(ReadWhole(Set.Journal), Journalled))
                RollForward(Journalled);
            else
                DropStaged(Set);
            RemovePlans(Set);
        } else if (QFileInfo::exists(Journal)) {
            // Every plan is gone: the renames were done, only the journal is left.
            if (DecodeSet(ReadWhole(Journal), Set))
                RollForward(Set);
            QFile::remove(Journal);
        }
        QFile::remove(Plan + QStringLiteral(".tmp"));
        QFile::remove(Journal + QStringLiteral(".tmp"));
    } catch (...) {
        LogSwallowedError(QStringLiteral("Ersetzen von Tabellen in %1 nicht abgeschlossen").arg(Dir));
    }
}

}  // namespace EngineSql

void Storage::SetReplacementProbe(ReplacementProbe NewProbe)
{
    EngineSql::Probe = NewProbe;
}

void Storage::ReplaceTables(const std::vector<TableReplacement>& Set)
{
    using namespace EngineSql;
    if (Set.empty())
        return;
    std::vector<SqlFolder*> Folders;
    ReplaceSet Plan;
    std::vector<std::unique_ptr<ExclusiveHold>> Holds;
    for (const TableReplacement& R : Set) {
        auto* F = dynamic_cast<SqlFolder*>(R.Folder);
        if (!F)
            DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht ersetzt werden.").arg(R.TableName));
        if (Plan.Journal.isEmpty())
            Plan.Journal = QDir(F->Folder()).filePath(JournalFileName);
        F->CheckNotOpen(R.TableName);
        ReplaceEntry E;
        E.Target = F->ReplacementTarget(R.TableName, E.Staged);
        for (const ReplaceEntry& Other : Plan.Entries)
            if (QFileInfo(Other.Target).absoluteFilePath() == QFileInfo(E.Target).absoluteFilePath())
                DatabaseError(QStringLiteral("Die Tabelle %1 ist doppelt angegeben.").arg(R.TableName));
        Holds.push_back(std::make_unique<ExclusiveHold>(E.Target, R.TableName));
        Folders.push_back(F);
        Plan.Entries.push_back(E);
    }
    const QStringList PlanFolders = FoldersOf(Plan);
    for (const QString& Dir : PlanFolders) {
        FinishReplacement(Dir);
        if (QFileInfo::exists(QDir(Dir).filePath(PlanFileName)) || QFileInfo::exists(QDir(Dir).filePath(JournalFileName)))
            DatabaseError(QStringLiteral("In %1 werden gerade Tabellen ersetzt.").arg(QDir::toNativeSeparators(Dir)),
                          TDbErrorKind::TableInUse);
    }
    LockedPlans Locked;
    const QByteArray PlanText = EncodeSet(Plan);
    try {
        for (const QString& Dir : PlanFolders)
            Locked.Fds.push_back(WriteInOneStep(QDir(Dir).filePath(PlanFileName), PlanText, true));
        for (size_t i = 0; i < Set.size(); ++i) {
            ProbeStep("stage", static_cast<int>(i));
            Folders[i]->StageReplacement(Set[i].FileName, Set[i].TableName, Plan.Entries[i].Target, Plan.Entries[i].Staged);
        }
        ProbeStep("journal", -1);
        WriteInOneStep(Plan.Journal, PlanText, false);
    } catch (...) {
        DropStaged(Plan);
        RemovePlans(Plan);
        throw;
    }
    // From here on the set is decided; a failure is finished by the next open.
    RollForward(Plan);
    ProbeStep("cleanup", -1);
    RemovePlans(Plan);
}

std::unique_ptr<Storage::SessionStore> Storage::CreateSessionStore()
{
    return std::make_unique<EngineSql::SqlSession>();
}
