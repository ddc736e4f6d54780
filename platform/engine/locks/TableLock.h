#pragma once
// Open modes and record locks of one table file between processes: byte
// locks of the process's one open file description (F_OFD_SETLK) on the lock
// file "<table file>.lck". The kernel drops them with the process, so a
// crashed station leaves no stale lock. Cursors of one process share the
// description and count their holds; only another process's lock conflicts
// in the kernel, this process's own cursors conflict through the counts.
// Nothing waits on these locks. Writers of the file take turns through a
// further byte: a process waiting for the file's write lock holds a read
// lock on it, and a process about to write while another waits steps back
// for a moment, so a steady writer cannot starve another station.
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace EngineLocks {

class TableLock {
public:
    // The lock of a table file for this process; every alias and path that
    // reaches the file gets the same one.
    static std::shared_ptr<TableLock> For(const QString& TableFile);
    // Removes the lock file of a table file that is gone for good (a scratch
    // table renamed or dropped), unless a cursor of this process or any lock
    // of another process still uses it.
    static void RemoveUnused(const QString& TableFile);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // False when refused: another process holds the table exclusively, or
    // (exclusive) anyone else has it open.
    bool OpenShared();
    bool OpenExclusive();
    void CloseShared();
    void CloseExclusive();

    // A hold for an operation that replaces or restructures the table: false
    // while any cursor but the caller's own OwnOpens has the table open.
    bool Hold(int OwnOpens);
    void Release();

    bool LockRow(int64_t RowId);
    void UnlockRow(int64_t RowId);
    // Whether any row is locked, by this process or another: one check for
    // a run over many rows instead of a lock per row.
    bool AnyRowLocked() const;

    // Announces that this process waits for the file's write lock.
    void BeginWait();
    void EndWait();
    // Before a write: gives a waiting process its turn, for at most MaxMs.
    void YieldToWaiters(int MaxMs);
    // Whether another process waits for the file's write lock.
    bool OtherWaiting() const;

private:
    explicit TableLock(int Fd) : Fd(Fd) {}
    bool Set(short Type, int64_t Byte);
    void RestoreOpenByte();

    int Fd;
    int Shared = 0;
    int Exclusive = 0;
    int Waiting = 0;
    std::map<int64_t, int> Rows;
};

}  // namespace EngineLocks
