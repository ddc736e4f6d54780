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
    const TLockState State{Table.Exclusive, Table.Active()};
    Table.Close();
    return State;
}

// A reopen that another station's lock refuses leaves the table closed; the
// answer of the check stands.
void Restore(TTable& Table, const TLockState& State) noexcept
{
    try {
        Table.Close();
        Table.Exclusive = State.Exclusive;
        if (State.Active)
            Table.Open();
    } catch (const std::exception&) {
    }
}

// False when another station's lock refuses the mode. The engine tells a
// missing table file only by raising; that table is created, and opened only
// when OpenCreated asks for it.
bool OpenLockTable(TTable& Table, bool Exclusive, bool OpenCreated)
{
    Table.Exclusive = Exclusive;
    try {
        Table.Open();
        return true;
    } catch (const EDatabaseError& E) {
        if (E.Kind() != TDbErrorKind::TableNotFound)
            return false;
    }
    try {
        CreateLockTable(Table);
        if (OpenCreated)
            Table.Open();
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

void ReportRefused(bool AtStart)
{
    MessageBeep(TBeepKind::Warning);
    if (AtStart)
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
    const bool Opened = OpenLockTable(tblZugriff, !AtStart, false);
    Restore(tblZugriff, Before);
    if (!Opened)
        ReportRefused(AtStart);
    return Opened;
}

TExclusiveAccess AcquireExclusiveAccess(TTable& tblZugriff, bool TellUser)
{
    const TLockState Before = SaveAndClose(tblZugriff);
    if (OpenLockTable(tblZugriff, true, true))
        return TExclusiveAccess(tblZugriff, Before.Exclusive, Before.Active);
    Restore(tblZugriff, Before);
    if (TellUser)
        ReportRefused(false);
    return TExclusiveAccess();
}

TExclusiveAccess::TExclusiveAccess(TTable& Held, bool ExclusiveBefore, bool ActiveBefore)
    : Table(&Held), WasExclusive(ExclusiveBefore), WasActive(ActiveBefore)
{
}

TExclusiveAccess::TExclusiveAccess(TExclusiveAccess&& Other) noexcept
    : Table(std::exchange(Other.Table, nullptr)), WasExclusive(Other.WasExclusive), WasActive(Other.WasActive)
{
}

TExclusiveAccess& TExclusiveAccess::operator=(TExclusiveAccess&& Other) noexcept
{
    if (this != &Other) {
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
    if (Table)
        Restore(*std::exchange(Table, nullptr), TLockState{WasExclusive, WasActive});
}
