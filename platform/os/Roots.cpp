/*
 * Works out the program's folders on each call, from the override set in process, then the
 * environment, then a default. The defaults build on one another: the Windows folder lies under
 * the configuration folder, and the runtime folder takes its name from the temporary one. The
 * private folders are created on demand and checked for owner and rights; failures there raise
 * EInOutError.
 */
#include "platform/os/Roots.h"
#include "platform/os/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Overrides {
    QString Program, Windows, Config, Temp;
};

Overrides& Set()
{
    static Overrides O;
    return O;
}

QString FromEnv(const char* Name)
{
    return QString::fromLocal8Bit(qgetenv(Name));
}

// Empty means that neither source names a folder, and the caller takes its default; a variable set
// to nothing counts as unset.
QString Pick(const QString& Override, const char* Env)
{
    if (!Override.isEmpty())
        return Override;
    return FromEnv(Env);
}

QString ExecutableDir()
{
    // Qt knows the program's path only once the application object exists. Before that the link in
    // /proc gives it, with the last part cut off: "/opt/q/app" becomes "/opt/q".
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// The per-user temporary folder: ours alone (mode 0700, owned by us), so no other
// user can plant or read files in it.
QString PrivateUserTemp()
{
    QString Base = QDir::tempPath() + QStringLiteral("/quorbel-%1").arg(getuid());
    QByteArray Native = QFile::encodeName(Base);
    // An existing folder is the normal case from the second call on; whose it is gets checked
    // below.
    if (mkdir(Native.constData(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(QStringLiteral("Temporärer Ordner %1 kann nicht angelegt werden").arg(Base));
    struct stat St {};
    // lstat does not follow a symbolic link, so a link under this name fails the folder test.
    if (lstat(Native.constData(), &St) != 0 || !S_ISDIR(St.st_mode) || St.st_uid != getuid())
        throw EInOutError(QStringLiteral("Temporärer Ordner %1 gehört nicht diesem Benutzer").arg(Base));
    // Takes away rights of group and others: 0755 & 0077 leaves 0055, so the folder is set to
    // 0700.
    if ((St.st_mode & 0077) != 0)
        chmod(Native.constData(), 0700);
    return Base;
}

bool IsOwnPrivateFolder(const QByteArray& Native)
{
    struct stat St {};
    return lstat(Native.constData(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == getuid()
        && (St.st_mode & 0077) == 0;
}

}  // namespace

void EnsureRuntimeDir()
{
    QByteArray Current = qgetenv("XDG_RUNTIME_DIR");
    if (Current.startsWith('/') && IsOwnPrivateFolder(Current))
        return;
    // The suffix joins the name itself, so "/tmp/quorbel-1000" gives "/tmp/quorbel-1000-runtime",
    // a sibling and not a subfolder.
    QByteArray Native = QFile::encodeName(TempDir() + QStringLiteral("-runtime"));
    if (mkdir(Native.constData(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(QStringLiteral("Laufzeitordner %1 kann nicht angelegt werden").arg(QFile::decodeName(Native)));
    if (!IsOwnPrivateFolder(Native))
        chmod(Native.constData(), 0700);
    if (!IsOwnPrivateFolder(Native))
        throw EInOutError(QStringLiteral("Laufzeitordner %1 gehört nicht diesem Benutzer").arg(QFile::decodeName(Native)));
    qputenv("XDG_RUNTIME_DIR", Native);
}

QString ProgramDir()
{
    QString Dir = Pick(Set().Program, "QUORBEL_PROGRAM_DIR");
    return Dir.isEmpty() ? ExecutableDir() : QDir::cleanPath(Dir);
}

QString ConfigDir()
{
    QString Dir = Pick(Set().Config, "QUORBEL_CONFIG_DIR");
    if (!Dir.isEmpty())
        return QDir::cleanPath(Dir);
    QString Xdg = FromEnv("XDG_CONFIG_HOME");
    if (Xdg.isEmpty())
        Xdg = QDir::homePath() + QStringLiteral("/.config");
    return Xdg + QStringLiteral("/quorbel");
}

QString WindowsDir()
{
    QString Dir = Pick(Set().Windows, "QUORBEL_WINDOWS_DIR");
    // The default follows an overridden configuration folder: "/srv/k" gives "/srv/k/windows".
    return Dir.isEmpty() ? ConfigDir() + QStringLiteral("/windows") : QDir::cleanPath(Dir);
}

QString TempDir()
{
    QString Dir = Pick(Set().Temp, "QUORBEL_TEMP_DIR");
    return Dir.isEmpty() ? PrivateUserTemp() : QDir::cleanPath(Dir);
}

void SetProgramDir(const QString& Dir) { Set().Program = Dir; }
void SetWindowsDir(const QString& Dir) { Set().Windows = Dir; }
void SetConfigDir(const QString& Dir) { Set().Config = Dir; }
void SetTempDir(const QString& Dir) { Set().Temp = Dir; }
