#pragma once
// A table file reached through one database: the cursor's reads as index
// seeks, and the writes.
#include "platform/engine/Storage.h"
#include "platform/engine/sqlite/SqlStore.h"

namespace EngineLocks {
class TableLock;
}

namespace EngineSql {

class SqlTable : public Storage::TableStore {
public:
    SqlTable(std::shared_ptr<SqlFile> File, SqlFolder& Folder) : F(std::move(File)), Folder(Folder) {}
    const Storage::TableMeta& Meta() const override { return F->Meta; }
    QString FileName() const override { return F->Path; }
    void Fetch(const Storage::Order& O, const Storage::Range& R, const Storage::Seek& S, int Limit,
               Storage::RowBlock& Out, int64_t Skip, const std::vector<bool>* Wanted) override;
    int64_t Count(const Storage::Order& O, const Storage::Range& R, const Storage::Position* Before) override;
    bool ReadRow(int64_t RowId, Storage::RowBlock& Out) override;
    QByteArray ReadBlob(int64_t RowId, int Column) override;
    std::optional<int64_t> Find(const Storage::Order& O, const Storage::Range& R,
                                const std::vector<Storage::Match>& Matches, Storage::RowBlock& Row) override;
    int Compare(const QVariant& A, const QVariant& B, bool CaseSensitive) const override;
    bool Contains(const Storage::Order& O, const Storage::Range& R, const Storage::Key& K) const override;
    int64_t Insert(std::vector<QVariant>& Values) override;
    void Update(int64_t RowId, const std::vector<QVariant>& Seen, const std::vector<QVariant>& Values,
                const std::vector<bool>& Changed) override;
    void Delete(int64_t RowId, const std::vector<QVariant>& Seen) override;
    bool LockOpen(bool Exclusive) override;
    void UnlockOpen() override;
    bool LockRow(int64_t RowId) override;
    void UnlockRow(int64_t RowId) override;
    bool AnyRowLocked() override;
    uint64_t DataVersion() override;
    uint64_t ReadVersion() const override { return LastRead; }
    uint64_t LocalVersion() const override { return F->LocalWrites; }
    uint64_t WrittenVersion() override;
    int64_t RowsRead() const override { return F->RowsRead; }
    void ResetRowsRead() override { F->RowsRead = 0; }

private:
    // One SQL condition with the values it binds.
    struct Where {
        std::string Sql;
        std::vector<QVariant> Values;
        void Add(const std::string& Condition, const QVariant* Value = nullptr);
    };
    struct Stage {
        Where Conditions;
    };

    const std::string& SelectList() const;
    void AddCondition(const Storage::Condition& C, Where& W) const;
    int KeyAgainstRange(const Storage::Order& O, const Storage::Range& R, const Storage::Key& K) const;
    void AddRangeConditions(const Storage::Order& O, const Storage::Range& R, Where& W) const;
    bool RangeNeedsRowCheck(const Storage::Order& O, const Storage::Range& R) const;
    int RowAgainstRange(const Storage::Order& O, const Storage::Range& R, const Storage::RowBlock& B, int Row) const;
    std::vector<Stage> Stages(const Storage::Order& O, const Storage::Seek& S, bool Down, int Fixed) const;
    // Fixed: leading fields the range holds equal, so no stage may leave them.
    void AddAfterStages(const Storage::Order& O, const Storage::Key& Values, int64_t RowId, bool Inclusive, bool Down,
                        int Fixed, std::vector<Stage>& Out) const;
    int FixedFields(const Storage::Order& O, const Storage::Range& R, const Storage::Key& From) const;
    // Columns: the table's columns in the statement's order after the row
    // id; null when it reads them all. The others are left Absent.
    void ReadRows(Statement& St, Storage::RowBlock& Out, int Limit, const std::vector<int>* Columns = nullptr);
    static void AppendMemoValue(std::string& Key, const QVariant& V);
    // Keeps the rows of a read under Key at the version the read saw.
    void Remember(const std::string& Key, const Storage::RowBlock& Rows);
    // Bounds of a file's remembered reads: a read of many rows is a walk,
    // seldom asked again, and the whole stays small beside the page cache,
    // whatever the number of distinct questions asked of the file.
    static constexpr int MemoRowLimit = 64;
    static constexpr size_t MemoByteLimit = 1 << 20;
    void RunWrite(const std::function<void(SqlFolder::Route&)>& Work, bool OneStatement);
    // The condition that a row is still the one a cursor read: its id, which
    // is never reused, and its primary key fields where the cursor read them.
    bool KnowsKey(const std::vector<QVariant>& Seen) const;
    std::string SameRow(const std::vector<QVariant>& Seen) const;
    int BindSameRow(Statement& St, int First, int64_t RowId, const std::vector<QVariant>& Seen) const;
    [[noreturn]] void RowChanged() const;
    const std::string& InsertSql(const std::string& Schema, bool Counted);
    // Inside a read scope: the read through the file's own connection keeps
    // its lock for the scope.
    void HoldForScope(const SqlFolder::Route& Rt);

    class CounterWatch;

    std::shared_ptr<SqlFile> F;
    SqlFolder& Folder;
    uint64_t LastRead = 0;
    std::shared_ptr<EngineLocks::TableLock> Lock;
    enum class OpenMode { None, Shared, Exclusive } Mode = OpenMode::None;
    mutable std::string Selected;
    struct CachedInsert {
        std::string Schema, Sql;
    };
    CachedInsert Inserts[2];
};

}  // namespace EngineSql
