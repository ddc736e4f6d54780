#pragma once
// The database engine's set-up before any table opens, and the check that the
// data path suits the installation. The engine settings come from the maker's
// machine ini; the site ini can switch the set-up and the check off.
//
// Every failure is reported to the user in an error box with a single Cancel
// button and comes back as false; the program entry then ends the program.
#include <QString>

#include <functional>
#include <optional>

// ---- Ini lookups of the program entry

// FileName in the program folder when a file of that name exists there (in any
// case), else in the Windows folder. A missing key, or any error, gives true.
bool ReadIniBool(const QString& FileName, const QString& Section, const QString& Key);
// The same lookup; a missing key or any error gives "", and "" becomes the
// program folder's "Daten".
QString ReadIniString(const QString& FileName, const QString& Section, const QString& Key);

// ---- Engine settings

// [BDE_Config] of the maker's machine ini, read once when the program starts.
struct TBdeConfig {
    int MinVersion = 451;  // BDE_MinVersn: the engine version times 100
    QString PdxLevel = QStringLiteral("7");
    QString BlockSize = QStringLiteral("16384");
    QString FillFactor = QStringLiteral("90");
    QString LangDriver = QStringLiteral("intl");
    // A Windows value unless a site sets a folder of this machine; GetNetDir
    // may replace it for the rest of the run.
    QString LocalNetDir = QStringLiteral("C:\\Programme\\Borland");
};
extern TBdeConfig BdeConfig;
// Fills BdeConfig from "Kalvor.ini" in the Windows folder; missing keys and an
// unreadable file keep the defaults.
void LoadBdeConfig();

// The Paradox driver settings InitBde gave the engine. Block size and fill
// factor have no effect on our storage; they are kept because the site set them.
struct TParadoxDriverSettings {
    QString NetDir;
    int Level = 7;
    int BlockSize = 16384;
    int FillFactor = 90;
    QString LangDriver = QStringLiteral("intl");  // "intl": the engine's German collation
};
extern TParadoxDriverSettings ParadoxDriver;

// ---- Questions to the engine and the machine, answered by tests

// The engine's version number times 100; nullopt when the engine cannot tell.
using TEngineVersionProbe = std::function<std::optional<int>()>;
// Whether the root of a drive ("E:\") is a fixed or a network drive.
using TDriveProbe = std::function<bool(const QString& Root)>;
// Whether a path lies on a network file system (NFS, CIFS/SMB).
using TNetworkFileSystemProbe = std::function<bool(const QString& Path)>;
// An empty function returns to the real answer.
void SetEngineVersionProbe(TEngineVersionProbe Probe);          // test seam
void SetDriveProbe(TDriveProbe Probe);                          // test seam
void SetNetworkFileSystemProbe(TNetworkFileSystemProbe Probe);  // test seam

bool IsOnNetworkFileSystem(const QString& Path);

// ---- Set-up and checks

// "5.01" for 501; "Unbekannt" when the engine cannot tell.
QString GetBdeVersionText();
// Checks the engine version against BDE_MinVersn and gives the engine the
// Paradox driver settings and the network control directory of DataPath.
// Empty AppName: the application's title; empty DataPath: the program
// folder's "Daten".
bool InitBde(QString AppName, QString DataPath);
// The network control directory for a data path: a UNC path's \\server\share,
// the root of a fixed or network drive D: to Z:, else BdeConfig.LocalNetDir.
// A folder of this machine is created; raises EInOutError when it cannot be.
QString GetNetDir(const QString& DataPath);
// Chooses and creates the engine's private directory (Daruze.ini [Vorgaben]
// PrivWin); errors are ignored.
void SetupPrivateDir();
// Whether DataPath holds the table FileName and is absolute; in single-user
// operation it must not lie on a network file system.
bool CheckDataPath(QString AppName, QString DataPath, const QString& FileName, bool MultiUser);
