#pragma once
// The checks that guard the shared data folder: a newer program update next to
// a data path on a network share, and exclusive access over the lock table
// 007Ex.db, which every running station holds open shared for its whole run.
// Also the list of catalogue tables the update path needs.
#include <QString>
#include <QStringList>

#include <optional>

class TTable;

// "7.0.3.5" gives "07000305": each part as two digits; a longer part stays whole.
QString VersionStampOf(const QString& Version);
QString VersionStamp();  // of the program's version

// False means the program must end: an update program of a newer stamp lies
// next to the data path on a network file system. The user is told and
// nothing is started. A missing or unreadable Daruze.ini means no check.
bool CheckNetworkUpdate();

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
// program (the user has been told, as by CheckExclusiveAccess(false)).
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
    friend TExclusiveAccess AcquireExclusiveAccess(TTable& tblZugriff);
    TExclusiveAccess(TTable& Held, bool WasExclusive, bool WasActive);

    TTable* Table = nullptr;
    bool WasExclusive = false;
    bool WasActive = false;
};

TExclusiveAccess AcquireExclusiveAccess(TTable& tblZugriff);

// The tables that live in a laboratory's own folder in multi-laboratory mode;
// absent until BuildCatalogTableList first runs.
extern std::optional<QStringList> CatalogTables;
void BuildCatalogTableList();
