// The system information texts on a machine the test describes, and the busy wait.
#include "lib/jximports/system/TJXSysInfo.h"
#include "lib/jximports/system/uDelay.h"

#include "platform/os/Names.h"
#include "platform/os/TRegistry.h"
#include "tests/support/TempTree.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace {

// Checks the texts and byte counts of TJXSysInfo against figures fixed in memory, then against the
// running computer, and times the busy wait. TPracticeMachine supplies raw system texts and disk
// sizes through the TSysInfoSource interface, and a TJXSysInfo constructed over it parses, scales
// and formats them. Naming a figure in Failing makes its reader throw, which shows how far one
// failure spreads. The SysInfo tests run on the temporary-tree fixture, which supplies the Windows
// directory; the registry values of owner and company must be written by the test that wants them.
constexpr std::uint64_t SixTB = 6'000'000'000'000ull;
constexpr std::uint64_t OneAndAHalfTB = 1'500'000'000'000ull;

// A practice computer with a 6 TB disk, 16 GB of memory of which a quarter is
// free, a CD and a USB stick.
class TPracticeMachine : public TSysInfoSource {
public:
    // Matched against the name each reader passes to Read, or against "disk" in DiskSpace. A value
    // that matches none of these makes nothing throw.
    QString Failing;   // the figure that cannot be read
    // Keyed by mount path with real blanks, each entry holding total bytes and then free bytes.
    // The CD has 0 bytes free, a valid figure that must show as "0 MB" and not as an empty text.
    std::map<QString, TDiskSpace> Disks{{QStringLiteral("/"), {SixTB, OneAndAHalfTB}},
                                        {QStringLiteral("/media/anna/CDROM"), {681574400ull, 0}},
                                        {QStringLiteral("/media/anna/STICK A"), {8053063680ull, 2147483648ull}}};

    QString OsReleaseText() const override
    {
        // NAME and PRETTY_NAME differ on purpose: SysName is expected to show the longer
        // PRETTY_NAME without its quotes.
        return Read("os", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    }
    QString KernelRelease() const override { return Read("kernel", "6.1.55-1-amd64"); }
    QString MemInfoText() const override
    {
        // MemFree and MemAvailable differ so that a mix-up shows: the expected 25 % comes from
        // 4096000 of 16384000 kB, while MemFree would give about 6 %.
        return Read("mem", "MemTotal:       16384000 kB\nMemFree:         1000000 kB\nMemAvailable:    4096000 kB\n");
    }
    // Goes through DiskSpace, so the "disk" failure reaches the current drive as well.
    std::optional<TDiskSpace> CurrentDisk() const override { return DiskSpace(QStringLiteral("/")); }
    QString UserName() const override { return Read("user", "mueller"); }
    QString ComputerName() const override { return Read("computer", "EMPFANG"); }
    QString CpuInfoText() const override
    {
        // Two processors with the same model name, of which CpuType has to show one.
        return Read("cpu", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8500 CPU @ "
                           "3.00GHz\nprocessor\t: 1\nmodel name\t: Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz\n");
    }
    QString MountsText() const override
    {
        // The tmpfs row must not use up a drive letter, otherwise the CD would not be D. The
        // stick's blank is written as the mount table's octal escape \040, so its path is found in
        // Disks only after it has been unescaped.
        return Read("mounts", "/dev/sda1 / ext4 rw,relatime 0 0\n"
                              "tmpfs /run tmpfs rw,nosuid 0 0\n"
                              "/dev/sr0 /media/anna/CDROM iso9660 ro,nosuid 0 0\n"
                              "/dev/sdb1 /media/anna/STICK\\040A vfat rw,nosuid 0 0\n");
    }
    std::optional<TDiskSpace> DiskSpace(const QString& Path) const override
    {
        // A failing disk throws, whereas an unknown path returns nullopt below; the two cases
        // reach TJXSysInfo by different ways.
        if (Failing == QLatin1String("disk"))
            throw std::runtime_error("statvfs");
        const auto It = Disks.find(Path);
        return It == Disks.end() ? std::nullopt : std::optional<TDiskSpace>(It->second);
    }

private:
    // Common gate of the text readers: it throws when Name is the failing figure and otherwise
    // returns the fixed text.
    QString Read(const char* Name, const char* Text) const
    {
        if (Failing == QLatin1String(Name))
            throw std::runtime_error(Name);
        return QString::fromUtf8(Text);
    }
};

void WriteRegisteredOwner()
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The true allows the key to be created, as it does not exist beforehand. A failed ASSERT
    // leaves only this helper, not the test that called it, so the owner and company rows would
    // then fail too.
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), true));
    Reg.WriteString(QStringLiteral("RegisteredOwner"), QStringLiteral("Dr. Anna Berg"));
    Reg.WriteString(QStringLiteral("RegisteredOrganization"), QStringLiteral("Zahnarztpraxis Berg"));
}

}  // namespace

class SysInfo : public TempTreeTest {};

TEST_F(SysInfo, EveryPropertyShowsTheMachinesFiguresInItsGermanForm)
{
    WriteRegisteredOwner();
    const TPracticeMachine Machine;
    const TJXSysInfo Info(nullptr, Machine);
    // Actual values are collected while the array is built, before the first comparison. The
    // megabyte figures are rounded to the nearest whole number: 5 722 045.90 goes up to 5.722.046,
    // and 1 430 511.47 goes down to 1.430.511.
    const struct {
        const char* Name;
        QString Actual, Expected;
    } Rows[] = {
        {"NetComputer", Info.NetComputer(), QStringLiteral("EMPFANG")},
        {"NetGroup", Info.NetGroup(), QString()},
        {"NetUser", Info.NetUser(), QStringLiteral("mueller")},
        {"RegOwner", Info.RegOwner(), QStringLiteral("Dr. Anna Berg")},
        {"RegCompany", Info.RegCompany(), QStringLiteral("Zahnarztpraxis Berg")},
        {"WinDir", Info.WinDir(), Tree.WindowsDir()},
        {"WinSysDir", Info.WinSysDir(), Tree.WindowsDir() + QStringLiteral("/system")},
        {"SysName", Info.SysName(), QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
        {"SysNameCsd", Info.SysNameCsd(), QString()},
        {"SysVersion", Info.SysVersion(), QStringLiteral("6.1.55-1-amd64")},
        // "%d.%d%d.%d (%d)" with 6, 1, 0, 55, 0.
        {"SysBuild", Info.SysBuild(), QStringLiteral("6.10.55 (0)")},
        {"CpuType", Info.CpuType(), QStringLiteral("Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz")},
        // 12.288.000 of 16.384.000 kB in use: 75 %; 4.096.000 kB free: 25 %.
        {"MemGlobal", Info.MemGlobal(), QStringLiteral("16.384.000 kB (75 % benutzt)")},
        {"MemFree", Info.MemFree(), QStringLiteral("4.096.000 kB (25 % total)")},
        {"Drive", QString(Info.Drive()), QStringLiteral("C")},
        // 6 000 000 000 000 / 1 048 576 = 5 722 045,9; 1 500 000 000 000 / 1 048 576 = 1 430 511,5.
        {"DrvGlobal", Info.DrvGlobal(), QStringLiteral("5.722.046 MB")},
        {"DrvFree", Info.DrvFree(), QStringLiteral("1.430.511 MB")},
        {"DrvType", Info.DrvType(), QStringLiteral("Festplatte")},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Row.Actual, Row.Expected);
    }
}

TEST_F(SysInfo, ASixTerabyteDiskKeepsItsBytesWithout32BitOverflow)
{
    const TPracticeMachine Machine;
    const TJXSysInfo Info(nullptr, Machine);
    // 6 000 000 000 000 is far above 2^32; cut to 32 bits it would come back as 4 225 654 784.
    EXPECT_EQ(Info.DriveTotalBytes(), std::int64_t(SixTB));
    EXPECT_EQ(Info.DriveFreeBytes(), std::int64_t(OneAndAHalfTB));
}

TEST_F(SysInfo, TheTextsCannotBeSet)
{
    const TPracticeMachine Machine;
    TJXSysInfo Info(nullptr, Machine);
    // The setters may be called but must leave the texts as the machine gives them, which the
    // getters below confirm.
    Info.SetNetUser(QStringLiteral("eindringling"));
    Info.SetDrvGlobal(QStringLiteral("1 MB"));
    Info.SetReadOnlyString(QStringLiteral("x"));
    EXPECT_EQ(Info.NetUser(), QStringLiteral("mueller"));
    EXPECT_EQ(Info.DrvGlobal(), QStringLiteral("5.722.046 MB"));
}

TEST_F(SysInfo, DriveLettersAfterCAreTheRemovableMediaInMountOrder)
{
    const TPracticeMachine Machine;
    TJXSysInfo Info(nullptr, Machine);
    // Set is the letter handed in and Stored the one read back, so 'e' has to return as 'E'. A
    // Total of -1 stands for a drive without figures, whose size texts are empty. Sizes divide by
    // 1 048 576: 681574400 gives 650 MB, 8053063680 gives 7.680 MB.
    const struct {
        const char* Name;
        QChar Set, Stored;
        QString Type, Global, Free;
        std::int64_t Total;
    } Rows[] = {
        {"the CD", QLatin1Char('D'), QLatin1Char('D'), QStringLiteral("CD-ROM"), QStringLiteral("650 MB"),
         QStringLiteral("0 MB"), 681574400},
        {"the stick, its blank unescaped", QLatin1Char('e'), QLatin1Char('E'), QStringLiteral("Diskette"),
         QStringLiteral("7.680 MB"), QStringLiteral("2.048 MB"), 8053063680},
        {"a letter without a medium", QLatin1Char('F'), QLatin1Char('F'), QStringLiteral("Nicht vorhanden"),
         QString(), QString(), -1},
        {"A, which no floppy drive answers", QLatin1Char('A'), QLatin1Char('A'), QStringLiteral("Nicht vorhanden"),
         QString(), QString(), -1},
        {"below A: the current drive", QLatin1Char('@'), QLatin1Char('@'), QStringLiteral("Festplatte"),
         QStringLiteral("5.722.046 MB"), QStringLiteral("1.430.511 MB"), std::int64_t(SixTB)},
    };
    // One Info serves all rows, so a figure left over from the previous drive would show up, for
    // example the stick's size under the empty letter F.
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Info.SetDrive(Row.Set);
        EXPECT_EQ(Info.Drive(), Row.Stored);
        EXPECT_EQ(Info.DrvType(), Row.Type);
        EXPECT_EQ(Info.DrvGlobal(), Row.Global);
        EXPECT_EQ(Info.DrvFree(), Row.Free);
        EXPECT_EQ(Info.DriveTotalBytes(), Row.Total);
        if (Row.Total == -1) {
            EXPECT_EQ(Info.DriveFreeBytes(), -1);
        }
    }
}

TEST_F(SysInfo, AFailingFigureEmptiesOnlyTheTextsOfItsMethod)
{
    // Emptied lists the getters that must go blank when the named figure throws. A failing kernel
    // release also blanks SysName, although that name stands in the os-release text, because the
    // failure takes the whole group with it.
    const struct {
        const char* Failing;
        std::vector<QString (TJXSysInfo::*)() const> Emptied;
    } Rows[] = {
        {"computer", {&TJXSysInfo::NetComputer}},
        {"user", {&TJXSysInfo::NetUser}},
        {"kernel", {&TJXSysInfo::SysName, &TJXSysInfo::SysVersion, &TJXSysInfo::SysBuild}},
        {"cpu", {&TJXSysInfo::CpuType}},
        {"mem", {&TJXSysInfo::MemGlobal, &TJXSysInfo::MemFree}},
        {"disk", {&TJXSysInfo::DrvGlobal, &TJXSysInfo::DrvFree}},
    };
    // WinDir and DrvType appear in no row's Emptied list, so they must stay filled in each run.
    const std::vector<QString (TJXSysInfo::*)() const> All = {
        &TJXSysInfo::NetComputer, &TJXSysInfo::NetUser, &TJXSysInfo::WinDir, &TJXSysInfo::SysName,
        &TJXSysInfo::SysVersion, &TJXSysInfo::SysBuild, &TJXSysInfo::CpuType, &TJXSysInfo::MemGlobal,
        &TJXSysInfo::MemFree, &TJXSysInfo::DrvGlobal, &TJXSysInfo::DrvFree, &TJXSysInfo::DrvType};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Failing);
        TPracticeMachine Machine;
        Machine.Failing = QString::fromLatin1(Row.Failing);
        const TJXSysInfo Info(nullptr, Machine);
        for (auto Property : All) {
            // Compared in both directions: a listed text that stays filled fails the test just as
            // an unlisted one that goes blank.
            const bool Emptied = std::find(Row.Emptied.begin(), Row.Emptied.end(), Property) != Row.Emptied.end();
            EXPECT_EQ((Info.*Property)().isEmpty(), Emptied) << (Info.*Property)().toStdString();
        }
        // The byte counts report a failure as -1, since 0 would mean an empty or full disk. The
        // drive type does not depend on the size and survives.
        if (Machine.Failing == QLatin1String("disk")) {
            EXPECT_EQ(Info.DriveTotalBytes(), -1);
            EXPECT_EQ(Info.DriveFreeBytes(), -1);
            EXPECT_EQ(Info.DrvType(), QStringLiteral("Festplatte"));
        }
    }
}

TEST_F(SysInfo, WithoutTheRegistryKeyOwnerAndCompanyAreEmpty)
{
    // WriteRegisteredOwner is not called here, so the key is absent; the computer name shows that
    // the other texts are unaffected.
    const TPracticeMachine Machine;
    const TJXSysInfo Info(nullptr, Machine);
    EXPECT_EQ(Info.RegOwner(), QString());
    EXPECT_EQ(Info.RegCompany(), QString());
    EXPECT_EQ(Info.NetComputer(), QStringLiteral("EMPFANG"));
}

TEST_F(SysInfo, TheRealMachineFillsItsNamesAndItsRootDisk)
{
    // Without a source argument the object reads the running computer. Its values differ from
    // place to place, so they are compared with the platform functions or only checked for being
    // present.
    const TJXSysInfo Info;
    EXPECT_EQ(Info.NetComputer(), GetComputerName());
    EXPECT_EQ(Info.NetUser(), GetUserName());
    EXPECT_FALSE(Info.NetComputer().isEmpty());
    EXPECT_FALSE(Info.NetUser().isEmpty());
    EXPECT_FALSE(Info.SysVersion().isEmpty());
    EXPECT_FALSE(Info.MemGlobal().isEmpty());
    EXPECT_EQ(Info.DrvType(), QStringLiteral("Festplatte"));
    EXPECT_GT(Info.DriveTotalBytes(), 0);
}

TEST(SysInfoPlatform, ThisMachineCountsAsTheNTLine)
{
    EXPECT_TRUE(TJXSysInfo::IsWinNT());
    EXPECT_FALSE(TJXSysInfo::IsWin95());
    EXPECT_FALSE(TJXSysInfo::IsWin31());
}

TEST(SysInfoPlatform, DriveTypeNamesFollowTheSystemsCodes)
{
    // The index is the code, so the loop bound must equal the number of names. Codes 0 and 7 give
    // an empty text.
    const QString Names[] = {QString(), QStringLiteral("Nicht vorhanden"), QStringLiteral("Diskette"),
                             QStringLiteral("Festplatte"), QStringLiteral("Netzlaufwerk"), QStringLiteral("CD-ROM"),
                             QStringLiteral("RAM-Disk"), QString()};
    for (int Code = 0; Code < 8; ++Code)
        EXPECT_EQ(DriveTypeName(Code), Names[Code]) << Code;
}

TEST(Delay, WaitsWholeSecondsOnly)
{
    QElapsedTimer Clock;
    Clock.start();
    // Milliseconds are cut to whole seconds: 999 becomes 0 and returns almost at once, 1500
    // becomes 1 second. The upper bound of 1400 below proves that the remaining half second is not
    // waited.
    Delay(999);
    EXPECT_LT(Clock.elapsed(), 100);
    Clock.restart();
    Delay(1500);
    const qint64 Waited = Clock.elapsed();
    EXPECT_GE(Waited, 1000);
    EXPECT_LT(Waited, 1400);
}
