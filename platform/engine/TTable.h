#pragma once
// A cursor on one table file: the current index order and range, key
// searches, and editing. It walks the index within the range without loading
// the table; a small window of rows read ahead is dropped when this process
// writes, and when another process committed since it was read: that is
// checked on the first move in a window and whenever the window refills, not
// on every move, since it costs a read of the file.
#include "platform/engine/TDataSet.h"
#include "platform/engine/TEngineProgress.h"
#include "platform/engine/TFieldDefs.h"

#include <QString>
#include <QVariantList>

#include <memory>

class TDatabase;
class TDataSource;
class TSession;

enum TTableType { ttDefault, ttParadox, ttDBase };

// BatchMove: stop at the first row that fails, or skip rows with a key
// violation and hand them back.
enum TBatchMoveMode { bmStopAtFirstError, bmSkipKeyViolations };

namespace Storage {
struct Seek;
enum class SeekKind;
}

class TTable : public TDataSet {
public:
    explicit TTable(TSession* Session = nullptr);
    ~TTable() override;

    const QString& DatabaseName() const { return Database; }
    void SetDatabaseName(const QString& Value);  // only while closed
    const QString& TableName() const { return Table; }
    void SetTableName(const QString& Value);     // only while closed
    TTableType TableType = ttDefault;
    bool ReadOnly = false;
    bool Exclusive = false;  // kept for the open modes of the locks
    TDatabase* DatabaseObject() const;
    QString DisplayName() const override;
    bool CanModify() const override;

    // The order. Setting one keeps the current row and cancels the range.
    const QString& IndexName() const { return OrderIndexName; }
    void SetIndexName(const QString& Value);
    const QString& IndexFieldNames() const { return OrderFieldNames; }
    void SetIndexFieldNames(const QString& Value);
    // The fields of the current index, in order.
    int IndexFieldCount() const;
    TField& IndexFields(int Index) const;

    // Definitions for CreateTable; Update reads them from the table file.
    TFieldDefs FieldDefs;
    TIndexDefs IndexDefs;
    void FieldDefsUpdate();
    void IndexDefsUpdate();
    void CreateTable();
    void DeleteTable();
    void EmptyTable();
    void RenameTable(const QString& NewName);
    void AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options);
    void DeleteIndex(const QString& Name);

    // Ranges: inclusive bounds on the leading index fields.
    void SetRange(const QVariantList& Start, const QVariantList& End);
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    // Bounds every key that begins with Prefix in the field after Leading,
    // whatever characters follow.
    void SetPrefixRange(const QVariantList& Leading, const QString& Prefix);
    int KeyFieldCount = 0;  // 0: the fields assigned in the key buffer

    // Keys: partial keys allowed; a miss does not move.
    bool FindKey(const QVariantList& Values);
    void FindNearest(const QVariantList& Values);
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    // Stands on the row another cursor on the same table file stands on.
    void GotoCurrent(TTable& Other);

    // Appends every row of Source, from its first, into this table: fields
    // matched by name, autoincrement values kept. Returns the rows skipped
    // for a key violation, as the values of Source's fields.
    std::vector<QVariantList> BatchMove(TDataSet& Source, TBatchMoveMode Mode, const TEngineProgress& Progress = nullptr);
    // Every commit is durable already; kept for the callers that flush.
    void FlushBuffers() {}

    // Master/detail: the detail shows the rows whose leading index fields
    // equal the master's MasterFields ("Buchungs-Nr;PlanungNr"). None, or an
    // empty field list, detaches and shows every row.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const QString& MasterFields() const { return MasterFieldNames; }
    void SetMasterFields(const QString& Value);

    // Rows fetched from the table file by every cursor of this process, so
    // tests can show that work reads a bounded number of rows.
    int64_t RowsRead() const;
    void ResetRowsRead();

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    bool InternalHasRow() const override;
    int InternalRecNo() const override;
    bool InternalSetRecNo(int Value) override;
    int InternalRecordCount() const override;
    void InternalRefresh() override;
    QVariant InternalCurrentValue(const TField& Field) const override;
    bool InternalStoredValue(const TField& Field, TStoredValue& Value) const override;
    QByteArray InternalLoadBlob(const TField& Field) const override;
    void InternalReadForEdit(std::vector<QVariant>& Values) override;
    void InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed) override;
    void InternalDelete() override;
    void InternalCancelInsert() override;
    TBookmark InternalBookmark() const override;
    bool InternalGotoBookmark(const TBookmark& Bookmark) override;
    bool InternalBookmarkValid(const TBookmark& Bookmark) const override;
    int InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const override;
    bool InternalLocate(const std::vector<const TField*>& Fields, const QVariantList& Values, TLocateOptions Options,
                        bool Move, std::vector<QVariant>* Row) override;
    void InternalInitRecord() override;
    void InternalEndEdit() override;
    void FilterChanged() override;
    int InternalVisibleCount() const override;
    bool InternalSeekVisible(int Position, bool& Found) override;
    int InternalVisiblePosition() const override;

private:
    struct Impl;
    struct MasterLink;
    friend struct MasterLink;
    std::unique_ptr<Impl> d;
    std::unique_ptr<MasterLink> Master;
    QString MasterFieldNames;
    TSession* Owner;
    QString Database;
    QString Table;
    QString OrderIndexName;
    QString OrderFieldNames;

    void CheckClosed() const;
    bool StoreFilters() const;
    bool Linked() const;
    void CheckUnlinked() const;
    void ApplyMasterRange();
    void MasterChanged();
    QVariantList MasterValues() const;
    bool SeekVisible(const Storage::Seek& S);
    void LockRow(int64_t RowId);
    void ChangeOrder();
    void BeginKeyEdit(int Buffer, bool Clear);
    QVariantList KeyFromBuffer() const;
    Storage::Seek FindKeySeek(Storage::SeekKind Kind);
    TDatabase& ConnectedDatabase() const;
};
