#pragma once
// Where the figures about this machine come from: the os-release, meminfo,
// cpuinfo and mounts texts, the kernel release, the names, and the space of a
// file system. The About box and the system-information component read them
// through this interface, so tests hand in a machine of their own.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct TDiskSpace {
    std::uint64_t Size = 0;   // bytes
    std::uint64_t Free = 0;   // bytes available to the user
};

class TSysInfoSource {
public:
    virtual ~TSysInfoSource() = default;
    virtual QString OsReleaseText() const = 0;   // the os-release file
    virtual QString KernelRelease() const = 0;
    virtual QString MemInfoText() const = 0;     // the meminfo file
    // The file system of the current folder; none when it cannot be read.
    virtual std::optional<TDiskSpace> CurrentDisk() const = 0;
    virtual QString UserName() const = 0;
    virtual QString ComputerName() const = 0;

    // Sources that serve only the About box may leave these out.
    virtual QString CpuInfoText() const { return {}; }   // the cpuinfo file
    virtual QString MountsText() const { return {}; }    // the mount table, as /proc/self/mounts
    // The file system holding Path; none when it cannot be read.
    virtual std::optional<TDiskSpace> DiskSpace(const QString& Path) const
    {
        Q_UNUSED(Path);
        return std::nullopt;
    }
};

// This machine's figures.
const TSysInfoSource& MachineSysInfo();

// A mounted medium that can be taken out: a CD or DVD, a floppy disk, or a
// stick or card that the desktop mounted below /media or /run/media.
struct TRemovableMedium {
    QString Device;
    QString MountPoint;
    bool Optical = false;   // a CD or DVD
};

// The removable media of a mount table, in mount order. They stand for the
// drive letters after C: (D:, E:, ...) wherever a Windows drive is asked for.
QList<TRemovableMedium> RemovableMedia(const QString& MountsText);

// The drive letters the removable media of a mount table stand for: "D:" for
// the first in mount order, "E:" for the second, and so on up to "Z:".
QStringList RemovableDriveLetters(const QString& MountsText);
