/*
 * Works out where the single-instance guard keeps its files and who is at the other end of its
 * socket. The socket path is built from the folder, which is created and checked on each call, and
 * a stem made from the guard's message; an empty folder yields an empty path. The peer queries ask
 * the kernel, not the peer.
 */
#include "lib/jximports/system/OneInstRuntime.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MessageChars = 40;

QString BaseFolder()
{
    QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative or unset value falls through to the folder under /tmp, whose name carries the
    // user id to keep users apart.
    if (Runtime.startsWith(QLatin1Char('/')))
        return Runtime + QStringLiteral("/quorbel");
    return QStringLiteral("/tmp/quorbel-%1").arg(OwnUserId());
}

// Everything else becomes "_", including "/" and umlauts: "Büro 1" turns into "B_ro_1". Messages
// that differ only in such characters share a stem.
bool IsFileNameChar(QChar C)
{
    return (C >= QLatin1Char('a') && C <= QLatin1Char('z')) || (C >= QLatin1Char('A') && C <= QLatin1Char('Z'))
        || (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C == QLatin1Char('-') || C == QLatin1Char('.');
}

bool IsPrivateFolder(const QString& Path)
{
    struct stat St {};
    // lstat judges a symbolic link itself, not its target, so a link fails the folder test.
    if (::lstat(QFile::encodeName(Path).constData(), &St) != 0)
        return false;
    return S_ISDIR(St.st_mode) && St.st_uid == ::getuid() && (St.st_mode & 077) == 0;
}

}  // namespace

QString OneInstFolder()
{
    QString Folder = BaseFolder();
    // An existing folder is no error here; its owner and mode are checked next.
    if (::mkdir(QFile::encodeName(Folder).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsPrivateFolder(Folder) ? Folder : QString();
}

QString OneInstStem(const QString& Message, bool PathSensitive)
{
    QString Stem;
    for (QChar C : Message.left(MessageChars))
        Stem += IsFileNameChar(C) ? C : QLatin1Char('_');
    if (PathSensitive) {
        QByteArray Path = QFile::encodeName(QCoreApplication::applicationFilePath());
        // 16 hex digits keep the stem at 57 characters at most: 40 + 1 + 16.
        Stem += QLatin1Char('_')
            + QString::fromLatin1(QCryptographicHash::hash(Path, QCryptographicHash::Sha256).toHex().left(16));
    }
    return Stem;
}

QString OneInstSocketPath(const QString& Message, bool PathSensitive)
{
    QString Folder = OneInstFolder();
    if (Folder.isEmpty())
        return QString();
    return Folder + QLatin1Char('/') + OneInstStem(Message, PathSensitive) + QStringLiteral(".sock");
}

quint32 OwnUserId()
{
    return ::getuid();
}

std::optional<quint32> SocketPeerUserId(qintptr SocketDescriptor)
{
    struct ucred Cred {};
    socklen_t Length = sizeof(Cred);
    // An empty result keeps a failed query apart from user id 0, which is a real user.
    if (::getsockopt(int(SocketDescriptor), SOL_SOCKET, SO_PEERCRED, &Cred, &Length) != 0)
        return std::nullopt;
    return Cred.uid;
}

std::optional<qint64> SocketPeerProcessId(qintptr SocketDescriptor)
{
    struct ucred Cred {};
    socklen_t Length = sizeof(Cred);
    // Linux reports pid 0 for a peer that is not visible in this pid namespace; it counts as
    // unknown.
    if (::getsockopt(int(SocketDescriptor), SOL_SOCKET, SO_PEERCRED, &Cred, &Length) != 0 || Cred.pid <= 0)
        return std::nullopt;
    return Cred.pid;
}

void EndProcessNow(int ExitCode)
{
    // _exit does not flush stdio buffers, so pending output would be lost without this.
    std::fflush(nullptr);
    ::_exit(ExitCode);
}
