#pragma once
// The internal storage interface between the engine's public classes and the
// store that keeps the table files. Today's store is SQLite (one file per
// table, platform/engine/sqlite); a database server can take its place behind
// the same interface. Nothing here names SQLite.
//
// Values cross this interface in their stored form: null (an invalid
// QVariant), qint64, double, QString (text, dates as ISO text) or QByteArray
// (blobs).
#include "platform/engine/TEngineProgress.h"
#include "platform/engine/TFieldDefs.h"
#include "platform/engine/TSalvage.h"
#include "platform/os/TDateTime.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Storage {

// A buffer value (TField::Data form) in its stored form, and back.
QVariant ToStored(TFieldType Type, const QVariant& Value);
QVariant FromStored(TFieldType Type, const QVariant& Value);
// A stored date, time or date-time text as the day number; false when the
// text is none.
bool StoredToDateTime(QByteArrayView Text, TDateTime& Result);

// Absent: a column the read left out, as a walk asks only for the columns
// it reads; the row's value is read when first asked for.
enum class CellKind : uint8_t { Null, Integer, Real, Text, Blob, Absent };

// Rows read in one step, in the cursor's order. Text and blob bytes live in
// one buffer, so a block of rows costs no allocation per value. Blob cells
// carry the blob's length only; the bytes are read on demand.
class RowBlock {
public:
    struct Cell {
        CellKind Kind = CellKind::Null;
        int64_t Int = 0;  // integer value, blob length, or offset into Bytes
        double Real = 0;
        int Length = 0;   // text length in bytes
    };

    void Reset(int ColumnCount);
    int Columns() const { return ColumnCount; }
    int Count() const { return static_cast<int>(RowIds.size()); }
    int64_t RowId(int Row) const { return RowIds[static_cast<size_t>(Row)]; }
    const Cell& At(int Row, int Column) const { return Cells[static_cast<size_t>(Row * ColumnCount + Column)]; }
    QByteArrayView Text(int Row, int Column) const;
    QVariant Value(int Row, int Column) const;  // stored form; blobs give their length

    // Filled by the store.
    void AddRow(int64_t RowId);
    // A row from values in stored form, as the store would read it back.
    void AddValues(int64_t RowId, const std::vector<QVariant>& Values);
    Cell& Set(int Column);
    void SetText(int Column, const char* Data, int Length);
    void Reverse();
    void Append(const RowBlock& Other, int Row);
    void Clear() { RowIds.clear(); Cells.clear(); Bytes.clear(); }
    // Bytes the block holds, for callers that keep blocks within a budget.
    size_t Footprint() const { return RowIds.size() * sizeof(int64_t) + Cells.size() * sizeof(Cell) + Bytes.size(); }

private:
    int ColumnCount = 0;
    std::vector<int64_t> RowIds;
    std::vector<Cell> Cells;
    std::string Bytes;
};

// An order of the cursor: index fields (column numbers) with their text
// comparison, ascending or descending. No fields: insertion order.
struct Order {
    std::vector<int> Columns;
    std::vector<bool> CaseSensitive;
    bool Descending = false;
    int Size() const { return static_cast<int>(Columns.size()); }
};

using Key = std::vector<QVariant>;  // values of the leading index fields

// Inclusive bounds on the leading fields; an absent bound is open.
// A filter condition the store can test itself: comparisons of a column
// with a stored value joined by and, or and not. Every comparison is true or
// false, never unknown: a null text compares as ''; a null number passes only
// "<>".
struct Condition {
    enum class Kind { Compare, And, Or, Not } Type = Kind::Compare;
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge } Operator = Op::Eq;
    int Column = 0;
    bool Text = false;
    QVariant Value;
    std::vector<Condition> Parts;
};

struct Range {
    std::optional<Key> Start, End;
    // Rows outside the filter are left out of fetches without a skip; counts
    // and skips ignore it, so row numbers stay those of the unfiltered range.
    std::shared_ptr<const Condition> Filter;
    // Counts and skips leave out the rows outside the filter as well.
    bool FilterCounts = false;
    bool Active() const { return Start || End; }
};

// A row's place in an order: its key on every index field and its row id.
struct Position {
    Key Values;
    int64_t RowId = 0;
};

enum class SeekKind { First, Last, After, Before, AtOrAfter, Equal };

struct Seek {
    SeekKind Kind = SeekKind::First;
    Position From;     // After, Before
    Key Values;        // AtOrAfter, Equal (possibly fewer than the index fields)
};

// One search condition of Locate and Lookup.
struct Match {
    int Column = 0;
    QVariant Value;
    bool CaseInsensitive = false;
    bool Partial = false;
};

struct TableMeta {
    TFieldDefs Fields;
    TIndexDefs Indexes;
    int Level = 7;
    QByteArray PasswordSalt, PasswordHash;  // empty: no password
};

// A table to create, with its definition.
struct NewTable {
    QString Name;
    TFieldDefs Fields;
    TIndexDefs Indexes;
};

// One table file reached through one database.
class TableStore {
public:
    virtual ~TableStore() = default;
    virtual const TableMeta& Meta() const = 0;
    virtual QString FileName() const = 0;

    // Up to Limit rows of the range in the order, from the seek; Skip rows
    // are passed over first (First and Last only). With Wanted, only the
    // columns it marks are read (it marks every field of the order); the
    // others are Absent.
    virtual void Fetch(const Order& O, const Range& R, const Seek& S, int Limit, RowBlock& Out, int64_t Skip = 0,
                       const std::vector<bool>* Wanted = nullptr) = 0;
    // Rows of the range; with Before, only those before that place.
    virtual int64_t Count(const Order& O, const Range& R, const Position* Before) = 0;
    virtual bool ReadRow(int64_t RowId, RowBlock& Out) = 0;
    virtual QByteArray ReadBlob(int64_t RowId, int Column) = 0;
    // The first row in the order that meets every match; Row receives it.
    virtual std::optional<int64_t> Find(const Order& O, const Range& R, const std::vector<Match>& Matches, RowBlock& Row) = 0;
    // Whether a key lies inside the range.
    virtual bool Contains(const Order& O, const Range& R, const Key& K) const = 0;
    // Compares two stored values as the order's field compares them.
    virtual int Compare(const QVariant& A, const QVariant& B, bool CaseSensitive) const = 0;

    // Writes return when durable (or, inside a transaction, when part of it).
    // Autoincrement columns are assigned here; Values receives them.
    virtual int64_t Insert(std::vector<QVariant>& Values) = 0;
    // Seen is the row as the cursor read it (stored form): when the row is
    // gone or its key fields differ, the changed-or-deleted error is raised
    // and nothing changes.
    virtual void Update(int64_t RowId, const std::vector<QVariant>& Seen, const std::vector<QVariant>& Values,
                        const std::vector<bool>& Changed) = 0;
    virtual void Delete(int64_t RowId, const std::vector<QVariant>& Seen) = 0;

    // Open modes and record locks between processes; false when refused.
    virtual bool LockOpen(bool Exclusive) = 0;
    virtual void UnlockOpen() = 0;
    virtual bool LockRow(int64_t RowId) = 0;
    virtual void UnlockRow(int64_t RowId) = 0;
    // Whether any row may be locked, so that a write over many rows must
    // take each row's lock; true where the store cannot tell.
    virtual bool AnyRowLocked() { return true; }

    // Changes whenever a row of the file may have changed since: a write of
    // this process or a commit of another.
    virtual uint64_t DataVersion() = 0;
    // The DataVersion the rows of the last Fetch, Find or ReadRow were read
    // at, as the reading statements saw it, with no further look at the
    // file; 0 when they cannot tell.
    virtual uint64_t ReadVersion() const = 0;
    // Changes with every write of this process to the file; unlike
    // DataVersion it reads nothing from the file.
    virtual uint64_t LocalVersion() const = 0;
    // The DataVersion after this process's last write, where the store
    // knows it without reading the file (a file no other connection can
    // write meanwhile); 0 where it would have to ask the file.
    virtual uint64_t WrittenVersion() { return 0; }
    // Rows fetched from the file so far, by every cursor of this process.
    virtual int64_t RowsRead() const = 0;
    virtual void ResetRowsRead() = 0;
};

// The rows a query gave, kept apart from the tables it read (no lock on
// them outlives the open) and read in windows by row number, so that no
// result size fills memory.
class QueryResult {
public:
    virtual ~QueryResult() = default;
    virtual int64_t Count() const = 0;
    // Up to Limit rows from row number From (0-based); row ids are the numbers.
    virtual void Fetch(int64_t From, int Limit, RowBlock& Out) = 0;
};

// The table files of one folder, as one database reaches them.
class FolderStore {
public:
    virtual ~FolderStore() = default;
    virtual QString Folder() const = 0;
    // The file of a table name, found without regard to case; empty when none.
    virtual QString FindFile(const QString& TableName) const = 0;
    virtual QStringList TableFiles() const = 0;
    // Whether a file of the folder is a table file at all (damaged or not),
    // rather than some other file kept beside the tables.
    virtual bool IsTableFile(const QString& FileName) const = 0;
    virtual std::shared_ptr<TableStore> OpenTable(const QString& TableName) = 0;
    virtual void CreateTable(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes) = 0;
    // Creates the tables as one set: a table without a file gets one that is
    // flushed, with the folder, once at the end of the set, also when a later
    // table fails; a table with a file is replaced as CreateTable does. A crash
    // before that end may leave a new file empty or cut, so the caller keeps
    // its own note that the set is unfinished.
    virtual void CreateTables(const std::vector<NewTable>& Tables) = 0;
    virtual void DeleteTable(const QString& TableName) = 0;
    // Operations that replace or restructure a table hold it exclusively for
    // the call; OwnOpens cursors of the caller may have it open.
    virtual void EmptyTable(const QString& TableName, int OwnOpens = 0) = 0;
    virtual void RenameTable(const QString& TableName, const QString& NewName) = 0;
    virtual void AddIndex(const QString& TableName, const TIndexDef& Index, int OwnOpens = 0) = 0;
    virtual void DeleteIndex(const QString& TableName, const QString& IndexName, int OwnOpens = 0) = 0;
    // Gives the table a password (empty: none); only its salted hash is kept.
    virtual void SetPassword(const QString& TableName, const QString& Password) = 0;
    // Records the file level a table was taken over with (7: current).
    virtual void SetLevel(const QString& TableName, int Level) = 0;
    // Inside a transaction: appends every row of Source to Target in one
    // step, fields matched by name, when every shared field has the same
    // type (a text field no shorter), none is a counter and none of Target's
    // is required; returns the rows copied, or -1 when that does not hold
    // (nothing copied). Raises, copying nothing, when a row breaks a key.
    virtual int64_t CopyRows(const QString& Source, const QString& Target) = 0;
    // The checker's report on the table file: "ok" when sound.
    virtual QString CheckTable(const QString& TableName) = 0;
    // A read-only SELECT naming tables in double quotes; :name parameters are
    // bound. The result's fields take the types of the table fields they
    // come from.
    // A table with a password needs one of the passwords.
    virtual std::unique_ptr<QueryResult> Query(const QString& Sql, const std::vector<std::pair<QString, QVariant>>& Params,
                                               const QStringList& Passwords, TFieldDefs& Fields) = 0;

    // Transport: whole table files, consistent while others keep working,
    // written under a temporary name and renamed into place.
    virtual void CopyTable(const QString& TableName, FolderStore& Target, const QString& NewName,
                           const TEngineProgress& Progress) = 0;
    // Copies several tables under their names as one state: a table that
    // changed while the others were copied is copied again.
    virtual void CopyTables(const QStringList& TableNames, FolderStore& Target, const TEngineProgress& Progress) = 0;
    virtual void ExportTable(const QString& TableName, const QString& FileName) = 0;
    // Checks the file first; a damaged or foreign file leaves the table as it was.
    virtual void ImportTable(const QString& FileName, const QString& TableName) = 0;

    // Repair primitives.
    // The definition as the file holds it; indexes only where the file has them.
    virtual TableMeta Definition(const QString& TableName, int64_t& RecordCount) = 0;
    // Puts NewTable in place of TableName in one step: a crash leaves one of
    // the two complete under the name.
    virtual void SwapTable(const QString& NewTable, const QString& TableName) = 0;
    virtual void DropIndexes(const QString& TableName) = 0;
    virtual void RebuildIndexes(const QString& TableName, const TEngineProgress& Progress) = 0;
    virtual void CompactTable(const QString& TableName) = 0;
    // Reads every row that can still be read from a damaged table file into a
    // new file of the table's definition (the file's own; Fields/Indexes when
    // that can no longer be read), keeps the damaged file under "_Rekonstruktion/<date-time>"
    // with the rows that broke a unique index in KEYVIOL.DB beside it, and
    // puts the new file in place in one step.
    virtual TSalvageResult SalvageTable(const QString& TableName, const TFieldDefs* Fields, const TIndexDefs* Indexes,
                                        const TSalvageProgress& Progress) = 0;

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    virtual void LockForWrite(const QString& TableName) = 0;
};

// The store of a session: table files are shared by every database that
// reaches them, whatever alias or folder name leads there.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    virtual std::unique_ptr<FolderStore> OpenFolder(const QString& Folder) = 0;
    // A run of reads that should see one commit of every shared file it
    // reads (TReadScope); scopes nest.
    virtual void BeginReadScope() {}
    virtual void EndReadScope() {}
};

std::unique_ptr<SessionStore> CreateSessionStore();

// One checked table file to take the place of a table of a folder.
struct TableReplacement {
    FolderStore* Folder = nullptr;
    QString TableName;
    QString FileName;
};

// Puts every file in place of its table, all of them or none, even across
// folders: the files are checked and staged beside the tables, the set is
// written to a journal in the first folder in one step, then the staged
// files are renamed into place. A folder opened after a crash finishes a
// journalled set and drops the staged files of one that never got there.
// Called between steps with the phase ("stage", "rename") and the entry;
// process tests use it to stop the run at a chosen point.
using ReplacementProbe = void (*)(const char* Phase, int Entry);
void SetReplacementProbe(ReplacementProbe Probe);
void ReplaceTables(const std::vector<TableReplacement>& Set);

}  // namespace Storage
