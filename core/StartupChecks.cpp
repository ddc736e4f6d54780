#include "core/StartupChecks.h"

#include "core/_InitBDE_.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"
#include "platform/os/Version.h"

#include <QDir>

#include <utility>

std::optional<QStringList> CatalogTables;

namespace {

const QString NewerUpdateText = QStringLiteral(
    "ACHTUNG!!!\r\r"
    "Kalvor-Quorbel hat im Netzwerk eine neuere Version gefunden,\r"
    "als die, die zur Zeit auf diesem Arbeitsplatz installiert ist!\r\r"
    "Wählen Sie \"OK\", um die neuere Version jetzt einzuspielen bzw.\r"
    "\"Abbrechen\", um dies nicht zu tun.\r\r"
    "In beiden Fällen wird der Programmstart jetzt abgebrochen!\r\r"
    "Hinweis: Falls mehrere kummulative Updates in Netzwerk vorliegen,\r"
    "so werden beim nächsten Programmstart weitere Updates installiert.");

const QString RefusedAtStartText = QStringLiteral(
    "Auf die Daten konnte nicht zugegriffen werden!\r"
    "Die Daten werden von einem anderen Benutzer geprüft oder gesichert.\r"
    "Das Programm wird jetzt beendet!");

const QString OtherUsersText = QStringLiteral(
    "Es befinden sich noch andere Benutzer im Programm.\r"
    "Bitte beenden Sie Orvanta auf allen anderen Arbeitsplätzen\r"
    "und wählen Sie den gewünschten Programmpunkt erneut an.");

// "Update" + eight-character stamp + ".exe"
constexpr int StampedUpdateNameLength = 18;

// The parent of the site's data folder, with a trailing separator; empty when
// Daruze.ini, its data path or a parent is missing.
QString UpdateShareFolder()
{
    QString SiteIni, DataPath;
    try {
        if (!FindFileNoCase(JoinPath(ProgramDir(), QStringLiteral("Daruze.ini")), SiteIni))
            return QString();
        DataPath = TIniFile(SiteIni).ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), QString());
    } catch (const std::exception&) {
        return QString();
    }
    const QString Clean = QDir::cleanPath(NativePath(DataPath));
    const int Cut = Clean.lastIndexOf(QLatin1Char('/'));
    return DataPath.isEmpty() || Cut < 0 ? QString() : Clean.left(Cut + 1);
}

// The first update program, in name order, whose stamp is newer than ours.
QString NewerUpdate(const QString& Folder, const QString& OwnStamp)
{
    const QDir Dir(Folder);
    const QStringList Names = Dir.entryList({QStringLiteral("Update*.exe")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& Name : Names) {
        if (Name.size() < StampedUpdateNameLength)
            continue;
        if (Name.mid(Name.size() - 12, 8) > OwnStamp)
            return Dir.filePath(Name);
    }
    return QString();
}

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

QString VersionStampOf(const QString& Version)
{
    QString Stamp;
    for (const QString& Part : Version.split(QLatin1Char('.')))
        Stamp += Part.rightJustified(2, QLatin1Char('0'));
    return Stamp;
}

QString VersionStamp()
{
    return VersionStampOf(ProgramVersion());
}

bool CheckNetworkUpdate()
{
    const QString Share = UpdateShareFolder();
    if (Share.isEmpty() || !IsOnNetworkFileSystem(Share))
        return true;
    if (NewerUpdate(Share, VersionStamp()).isEmpty())
        return true;
    // The update is never started from here: a program on a share that any
    // station can write to would run unchecked on every station.
    MessageBeep(TBeepKind::Warning);
    MessageDlg(NewerUpdateText, mtInformation, mbOKCancel);
    return false;
}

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

TExclusiveAccess AcquireExclusiveAccess(TTable& tblZugriff)
{
    const TLockState Before = SaveAndClose(tblZugriff);
    if (OpenLockTable(tblZugriff, true, true))
        return TExclusiveAccess(tblZugriff, Before.Exclusive, Before.Active);
    Restore(tblZugriff, Before);
    ReportRefused(false);
    return TExclusiveAccess();
}

TExclusiveAccess::TExclusiveAccess(TTable& Held, bool WasExclusive, bool WasActive)
    : Table(&Held), WasExclusive(WasExclusive), WasActive(WasActive)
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

void BuildCatalogTableList()
{
    CatalogTables = QStringList{QStringLiteral("ARTIKEL"),   QStringLiteral("ARTREF"),    QStringLiteral("GZSAUSBLEND"),
                                QStringLiteral("GZSJUMBO"),  QStringLiteral("GZSJUMZEIL"), QStringLiteral("GZSGRNOT"),
                                QStringLiteral("GZSJUMSYM"), QStringLiteral("GZSKOTR"),   QStringLiteral("GZSGRUPPE"),
                                QStringLiteral("GZSMATGRU"), QStringLiteral("GZSMATVOR")};
}
