/*
 * Reads the engine settings from the ini, hands the engine its driver settings and directories,
 * and checks the data path before tables are opened. LoadBdeConfig has to run before InitBde,
 * because InitBde takes its minimum version, driver values and fallback network directory from the
 * shared BdeConfig. InitBde passes the data path through GetNetDir, which may write a drive root
 * back into BdeConfig, and then publishes the result in ParadoxDriver and the default session.
 * SetupPrivateDir and CheckDataPath don't use BdeConfig and stand on their own.
 */
#include "core/_InitBDE_.h"
#include "core/ExecutableName.h"

#include "core/PrGlobal.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

#include <cstdint>

// Holds the built-in defaults until LoadBdeConfig replaces it as a whole; GetNetDir may later
// change LocalNetDir.
TBdeConfig BdeConfig;
TParadoxDriverSettings ParadoxDriver;

namespace {

// The data engine does not report a version of its own yet; it stands as 5.00.
constexpr int DataEngineVersion = 500;

TEngineVersionProbe EngineVersionProbe;
TDriveProbe DriveProbe;
TNetworkFileSystemProbe NetworkFileSystemProbe;

const QString InitBdeAdvice = QStringLiteral("Installieren Sie entweder das letzte Update oder die BDE, die sich\r"
                                             "auf der Update-CD im Verzeichnis \"Tools\\BDE451\" befindet.");
const QString DataPathAdvice = QStringLiteral("Installieren Sie entweder das letzte Update oder überprüfen\r"
                                              "Sie die Ini-Konfigurationsdatei im Programmverzeichnis.");

QString IniLookup(const QString& FileName)
{
    QString Found;
    if (FindFileNoCase(JoinPath(ProgramDir(), FileName), Found))
        return Found;
    return JoinPath(WindowsDir(), FileName);
}

bool StatfsSaysNetwork(const QString& Path)
{
    // A path that statfs cannot query, such as one that does not exist, counts as local.
    // DataPathFault then goes on to HoldsTable, which reports the missing folder.
    struct statfs Info {};
    if (statfs(QFile::encodeName(Path).constData(), &Info) != 0)
        return false;
    // The type and sign of f_type differ between platforms. The cast keeps values with the top bit
    // set, such as 0xFF534D42, equal to the unsigned constants.
    switch (static_cast<std::uint32_t>(Info.f_type)) {
    case 0x6969u:      // NFS
    case 0x517Bu:      // SMB
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
        return true;
    default:
        return false;
    }
}

// Without a probe the answer is the constant, so the "no version" branches in GetBdeVersionText
// and InitBde are reached only through a probe that returns nullopt.
std::optional<int> EngineVersion()
{
    if (EngineVersionProbe)
        return EngineVersionProbe();
    return DataEngineVersion;
}

// Linux knows no drive letters; only a test makes a drive fixed.
bool IsFixedOrNetworkDrive(const QString& Root)
{
    return DriveProbe && DriveProbe(Root);
}

// The first digit, and the second and third: 450 gives "4" and "50".
QString MajorDigit(int Version)
{
    return QString::number(Version).left(1);
}

QString MinorDigits(int Version)
{
    // Working on the digits as text keeps a leading zero: 501 gives "01", where arithmetic would
    // give 1.
    return QString::number(Version).mid(1, 2);
}

// Fills empty names in place. InitBde and CheckDataPath take their strings by value, so the
// caller's own strings stay unchanged.
void DefaultStartNames(QString& AppName, QString& DataPath)
{
    if (AppName.isEmpty())
        AppName = ApplicationTitle();
    if (DataPath.isEmpty())
        DataPath = JoinPath(ProgramDir(), QStringLiteral("Daten"));
}

// The result is false in every case, so a check can report and fail in one return statement.
bool ReportStartError(const QString& AppName, const QString& Report, const QString& Advice)
{
    MessageBeep(TBeepKind::Error);
    MessageDlg(QStringLiteral("Beim Start von ") + AppName + QStringLiteral(" ist ein Fehler aufgetreten:\r\r") + Report +
                   QStringLiteral("\r\r") + Advice,
               mtError, mbCancel);
    return false;
}

int DriverNumber(const QString& Value, const QString& Name)
{
    // Surrounding blanks are accepted, so " 7 " gives 7. An empty or non-numeric text throws,
    // because toInt alone would quietly deliver 0.
    bool Ok = false;
    const int Number = Value.trimmed().toInt(&Ok);
    if (!Ok)
        throw EConvertError(QStringLiteral("Ungültiger Wert für %1: %2").arg(Name, Value));
    return Number;
}

void ConfigureParadoxDriver(const QString& DataPath)
{
    // Collected in a local first: if a number cannot be converted, ParadoxDriver and the session's
    // NetFileDir keep their previous values. GetNetDir has already run by then, so a folder it
    // created or a LocalNetDir it replaced remains.
    TParadoxDriverSettings Driver;
    Driver.NetDir = GetNetDir(DataPath);
    Driver.Level = DriverNumber(BdeConfig.PdxLevel, QStringLiteral("LEVEL"));
    Driver.BlockSize = DriverNumber(BdeConfig.BlockSize, QStringLiteral("BLOCK SIZE"));
    Driver.FillFactor = DriverNumber(BdeConfig.FillFactor, QStringLiteral("FILL FACTOR"));
    Driver.LangDriver = BdeConfig.LangDriver;
    ParadoxDriver = Driver;
    // Our locks live beside the tables; the engine keeps the folder for callers only.
    TSession::Default().NetFileDir = Driver.NetDir;
}

// \\server\share: up to, not including, the fourth backslash.
QString UncShare(const QString& Path)
{
    // The two leading backslashes count as well: in \\srv\share\data the fourth one follows
    // "share", which gives \\srv\share. A path with fewer than four is returned whole.
    int Backslashes = 0;
    for (int i = 0; i < Path.size(); ++i)
        if (Path[i] == QLatin1Char('\\') && ++Backslashes == 4)
            return Path.left(i);
    return Path;
}

bool OnDriveDToZ(const QString& Path)
{
    if (Path.size() < 2 || Path[1] != QLatin1Char(':'))
        return false;
    // Lower case is accepted, so "e:" qualifies. C: is left out, and a path there keeps the
    // configured LocalNetDir.
    const QChar Letter = Path[0].toUpper();
    return Letter >= QLatin1Char('D') && Letter <= QLatin1Char('Z');
}

// A Windows value such as "C:\Programme\Borland" is kept as data; only a
// folder of this machine is created.
void CreateIfLocalFolder(const QString& Folder)
{
    // On Linux neither "C:\Programme\Borland" nor \\server\share is an absolute path, so both are
    // skipped. mkpath also succeeds when the folder already exists.
    if (QDir::isAbsolutePath(Folder) && !QDir().mkpath(Folder))
        throw EInOutError(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(Folder));
}

// The engine raises for a folder it cannot open; for the check that is a
// missing data path like any other.
bool HoldsTable(const QString& DataPath, const QString& FileName)
{
    try {
        TDatabase Folder;
        Folder.SetDirectory(DataPath);
        Folder.Open();
        return Folder.TableExists(FileName);
    } catch (const EDatabaseError&) {
        return false;
    }
}

// Returns the first fault found, or an empty string when the path is fine. The form of the path is
// tested before the folder is opened, so a relative path gets the message for its installation
// type and not the one for a missing folder. A local absolute path is accepted for several users
// too.
QString DataPathFault(const QString& DataPath, const QString& FileName, bool MultiUser)
{
    const bool Absolute = QDir::isAbsolutePath(DataPath);
    if (MultiUser && !Absolute)
        return QStringLiteral("Der Datenpfad ist für eine Mehrplatzversion nicht korrekt eingestellt!");
    if (!MultiUser && (!Absolute || IsOnNetworkFileSystem(DataPath)))
        return QStringLiteral("Der Datenpfad ist für eine Einzelplatzversion nicht korrekt eingestellt!");
    if (!HoldsTable(DataPath, FileName))
        return QStringLiteral("Der Datenpfad ist nicht vorhanden oder nicht korrekt eingestellt!");
    return QString();
}

}  // namespace

bool ReadIniBool(const QString& FileName, const QString& Section, const QString& Key)
{
    try {
        return TIniFile(IniLookup(FileName)).ReadBool(Section, Key, true);
    } catch (const std::exception&) {
        return true;
    }
}

QString ReadIniString(const QString& FileName, const QString& Section, const QString& Key)
{
    QString Value;
    try {
        Value = TIniFile(IniLookup(FileName)).ReadString(Section, Key, QString());
    } catch (const std::exception&) {
        Value.clear();
    }
    return Value.isEmpty() ? JoinPath(ProgramDir(), QStringLiteral("Daten")) : Value;
}

void LoadBdeConfig()
{
    // D serves twice: as the fallback for each single key, and as the full replacement after an
    // exception. A read that fails halfway therefore never leaves a mixture of file values and
    // defaults.
    const TBdeConfig D;
    TBdeConfig C;
    try {
        const TIniFile Ini(KalvorIniFileName());
        const QString Section = QStringLiteral("BDE_Config");
        C.MinVersion = Ini.ReadInteger(Section, QStringLiteral("BDE_MinVersn"), D.MinVersion);
        C.PdxLevel = Ini.ReadString(Section, QStringLiteral("BDE_PdxLevel"), D.PdxLevel);
        C.BlockSize = Ini.ReadString(Section, QStringLiteral("BDE_BlockSiz"), D.BlockSize);
        C.FillFactor = Ini.ReadString(Section, QStringLiteral("BDE_FillFact"), D.FillFactor);
        C.LangDriver = Ini.ReadString(Section, QStringLiteral("BDE_LangDriv"), D.LangDriver);
        C.LocalNetDir = Ini.ReadString(Section, QStringLiteral("Local_NetDir"), D.LocalNetDir);
    } catch (const std::exception&) {
        C = D;
    }
    BdeConfig = C;
}

void SetEngineVersionProbe(TEngineVersionProbe Probe)
{
    EngineVersionProbe = std::move(Probe);
}

void SetDriveProbe(TDriveProbe Probe)
{
    DriveProbe = std::move(Probe);
}

void SetNetworkFileSystemProbe(TNetworkFileSystemProbe Probe)
{
    NetworkFileSystemProbe = std::move(Probe);
}

bool IsOnNetworkFileSystem(const QString& Path)
{
    return NetworkFileSystemProbe ? NetworkFileSystemProbe(Path) : StatfsSaysNetwork(Path);
}

QString GetBdeVersionText()
{
    const std::optional<int> Version = EngineVersion();
    if (!Version)
        return QStringLiteral("Unbekannt");
    return MajorDigit(*Version) + QLatin1Char('.') + MinorDigits(*Version);
}

bool InitBde(QString AppName, QString DataPath)
{
    // Must come first, since each error report below names the application.
    DefaultStartNames(AppName, DataPath);
    const std::optional<int> Version = EngineVersion();
    if (!Version)
        return ReportStartError(AppName, QStringLiteral("Die benötigte BDE wurde nicht korrekt installiert!"), InitBdeAdvice);
    // With the default minimum of 451, version 500 passes, while 450 is refused and shown as 4.50.
    if (*Version < BdeConfig.MinVersion)
        return ReportStartError(AppName,
                                QStringLiteral("Durch eine andere Anwendung wurde eine ältere BDE (%1.%2) installiert!")
                                    .arg(MajorDigit(*Version), MinorDigits(*Version)),
                                InitBdeAdvice);
    try {
        ConfigureParadoxDriver(DataPath);
    } catch (const std::exception&) {
        return ReportStartError(AppName, QStringLiteral("Die benötigte BDE konnte nicht korrekt initialisiert werden!"),
                                InitBdeAdvice);
    }
    return true;
}

QString GetNetDir(const QString& DataPath)
{
    QString Result;
    if (DataPath.startsWith(QLatin1String("\\\\"))) {
        Result = UncShare(DataPath);
    } else {
        // For "e:\Daten" on a drive the probe confirms, LocalNetDir becomes "e:\", with the
        // letter's case kept. The change lasts: a later call with a path such as "/srv/daten" also
        // returns "e:\", until LoadBdeConfig runs again.
        if (OnDriveDToZ(DataPath) && IsFixedOrNetworkDrive(DataPath.left(2) + QLatin1Char('\\')))
            BdeConfig.LocalNetDir = DataPath.left(2) + QLatin1Char('\\');
        Result = BdeConfig.LocalNetDir;
    }
    CreateIfLocalFolder(Result);
    return Result;
}

void SetupPrivateDir()
{
    // A missing PrivWin key reads as true and selects the Windows folder. Only that branch adds
    // the executable's name, which gives each program its own subfolder.
    const QString Dir = ReadIniBool(QStringLiteral("Daruze.ini"), QStringLiteral("Vorgaben"), QStringLiteral("PrivWin"))
                            ? JoinPath(WindowsDir(), QStringLiteral("Temp/Privat"), ExecutableBaseName())
                            : JoinPath(ProgramDir(), QStringLiteral("Priv"));
    // If the folder cannot be created, the session keeps the private directory it had.
    if (QDir().mkpath(Dir))
        TSession::Default().PrivateDir = Dir;
}

bool CheckDataPath(QString AppName, QString DataPath, const QString& FileName, bool MultiUser)
{
    DefaultStartNames(AppName, DataPath);
    const QString Fault = DataPathFault(DataPath, FileName, MultiUser);
    if (!Fault.isEmpty())
        return ReportStartError(AppName, Fault, DataPathAdvice);
    return true;
}
