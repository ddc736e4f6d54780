// Which mounts count as removable media, and this machine's figures.
#include "platform/os/SysInfoSource.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(RemovableMedia, OpticalDrivesFloppiesAndDesktopMountsInMountOrder)
{
    // The text has the form of /proc/mounts, where a blank inside a path is written as the octal
    // escape \040. System, root, boot and network mounts are mixed in and must be left out, even
    // though /boot/efi has the same vfat file system as the USB stick.
    const QString Mounts = QStringLiteral(
        "sysfs /sys sysfs rw,nosuid 0 0\n"
        "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
        "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
        "/dev/sdb1 /run/media/anna/USB\\040STICK vfat rw,nosuid 0 0\n"
        "/dev/sr0 /mnt/cd iso9660 ro 0 0\n"
        "//server/praxis /mnt/praxis cifs rw 0 0\n"
        "/dev/fd0 /mnt/floppy vfat rw 0 0\n"
        "/dev/loop3 /media/anna/Abbild udf ro 0 0\n"
        "/dev/sdc1 /media/anna/KARTE exfat rw 0 0\n");
    // The order is that of the mount lines. A medium counts by its device, as /dev/sr0 and
    // /dev/fd0 do under /mnt, or by a mount point below /media or /run/media.
    const struct {
        const char* Device;
        const char* MountPoint;
        bool Optical;
    } Expected[] = {
        {"/dev/sdb1", "/run/media/anna/USB STICK", false},
        {"/dev/sr0", "/mnt/cd", true},
        {"/dev/fd0", "/mnt/floppy", false},
        {"/dev/loop3", "/media/anna/Abbild", true},   // a DVD image: its file system says optical
        {"/dev/sdc1", "/media/anna/KARTE", false},
    };
    const QList<TRemovableMedium> Media = RemovableMedia(Mounts);
    // A wrong count has to stop the test, because the loop uses the same index on Expected.
    ASSERT_EQ(Media.size(), qsizetype(std::size(Expected)));
    for (qsizetype I = 0; I < Media.size(); ++I) {
        SCOPED_TRACE(Expected[I].Device);
        EXPECT_EQ(Media[I].Device, QString::fromUtf8(Expected[I].Device));
        EXPECT_EQ(Media[I].MountPoint, QString::fromUtf8(Expected[I].MountPoint));
        EXPECT_EQ(Media[I].Optical, Expected[I].Optical);
    }
    EXPECT_TRUE(RemovableMedia(QString()).isEmpty());
}

TEST(MachineSysInfo, ReadsThisMachinesRootFileSystemAndTexts)
{
    const TSysInfoSource& Machine = MachineSysInfo();
    const std::optional<TDiskSpace> Root = Machine.DiskSpace(QStringLiteral("/"));
    ASSERT_TRUE(Root.has_value());
    EXPECT_GT(Root->Size, 0u);
    EXPECT_LE(Root->Free, Root->Size);
    // A path that does not exist gives no value, which keeps it apart from a full disk with zero
    // bytes free.
    EXPECT_FALSE(Machine.DiskSpace(QDir::tempPath() + QStringLiteral("/gibt/es/nicht")).has_value());
    EXPECT_TRUE(Machine.MemInfoText().contains(QStringLiteral("MemTotal:")));
    EXPECT_FALSE(Machine.MountsText().isEmpty());
    EXPECT_FALSE(Machine.KernelRelease().isEmpty());
}
