/*
 * Starts a program in a working folder and reports the outcome as a number that GetErrorMessage
 * turns into text. Execute resolves the folder first, then the program within it, starts it, and
 * maps a failure to a code or tries the file association instead. Window size and position are
 * linked by callbacks: each size assignment recomputes a centred position, and the position asks
 * for the size when it centres. Neither of them is used by Execute.
 */
#include "lib/jximports/system/TJXAppExec.h"

#include "lib/jximports/system/WindowsCommandLine.h"
#include "platform/os/FileNames.h"
#include "platform/os/Process.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cerrno>
#include <map>

namespace {

// Matches "C:\" and "C:/", where removing the separator would leave a drive without its root.
bool IsDriveRoot(const QString& Path)
{
    return Path.size() == 3 && Path.at(1) == QLatin1Char(':');
}

bool IsBareName(const QString& Name)
{
    return !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'));
}

// Without a screen the size is empty, which makes SetCenter give up.
QSize PrimaryScreenSize()
{
    QScreen* Screen = QGuiApplication::primaryScreen();
    return Screen ? Screen->size() : QSize();
}

// The system's start errors in the codes the callers know from the original
// platform.
int StartErrorCode(int Error)
{
    switch (Error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOEXEC: return 11;
    // Any other system error gets the general text for a command that could not be run.
    default: return -1;
    }
}

}  // namespace

void TJXAEWSize::SetAllow(bool Value)
{
    FAllow = Value;
    Changed();
}

void TJXAEWSize::SetWidth(int Value)
{
    FWidth = qMax(1, Value);
    Changed();
}

void TJXAEWSize::SetHeight(int Value)
{
    FHeight = qMax(1, Value);
    Changed();
}

void TJXAEWSize::Changed()
{
    // The callback is empty in an object used on its own, and calling an empty std::function
    // throws.
    if (OnChange)
        OnChange();
}

void TJXAEWPosition::SetAllow(bool Value)
{
    FAllow = Value;
    // Allowing a position again does not bring centring back.
    if (!Value)
        SetCenter(false);
}

void TJXAEWPosition::SetCenter(bool Value)
{
    // Cleared first, so every early return below leaves centring off with the old coordinates in
    // place.
    FCenter = false;
    if (!Value)
        return;
    int Width = 0, Height = 0;
    if (OnGetSize)
        OnGetSize(Width, Height);
    QSize Screen = PrimaryScreenSize();
    if (Width <= 0 || Height <= 0 || Screen.isEmpty())
        return;
    // Written directly, because SetLeft and SetTop would end centring. A window of 800 x 600 on a
    // screen of 1920 x 1080 lands at 560, 240; one larger than the screen gets negative values.
    FLeft = (Screen.width() - Width) / 2;
    FTop = (Screen.height() - Height) / 2;
    FCenter = true;
}

void TJXAEWPosition::SetLeft(int Value)
{
    // Assigning the value it already has keeps centring on.
    if (Value != FLeft)
        FCenter = false;
    FLeft = Value;
}

void TJXAEWPosition::SetTop(int Value)
{
    if (Value != FTop)
        FCenter = false;
    FTop = Value;
}

TJXAppExec::TJXAppExec(QObject* Owner) : QObject(Owner)
{
    // Passing the current state back looks idle but recomputes the position for the new size, or
    // ends centring when no size is allowed any more.
    FWindowSize.OnChange = [this] { FWindowPosition.SetCenter(FWindowPosition.Center()); };
    // A size that is not allowed is reported as 0, which SetCenter refuses.
    FWindowPosition.OnGetSize = [this](int& Width, int& Height) {
        Width = FWindowSize.Allow() ? FWindowSize.Width() : 0;
        Height = FWindowSize.Allow() ? FWindowSize.Height() : 0;
    };
    // Comes after the callbacks are set, so they already run during this first reset.
    Clear();
}

TJXAppExec::~TJXAppExec() = default;

void TJXAppExec::SetExePath(const QString& Value)
{
    bool Changed = Value != FExePath;
    FExePath = Value;
    if (!Changed || Value.isEmpty() || Value == QLatin1String("\\") || Value == QLatin1String("/")
        || IsDriveRoot(Value))
        return;
    // "C:\Daten\" becomes "C:\Daten". Only one separator is removed, even if several follow each
    // other.
    if (Value.endsWith(QLatin1Char('\\')) || Value.endsWith(QLatin1Char('/')))
        FExePath.chop(1);
}

QString TJXAppExec::ExeParam() const
{
    return JoinCommandLine(FExeParams);
}

// Callers hand a whole parameter text, as the started program used to parse
// it itself; a quoted path with blanks stays one argument.
void TJXAppExec::SetExeParam(const QString& Value)
{
    FExeParams = SplitCommandLine(Value);
}

void TJXAppExec::SetExeParams(const QStringList& Value)
{
    FExeParams = Value;
}

void TJXAppExec::Clear()
{
    ExeName.clear();
    FExePath.clear();
    FExeParams.clear();
    UseShellOnError = false;
    Wait = false;
    WindowState = wsNormal;
    // Disallowing the size first ends centring through the callback, so the size assignments that
    // follow cannot move the position.
    FWindowSize.SetAllow(false);
    FWindowSize.SetWidth(1);
    FWindowSize.SetHeight(1);
    FWindowPosition.SetAllow(false);
    FWindowPosition.SetCenter(false);
    FWindowPosition.SetLeft(0);
    FWindowPosition.SetTop(0);
}

// The working folder's file wins over a program of the same name in PATH, as
// the program folder did where these names come from; its spelling on disk
// may differ in case from the stored name.
QString TJXAppExec::ProgramToStart(const QString& Folder) const
{
    // A name with a separator is already a path and is used as it stands.
    if (Folder.isEmpty() || !IsBareName(ExeName))
        return ExeName;
    QString Found;
    // Returned as an absolute path, so it does not depend on which folder is current when it is
    // resolved.
    if (FindFileNoCase(JoinPath(Folder, ExeName), Found))
        return QFileInfo(Found).absoluteFilePath();
    return ExeName;
}

// Stored folders may differ in case from the disk and use "\".
QString TJXAppExec::WorkingFolder() const
{
    QString Found;
    // A folder that is not found is still returned in native form, so that Execute can reject it
    // instead of silently starting without one.
    return FindFileNoCase(FExePath, Found) ? Found : NativePath(FExePath);
}

// A working folder that cannot be entered fails before the program is looked
// for, as it did on the original platform: nothing starts, not even by
// association.
bool TJXAppExec::WorkingFolderUsable(const QString& Folder) const
{
    QFileInfo Info(Folder);
    // For a folder, the executable bit is the right to enter it. An empty folder passes, as none
    // was asked for.
    return Folder.isEmpty() || (Info.isDir() && Info.isExecutable());
}

int TJXAppExec::Execute()
{
    QString Folder = WorkingFolder();
    if (!WorkingFolderUsable(Folder))
        return 3;
    TProcessStart Start{ProgramToStart(Folder), FExeParams, Folder};
    TProcessResult Result = Wait ? RunProcess(Start, -1) : StartProcess(Start);
    switch (Result.Status) {
    // Still possible after the check above, since the folder can change before the start.
    case TProcessStatus::WorkingDirFailed:
        return 3;
    case TProcessStatus::StartFailed:
        // Only a failed start reaches the file association; a bad working folder never does.
        return UseShellOnError ? OpenThroughShell() : StartErrorCode(Result.Error);
    // Every other status counts as success, so with Wait a program that ends with an error code
    // also gives 0.
    default:
        return 0;
    }
}

int TJXAppExec::OpenThroughShell() const
{
    // Parameters and working folder are not passed on. Any failure becomes 2, and the error of the
    // first attempt is dropped.
    return ShellOpener().Open(ExeName).Status == TProcessStatus::Started ? 0 : 2;
}

QString TJXAppExec::GetErrorMessage(int Code)
{
    static const std::map<int, QString> Texts{
        {-1, QStringLiteral("Befehl konnte nicht ausgeführt werden")},
        {0, QStringLiteral("Kein Fehler aufgetreten")},
        {1, QStringLiteral("Zu wenig Speicher oder Datei defekt")},
        {2, QStringLiteral("Datei oder Pfad nicht gefunden")},
        {3, QStringLiteral("Datei nicht gefunden")},
        {5, QStringLiteral("Pfad nicht gefunden")},
        {6, QStringLiteral("Zugriffsverletzung auf Datensegment")},
        {8, QStringLiteral("Zu wenig Speicher oder Datei defekt")},
        {10, QStringLiteral("Falsche Windows-Version")},
        {11, QStringLiteral("Keine gültige Windows-Anwendung")},
        {12, QStringLiteral("Falsches Betriebssystem")},
        {13, QStringLiteral("Falsches Betriebssystem")},
        {14, QStringLiteral("Ungültiges Dateiformat")},
        {15, QStringLiteral("Applikation benötigt Real-Mode")},
        {16, QStringLiteral("Applikation bereits geöffnet")},
        {19, QStringLiteral("Datei ist komprimiert")},
        {20, QStringLiteral("Benötigte DLL nicht gefunden")},
        {21, QStringLiteral("Applikation benötigt 32 Bit-Erweiterung")},
    };
    // Codes without an entry, such as 4 or 7, get the general text.
    auto It = Texts.find(Code);
    return It != Texts.end() ? It->second : QStringLiteral("Unbekannter Fehler");
}
