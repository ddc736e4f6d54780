/*
 * Hands out this machine's system texts, names and disk figures, and picks the removable media out
 * of a mount table. The machine source holds no state and asks the system anew on each call. The
 * media functions work on the text they are given, so they serve any source's mount table; the
 * drive letters follow from the number of media found.
 */
#include "platform/os/SysInfoSource.h"

#include "platform/os/Names.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <sys/statvfs.h>
#include <sys/utsname.h>

namespace {

// A file that cannot be opened and an empty one both give an empty text.
QString ReadTextFile(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(File.readAll());
}

// Block counts are in units of f_frsize. f_bavail leaves out the blocks reserved for root, so Size
// minus Free can be more than what is in use.
std::optional<TDiskSpace> StatFileSystem(const QString& Path)
{
    struct statvfs Stat{};
    if (statvfs(QFile::encodeName(Path).constData(), &Stat) != 0)
        return std::nullopt;
    // 64 bits throughout: a disk of some terabytes overflows 32-bit cluster sums.
    return TDiskSpace{std::uint64_t(Stat.f_blocks) * Stat.f_frsize, std::uint64_t(Stat.f_bavail) * Stat.f_frsize};
}

class TMachineSysInfo : public TSysInfoSource {
public:
    QString OsReleaseText() const override { return ReadTextFile(QStringLiteral("/etc/os-release")); }
    QString KernelRelease() const override
    {
        utsname Names{};
        return uname(&Names) == 0 ? QString::fromLocal8Bit(Names.release) : QString();
    }
    QString MemInfoText() const override { return ReadTextFile(QStringLiteral("/proc/meminfo")); }
    std::optional<TDiskSpace> CurrentDisk() const override { return StatFileSystem(QDir::currentPath()); }
    QString UserName() const override { return GetUserName(); }
    QString ComputerName() const override { return GetComputerName(); }
    QString CpuInfoText() const override { return ReadTextFile(QStringLiteral("/proc/cpuinfo")); }
    QString MountsText() const override { return ReadTextFile(QStringLiteral("/proc/self/mounts")); }
    std::optional<TDiskSpace> DiskSpace(const QString& Path) const override { return StatFileSystem(Path); }
};

// The mount table writes blanks and the like as "\040".
QString Unescaped(const QString& Field)
{
    static const QRegularExpression Octal(QStringLiteral("\\\\([0-7]{3})"));
    QString Result = Field;
    QRegularExpressionMatch Match;
    qsizetype From = 0;
    while ((Match = Octal.match(Result, From)).hasMatch()) {
        // The three digits are octal: "040" is 32, the blank.
        const QChar Char(char16_t(Match.captured(1).toUShort(nullptr, 8)));
        Result.replace(Match.capturedStart(), Match.capturedLength(), Char);
        // Goes on behind the character just put in, so a decoded backslash never starts a new
        // escape: "\134040" ends as "\040", not as a blank.
        From = Match.capturedStart() + 1;
    }
    return Result;
}

bool IsOptical(const QString& Device, const QString& FileSystem)
{
    // The device name is not enough: a mounted disc image has a loop device and is recognised by
    // its file system.
    static const QRegularExpression Drive(QStringLiteral("^/dev/(sr|scd)\\d+$|^/dev/cdrom"));
    return Drive.match(Device).hasMatch() || FileSystem == QLatin1String("iso9660")
           || FileSystem == QLatin1String("udf");
}

bool IsRemovable(const QString& Device, const QString& MountPoint)
{
    static const QRegularExpression Floppy(QStringLiteral("^/dev/fd\\d+$"));
    return Floppy.match(Device).hasMatch() || MountPoint.startsWith(QLatin1String("/media/"))
           || MountPoint.startsWith(QLatin1String("/run/media/"));
}

}  // namespace

const TSysInfoSource& MachineSysInfo()
{
    static const TMachineSysInfo Machine;
    return Machine;
}

QList<TRemovableMedium> RemovableMedia(const QString& MountsText)
{
    QList<TRemovableMedium> Media;
    for (const QString& Line : MountsText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList Fields = Line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Device, mount point and file system type are needed; shorter lines are skipped.
        if (Fields.size() < 3)
            continue;
        // Decoded only after the split, since a decoded blank would cut the field in two.
        const QString Device = Unescaped(Fields[0]);
        const QString MountPoint = Unescaped(Fields[1]);
        const bool Optical = IsOptical(Device, Fields[2]);
        // A disc counts wherever it is mounted, other media by floppy device or by mount folder.
        if (Optical || IsRemovable(Device, MountPoint))
            Media.append({Device, MountPoint, Optical});
    }
    return Media;
}

QStringList RemovableDriveLetters(const QString& MountsText)
{
    QStringList Letters;
    // D to Z are 23 letters, so 25 media give 23 letters and the last two get none.
    const qsizetype Count = std::min<qsizetype>(RemovableMedia(MountsText).size(), 'Z' - 'D' + 1);
    for (qsizetype i = 0; i < Count; ++i)
        Letters << QString(QChar(char16_t('D' + i))) + QLatin1Char(':');
    return Letters;
}
