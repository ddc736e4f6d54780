/*
 * Uses the sharing mode of one table as a lock between stations: an exclusive open succeeds only
 * when nobody else has the table open, a shared one only when nobody holds it exclusively. Both
 * entry points save the table's flag and open state, close it and try the wanted mode through
 * OpenLockTable. CheckExclusiveAccess puts the saved state back at once and keeps only the answer,
 * while AcquireExclusiveAccess leaves the table open and gives the saved state to a guard that
 * restores it on release. An empty failure text stands for another station's lock and decides
 * which message the user gets.
 */
#include "core/TExclusiveAccess.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTable.h"

#include <utility>

namespace {

const QString RefusedAtStartText = QStringLiteral(
    "Auf die Daten konnte nicht zugegriffen werden!\r"
    "Die Daten werden von einem anderen Benutzer geprüft oder gesichert.\r"
    "Das Programm wird jetzt beendet!");

const QString OtherUsersText = QStringLiteral(
    "Es befinden sich noch andere Benutzer im Programm.\r"
    "Bitte beenden Sie Orvanta auf allen anderen Arbeitsplätzen\r"
    "und wählen Sie den gewünschten Programmpunkt erneut an.");

struct TLockState {
    bool Exclusive = false;
    bool Active = false;
};

TLockState SaveAndClose(TTable& Table)
{
    // Both values are read before the close, because afterwards Active() would be false.
    const TLockState State{Table.Exclusive, Table.Active()};
    Table.Close();
    return State;
}

// A reopen that another station's lock refuses leaves the table closed; the
// answer of the check stands.
void Restore(TTable& Table, const TLockState& State) noexcept
{
    try {
        // The mode is changed while the table is closed and takes effect with the reopen.
        Table.Close();
        Table.Exclusive = State.Exclusive;
        if (State.Active)
            Table.Open();
    } catch (const std::exception&) {
    }
}

// Only another station's lock refuses the mode; any other failure (a
// read-only folder, a damaged file) is told as what it is, not blamed on
// other users.
struct TOpenResult {
    bool Opened = false;
    QString Failure;  // empty when another station's lock refused
};

bool IsOtherStationsLock(const EDatabaseError& E)
{
    return E.Kind() == TDbErrorKind::TableInUse || E.Kind() == TDbErrorKind::Busy ||
           E.Kind() == TDbErrorKind::RecordLocked;
}

// The engine tells a missing table file only by raising; that table is
// created, and opened only when OpenCreated asks for it.
TOpenResult OpenLockTable(TTable& Table, bool Exclusive, bool OpenCreated)
{
    Table.Exclusive = Exclusive;
    try {
        Table.Open();
        return {true, {}};
    } catch (const EDatabaseError& E) {
        if (IsOtherStationsLock(E))
            return {false, {}};
        if (E.Kind() != TDbErrorKind::TableNotFound)
            return {false, QString::fromUtf8(E.what())};
    }
    try {
        CreateLockTable(Table);
        if (OpenCreated)
            Table.Open();
        // Also reached with the table created but still closed, so Opened then means that access
        // was granted.
        return {true, {}};
    } catch (const EDatabaseError& E) {
        return {false, IsOtherStationsLock(E) ? QString() : QString::fromUtf8(E.what())};
    }
}

void ReportRefused(bool AtStart, const QString& Failure)
{
    MessageBeep(TBeepKind::Warning);
    if (!Failure.isEmpty())
        MessageDlg(QStringLiteral("Auf die Daten konnte nicht zugegriffen werden!\r"
                                  "Die Sperrtabelle 007Ex.db kann nicht geöffnet oder angelegt werden:\r") +
                       Failure + (AtStart ? QStringLiteral("\rDas Programm wird jetzt beendet!") : QString()),
                   mtError, mbOK);
    else if (AtStart)
        MessageDlg(RefusedAtStartText, mtError, mbOK);
    else
        MessageDlg(OtherUsersText, mtWarning, mbOK);
}

}  // namespace

void CreateLockTable(TTable& tblZugriff)
{
    tblZugriff.FieldDefs.Clear();
    tblZugriff.FieldDefs.Add(QStringLiteral("Counter"), ftAutoInc);
    tblZugriff.IndexDefs.Clear();
    tblZugriff.CreateTable();
}

bool CheckExclusiveAccess(TTable& tblZugriff, bool AtStart)
{
    const TLockState Before = SaveAndClose(tblZugriff);
    // AtStart true asks for the shared mode, false for the exclusive one; a table created here
    // stays closed until Restore.
    const TOpenResult Result = OpenLockTable(tblZugriff, !AtStart, false);
    Restore(tblZugriff, Before);
    if (!Result.Opened)
        ReportRefused(AtStart, Result.Failure);
    return Result.Opened;
}

TExclusiveAccess AcquireExclusiveAccess(TTable& tblZugriff, bool TellUser)
{
    const TLockState Before = SaveAndClose(tblZugriff);
    const TOpenResult Result = OpenLockTable(tblZugriff, true, true);
    // No Restore on this path: the table stays open exclusively and the guard carries the earlier
    // state.
    if (Result.Opened)
        return TExclusiveAccess(tblZugriff, Before.Exclusive, Before.Active);
    Restore(tblZugriff, Before);
    if (TellUser)
        ReportRefused(false, Result.Failure);
    return TExclusiveAccess();
}

TExclusiveAccess::TExclusiveAccess(TTable& Held, bool ExclusiveBefore, bool ActiveBefore)
    : Table(&Held), WasExclusive(ExclusiveBefore), WasActive(ActiveBefore)
{
}

// The source's table becomes null, so its destructor restores nothing and the lock has one holder.
TExclusiveAccess::TExclusiveAccess(TExclusiveAccess&& Other) noexcept
    : Table(std::exchange(Other.Table, nullptr)), WasExclusive(Other.WasExclusive), WasActive(Other.WasActive)
{
}

TExclusiveAccess& TExclusiveAccess::operator=(TExclusiveAccess&& Other) noexcept
{
    if (this != &Other) {
        // A table already held gets its state back before the new one is taken over; without the
        // self check, this would give up the very lock being assigned.
        Release();
        Table = std::exchange(Other.Table, nullptr);
        WasExclusive = Other.WasExclusive;
        WasActive = Other.WasActive;
    }
    return *this;
}

TExclusiveAccess::~TExclusiveAccess()
{
    Release();
}

void TExclusiveAccess::Release()
{
    // Table becomes null before Restore runs, so a second Release, or the destructor after it,
    // does nothing.
    if (Table)
        Restore(*std::exchange(Table, nullptr), TLockState{WasExclusive, WasActive});
}
