#pragma once
// Exclusive access to the shared data folder over the lock table 007Ex.db,
// which every running station holds open shared for its whole run.
#include <QString>

class TTable;

inline const QString LockTableName = QStringLiteral("007Ex.db");
// Creates the lock table of tblZugriff (closed) with its one autoincrement
// field "Counter", replacing one that exists.
void CreateLockTable(TTable& tblZugriff);

// The lock-table protocol on the host window's tblZugriff (007Ex.db). At start
// the table is reopened shared, which fails only while another station holds
// it exclusively (checking or backing up the data); at any other time it is
// reopened exclusively, which fails while any other station runs. A missing
// table is created and not opened. The table gets back its exclusive flag and
// open state; no lock is kept. A failure is told to the user and gives false.
bool CheckExclusiveAccess(TTable& tblZugriff, bool AtStart);

// The lock table held exclusively for a maintenance run, so no station can
// start between the check and the work. Empty when another station runs the
// program (the user has been told, as by CheckExclusiveAccess(false), unless
// TellUser is off because the caller has a message of its own).
// Releasing, or destroying the guard, gives tblZugriff back its exclusive flag
// and open state; the guard must not outlive the table.
class TExclusiveAccess {
public:
    TExclusiveAccess() = default;
    TExclusiveAccess(TExclusiveAccess&& Other) noexcept;
    TExclusiveAccess& operator=(TExclusiveAccess&& Other) noexcept;
    ~TExclusiveAccess();

    explicit operator bool() const { return Table != nullptr; }
    void Release();

private:
    friend TExclusiveAccess AcquireExclusiveAccess(TTable& tblZugriff, bool TellUser);
    TExclusiveAccess(TTable& Held, bool ExclusiveBefore, bool ActiveBefore);

    TTable* Table = nullptr;
    bool WasExclusive = false;
    bool WasActive = false;
};

TExclusiveAccess AcquireExclusiveAccess(TTable& tblZugriff, bool TellUser = true);
