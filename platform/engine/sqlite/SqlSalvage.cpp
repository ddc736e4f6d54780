// The salvage of a damaged table file: its pages are read without SQLite
// (PageReader), every readable row goes into a new file of the table's
// definition, and the new file replaces the damaged one in one step. The
// damaged file is kept as it was, with the rows that broke a unique index.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/locks/TableLock.h"
#include "platform/engine/sqlite/PageReader.h"
#include "platform/engine/sqlite/SqlStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace EngineSql {

namespace {

// Gives the kind in which DataRows expects a field's values when it judges pages that no tree
// reaches. Dates and times count as text, booleans as integers, and types not listed as blobs.
Pages::ColumnKind KindOf(TFieldType Type)
{
    switch (Type) {
    case ftString:
    case ftMemo:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Pages::ColumnKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftBoolean:
        return Pages::ColumnKind::Integer;
    case ftFloat:
    case ftCurrency:
        return Pages::ColumnKind::Real;
    default:
        return Pages::ColumnKind::Blob;
    }
}

// A value of another kind gives an empty string, which ReadFileMeta treats as an unreadable name
// or type code.
QString Text(const Pages::Value& V)
{
    return V.Type == Pages::Value::Text ? QString::fromUtf8(V.Bytes) : QString();
}

// The definition and counters the file's own "meta" rows still tell.
struct FileMeta {
    // Here only Fields, Indexes and Level are filled; the password stays in the members below.
    Storage::TableMeta Meta;
    bool Complete = false;  // every field from the first on, without gaps
    // Both counters stay 0 when their row is lost; WriteRows raises them from the kept rows.
    int64_t AutoInc = 0;
    int64_t HighestRowId = 0;
    QString PasswordSalt, PasswordHash;
    QString Name;  // the file name the table was created or renamed under
};

// Takes rows of five values in the order section, pos, name, text, number and sorts them by
// section; unknown sections are passed over. Name is of use even when the fields are incomplete,
// since RefuseForeignFile looks at it first.
FileMeta ReadFileMeta(const std::vector<Pages::Row>& Rows)
{
    FileMeta Result;
    int NextField = 0;
    bool Gap = false;
    for (const Pages::Row& R : Rows) {
        const QByteArray& Section = R.Values[0].Bytes;
        const int64_t Pos = R.Values[1].Int;
        // A number that is not an integer counts as 0.
        const int64_t Number = R.Values[4].Type == Pages::Value::Integer ? R.Values[4].Int : 0;
        if (Section == "field") {
            TFieldType Type = ftUnknown;
            int Size = 0;
            // Fields have to come in the order of their positions. With positions 0, 1, 3 the
            // third row sets Gap and NextField stays 2, so the fields before the gap remain in
            // Meta but Complete becomes false and the caller does not build a table from them.
            if (Pos != NextField || !ParseFieldTypeCode(Text(R.Values[3]), Type, Size) || Text(R.Values[2]).isEmpty()) {
                Gap = true;
                continue;
            }
            Result.Meta.Fields.Add(Text(R.Values[2]), Type, Size, Number != 0);
            ++NextField;
        } else if (Section == "index") {
            Result.Meta.Indexes.Add(Text(R.Values[2]), Text(R.Values[3]), static_cast<TIndexOptions>(Number));
        } else if (Section == "level") {
            Result.Meta.Level = static_cast<int>(Number);
        } else if (Section == "autoinc") {
            Result.AutoInc = Number;
        } else if (Section == "rowid") {
            Result.HighestRowId = Number;
        } else if (Section == "name") {
            Result.Name = Text(R.Values[3]);
        } else if (Section == "password") {
            Result.PasswordSalt = Text(R.Values[2]);
            Result.PasswordHash = Text(R.Values[3]);
        }
    }
    // No field row at all is as incomplete as a gap.
    Result.Complete = !Gap && NextField > 0;
    return Result;
}

// Binds a value in the kind it was read in, whatever the field's type is. Index counts from 1.
void Bind(sqlite3_stmt* S, int Index, const Pages::Value& V)
{
    switch (V.Type) {
    case Pages::Value::Null:
        sqlite3_bind_null(S, Index);
        break;
    case Pages::Value::Integer:
        sqlite3_bind_int64(S, Index, V.Int);
        break;
    case Pages::Value::Real:
        sqlite3_bind_double(S, Index, V.Float);
        break;
    case Pages::Value::Text:
        // The explicit length keeps zero bytes inside the text, and SQLITE_TRANSIENT makes SQLite
        // take its own copy.
        sqlite3_bind_text64(S, Index, V.Bytes.constData(), sqlite3_uint64(V.Bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    case Pages::Value::Blob:
        sqlite3_bind_blob64(S, Index, V.Bytes.constData(), sqlite3_uint64(V.Bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

// Finalizes its statement when the scope is left, by an exception too. Copying is forbidden
// because two copies would finalize the same statement twice.
class StmtGuard {
public:
    StmtGuard(Connection& C, const std::string& Sql, const QString& Table) : Db(C.Handle())
    {
        // If this throws, the destructor does not run; nothing leaks, since a failed prepare
        // leaves S null.
        Check(Db, sqlite3_prepare_v2(Db, Sql.c_str(), int(Sql.size()), &S, nullptr), Table);
    }
    ~StmtGuard() { sqlite3_finalize(S); }
    StmtGuard(const StmtGuard&) = delete;
    StmtGuard& operator=(const StmtGuard&) = delete;
    sqlite3_stmt* S = nullptr;

private:
    sqlite3* Db;
};

// For the fields Nr and Name the statement has three parameters: the first is the row id, and
// field i (from 0) is parameter i + 2, as WriteRows binds them.
std::string InsertSql(const TFieldDefs& Fields)
{
    std::string Sql = "INSERT INTO data(rowid";
    for (const TFieldDef& F : Fields)
        Sql += ", " + Quote(F.Name);
    Sql += ") VALUES(?";
    for (int i = 0; i < Fields.Count(); ++i)
        Sql += ", ?";
    return Sql + ")";
}

// Writes rows into the new file's "data" in one transaction; the rows a
// unique index refuses are handed back. Counters move above every kept value.
std::vector<const Pages::Row*> WriteRows(const QString& Path, const QString& Table, const TFieldDefs& Fields,
                                         const std::vector<Pages::Row>& Rows, const FileMeta* Counters,
                                         const TSalvageProgress& Progress)
{
    // Points into the caller's Rows, which therefore must outlive the returned list.
    std::vector<const Pages::Row*> Refused;
    Connection C(Path, false, Table);
    // Takes the write lock at once instead of at the first insert.
    C.Exec("BEGIN IMMEDIATE");
    try {
        {
            // The inner block finalizes this statement and the ones below before the COMMIT.
            StmtGuard Insert(C, InsertSql(Fields), Table);
            // Without Counters, as for the file of refused rows or a definition given by the
            // caller, counting starts at 0.
            int64_t AutoInc = Counters ? Counters->AutoInc : 0;
            int64_t Highest = Counters ? Counters->HighestRowId : 0;
            for (size_t r = 0; r < Rows.size(); ++r) {
                const Pages::Row& R = Rows[r];
                // The old row id is kept, not assigned anew.
                sqlite3_bind_int64(Insert.S, 1, R.RowId);
                // Each row must bring at least as many values as there are fields; DataRows is
                // called with one kind per field.
                for (int i = 0; i < Fields.Count(); ++i)
                    Bind(Insert.S, i + 2, R.Values[size_t(i)]);
                const int Rc = sqlite3_step(Insert.S);
                sqlite3_reset(Insert.S);
                sqlite3_clear_bindings(Insert.S);
                // The low byte is the primary code, so an extended one such as 2067 (8 * 256 + 19)
                // is recognised as a constraint error too. SQLite undoes just the refused insert
                // and the transaction goes on. As rows come in ascending row ids, the one with the
                // lowest id keeps a disputed key.
                if ((Rc & 0xff) == SQLITE_CONSTRAINT) {
                    Refused.push_back(&R);
                } else if (Rc != SQLITE_DONE) {
                    Fail(C.Handle(), Rc, Table);
                } else {
                    // Refused rows do not move the counters. With a stored AutoInc of 40 and a
                    // kept value of 57 the new file gets 57; with a highest kept value of 30 it
                    // stays at 40.
                    Highest = std::max(Highest, R.RowId);
                    for (int i = 0; i < Fields.Count(); ++i)
                        if (Fields[i].DataType == ftAutoInc && R.Values[size_t(i)].Type == Pages::Value::Integer)
                            AutoInc = std::max(AutoInc, R.Values[size_t(i)].Int);
                }
                // Reports every 256th row and ends below 90: row 512 of 1024 gives 45.
                // SalvageTable reports 100 after the swap.
                if (Progress && (r % 256 == 0))
                    Progress(spRebuild, int(90 * r / Rows.size()));
            }
            // An UPDATE, so it relies on the new file's "meta" already having these rows.
            StmtGuard SetCounter(C, "UPDATE meta SET number = ? WHERE section = ? AND pos = 0", Table);
            for (auto [Section, Number] : {std::pair{"autoinc", AutoInc}, std::pair{"rowid", Highest}}) {
                sqlite3_bind_int64(SetCounter.S, 1, Number);
                sqlite3_bind_text(SetCounter.S, 2, Section, -1, SQLITE_STATIC);
                // Check takes an error code, and SQLITE_DONE is not SQLITE_OK, so success is
                // translated first.
                Check(C.Handle(), sqlite3_step(SetCounter.S) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(C.Handle()), Table);
                sqlite3_reset(SetCounter.S);
            }
            // Level and password carry over only when the file's own definition was complete, as
            // SalvageTable passes no Counters otherwise. Salt and hash are copied unchanged, so
            // the password stays the same.
            if (Counters) {
                StmtGuard Level(C, "UPDATE meta SET number = ? WHERE section = 'level' AND pos = 0", Table);
                sqlite3_bind_int64(Level.S, 1, Counters->Meta.Level);
                Check(C.Handle(), sqlite3_step(Level.S) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(C.Handle()), Table);
                if (!Counters->PasswordHash.isEmpty()) {
                    StmtGuard Password(C, "INSERT OR REPLACE INTO meta(section,pos,name,text) VALUES('password',0,?,?)", Table);
                    const QByteArray Salt = Counters->PasswordSalt.toUtf8(), Hash = Counters->PasswordHash.toUtf8();
                    sqlite3_bind_text(Password.S, 1, Salt.constData(), int(Salt.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(Password.S, 2, Hash.constData(), int(Hash.size()), SQLITE_TRANSIENT);
                    Check(C.Handle(), sqlite3_step(Password.S) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(C.Handle()),
                          Table);
                }
            }
        }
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
    return Refused;
}

// Rebuilding another table's file under this name would put that table's
// rows and fields here and pass every later check.
void RefuseForeignFile(const QString& FileName, const FileMeta& Own, const TFieldDefs* GivenFields)
{
    // A readable stored name decides alone, before the fields are looked at; the fields are
    // compared only when that name is lost.
    const QString Advice = QStringLiteral(" Löschen Sie die Datei; die Tabellenprüfung legt die Tabelle dann neu an.");
    if (!Own.Name.isEmpty()) {
        if (Own.Name.compare(FileName, Qt::CaseInsensitive) != 0)
            DatabaseError(QStringLiteral("Die Datei %1 gehört zur Tabelle %2 und wird nicht als %1 rekonstruiert.")
                                  .arg(FileName, Own.Name) +
                              Advice);
        return;
    }
    // With one of the two field lists missing there is nothing to compare, and the file is let
    // through.
    if (!Own.Complete || !GivenFields || GivenFields->Count() == 0)
        return;
    int Known = 0;
    for (const TFieldDef& F : Own.Meta.Fields)
        Known += GivenFields->IndexOf(F.Name) >= 0 ? 1 : 0;
    // Refuses when fewer than half of the file's own fields are known to the caller: 2 of 5 gives
    // 4 < 5 and is refused, 3 of 5 passes, and so does exactly half, 2 of 4.
    if (2 * Known < Own.Meta.Fields.Count())
        DatabaseError(QStringLiteral("Die Datei %1 hat die Felder einer anderen Tabelle und wird nicht als %1 rekonstruiert.")
                              .arg(FileName) +
                          Advice);
}

// The name goes down to the second; a further salvage within the same second gets the suffix -2,
// then -3, so an earlier backup is not mixed with a new one. mkpath creates the parent folder as
// well.
QString NewBackupFolder(const QString& DataFolder)
{
    const QString Base = QDir(DataFolder).filePath(QStringLiteral("_Rekonstruktion/") +
                                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString Folder = Base;
    for (int n = 2; QFileInfo::exists(Folder); ++n)
        Folder = Base + QLatin1Char('-') + QString::number(n);
    if (!QDir().mkpath(Folder))
        DatabaseError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(Folder)));
    return Folder;
}

void CopyFile(const QString& From, const QString& To)
{
    // QFile::copy does not overwrite, so an existing target has to go first. The sizes are
    // compared to notice a copy that came out short.
    QFile::remove(To);
    if (!QFile::copy(From, To) || QFileInfo(To).size() != QFileInfo(From).size())
        DatabaseError(QStringLiteral("Die Datei %1 kann nicht nach %2 gesichert werden.")
                          .arg(QDir::toNativeSeparators(From), QDir::toNativeSeparators(To)));
}

}  // namespace

// Under the table's lock the damaged file is read, a new file is written beside it and the backup
// is made; the damaged file itself is not written to before SwapTable. A failure up to there
// leaves the table as it was, though a backup folder may remain.
TSalvageResult SqlFolder::SalvageTable(const QString& TableName, const TFieldDefs* GivenFields,
                                       const TIndexDefs* GivenIndexes, const TSalvageProgress& Progress)
{
    if (TxActive)
        DatabaseError(QStringLiteral("Die Tabelle %1 kann während einer Transaktion nicht rekonstruiert werden.").arg(TableName));
    const QString Path = ExistingFile(TableName);
    const QString FileName = QFileInfo(Path).fileName();
    if (Session.IsOpen(Path))
        DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
    // KUNDEN.DB is rebuilt as RekKUNDEN.DB in the same folder.
    const QString NewName = QStringLiteral("Rek") + FileName;
    TSalvageResult Result;
    std::vector<Pages::Row> KeyViolations;
    TFieldDefs Fields;
    {
        auto Lock = EngineLocks::TableLock::For(Path);
        if (!Lock->Hold(0))
            DatabaseError(QStringLiteral("Die Tabelle %1 wird bereits verwendet.").arg(TableName), TDbErrorKind::TableInUse);
        // Gives the lock back however the block is left. It is declared after Hold succeeded, so a
        // lock that was not obtained is not released. The block ends before SwapTable runs.
        struct Release {
            std::shared_ptr<EngineLocks::TableLock>& L;
            ~Release() { L->Release(); }
        } Held{Lock};

        QFile In(Path);
        if (!In.open(QIODevice::ReadOnly))
            DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden.").arg(TableName));
        // Reader keeps a view of these bytes, not a copy, so they must live as long as it does.
        const QByteArray Bytes = In.readAll();
        In.close();
        Pages::File Reader(Bytes, Progress);
        const FileMeta Own = ReadFileMeta(Reader.MetaRows());
        RefuseForeignFile(FileName, Own, GivenFields);
        TIndexDefs Indexes;
        // The file's own definition wins over the caller's, but only when complete; a partly read
        // one is not mixed with the given fields.
        if (Own.Complete) {
            Fields = Own.Meta.Fields;
            Indexes = Own.Meta.Indexes;
        } else if (GivenFields && GivenFields->Count() > 0) {
            Fields = *GivenFields;
            Indexes = GivenIndexes ? *GivenIndexes : TIndexDefs();
        } else {
            DatabaseError(QStringLiteral("Die Definition der Tabelle %1 ist nicht mehr lesbar; sie kann nicht rekonstruiert "
                                         "werden.")
                              .arg(TableName),
                          TDbErrorKind::DamagedFile);
        }
        // One kind per field in field order, which makes Values[i] of a row belong to Fields[i].
        std::vector<Pages::ColumnKind> Kinds;
        for (const TFieldDef& F : Fields)
            Kinds.push_back(KindOf(F.DataType));
        Pages::Found Rows = Reader.DataRows(Kinds, [&Progress](int Percent) {
            if (Progress)
                Progress(spData, Percent);
        });
        // Cells found but not decoded plus rows that were not found at all: 3 unreadable and 40
        // missing give 43.
        Result.RowsLost = Rows.Unreadable + Rows.Missing;
        Result.RowsLostKnown = Rows.MissingKnown;
        // With nothing missing the number is not marked as an estimate, since the unreadable cells
        // are counted one by one.
        Result.RowsLostEstimated = Rows.Missing > 0 && Rows.MissingEstimated;
        Result.DamagedPages = Reader.DamagedPages();

        CreateTable(NewName, Fields, Indexes);
        const QString NewPath = ExistingFile(NewName);
        try {
            // The refused rows are copied, because they are needed beyond this loop and the
            // returned pointers refer to Rows.Data.
            for (const Pages::Row* R :
                 WriteRows(NewPath, NewName, Fields, Rows.Data, Own.Complete ? &Own : nullptr, Progress))
                KeyViolations.push_back(*R);
            // With 1000 rows read and 4 refused, 996 are kept and 4 reported as key violations.
            Result.RowsKept = int64_t(Rows.Data.size() - KeyViolations.size());
            Result.KeyViolations = int64_t(KeyViolations.size());
            // The backup comes after the new file is written and before the swap, so the damaged
            // file is not replaced without a copy.
            Result.BackupFolder = NewBackupFolder(Dir);
            Result.BackupFile = QDir(Result.BackupFolder).filePath(FileName);
            CopyFile(Path, Result.BackupFile);
            // A journal left beside the file may hold the pages SQLite needs to roll back an
            // unfinished change. It is copied under the backup's name, since SQLite finds a
            // journal by the name of its database.
            if (QFileInfo::exists(Path + QStringLiteral("-journal")))
                CopyFile(Path + QStringLiteral("-journal"), Result.BackupFile + QStringLiteral("-journal"));
            if (!KeyViolations.empty()) {
                SqlFolder Beside(Session, Result.BackupFolder);
                // Created without indexes, so the rows a unique index refused can be stored here.
                Beside.CreateTable(QStringLiteral("KEYVIOL.DB"), Fields, TIndexDefs());
                Result.KeyViolationFile = Beside.ExistingFile(QStringLiteral("KEYVIOL.DB"));
                WriteRows(Result.KeyViolationFile, QStringLiteral("KEYVIOL.DB"), Fields, KeyViolations, nullptr, nullptr);
            }
        } catch (...) {
            // Removes the new file and its lock file, so that no half-built table stays in the
            // data folder.
            QFile::remove(NewPath);
            QFile::remove(NewPath + QStringLiteral(".lck"));
            throw;
        }
    }
    // The new file's lock file keeps its passing name; no station knows that
    // name, so nobody can hold it, and it is not left in the data folder.
    const QString NewLock = NewFilePath(NewName) + QStringLiteral(".lck");
    try {
        SwapTable(NewName, FileName);
    } catch (...) {
        // Here too the new file must not stay behind under its passing name when the swap fails.
        QFile::remove(QDir(Dir).filePath(NewName));
        QFile::remove(NewLock);
        throw;
    }
    QFile::remove(NewLock);
    if (Progress)
        Progress(spRebuild, 100);
    return Result;
}

}  // namespace EngineSql
