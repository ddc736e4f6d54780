// The about box's system information: its text forms, the registry values,
// the machine's own figures, and properties that ignore assignments.
#include "lib/kalvorutil/data/sysinfo.h"

#include "lib/kalvorutil/data/BBRegis.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Bytes in one MB as DriveC counts them.
constexpr std::uint64_t MiB = 1048576;

// Hands TSysInfo fixed texts in place of the machine's own. The three public fields can be changed
// before the source is passed on. Left as they are, MemInfo is empty and Disk has no value, which
// is how an unreadable source looks.
class TFixedSource : public TSysInfoSource {
public:
    QString OsRelease = QStringLiteral("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    QString MemInfo;
    std::optional<TDiskSpace> Disk;

    QString OsReleaseText() const override { return OsRelease; }
    QString KernelRelease() const override { return QStringLiteral("6.1.0-18-amd64"); }
    QString MemInfoText() const override { return MemInfo; }
    std::optional<TDiskSpace> CurrentDisk() const override { return Disk; }
    QString UserName() const override { return QStringLiteral("mueller"); }
    QString ComputerName() const override { return QStringLiteral("EMPFANG"); }
};

// 49 % of 523.800 KB in use: 256.662 KB.
TFixedSource SampleMachine()
{
    TFixedSource Source;
    // The share in use is reckoned from MemAvailable: 523800 - 267138 = 256662, and 256662 /
    // 523800 gives 49 %. Taken from MemFree it would be 98 %, so the sample tells the two apart.
    Source.MemInfo = QStringLiteral("MemTotal:         523800 kB\nMemFree:           10000 kB\n"
                                    "MemAvailable:     267138 kB\nBuffers:            100 kB\n");
    // Total size first, then the free part, both in bytes.
    Source.Disk = TDiskSpace{1726 * MiB, 644 * MiB};
    return Source;
}

// The tests that expect "Fehler" depend on starting without the owner values that another test
// writes to the registry.
class SysInfoTest : public TempTreeTest {};

TEST_F(SysInfoTest, TextsHaveTheAboutBoxSampleForms)
{
    // The sample sizes are whole MB, so no rounding shows here. The system's name comes from
    // PRETTY_NAME and not from the shorter NAME line. CPU and Build have no source and stay empty.
    const TSysInfo Info(SampleMachine());
    EXPECT_EQ(Info.TotalMemory(), "523.800 KB [49 % benutzt]");
    EXPECT_EQ(Info.DriveC(), "1.726 MB [644 MB frei]");
    EXPECT_EQ(Info.OperatingSystem(), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(Info.WinVersion(), "6.1.0-18-amd64");
    EXPECT_EQ(Info.UserName(), "mueller");
    EXPECT_EQ(Info.ComputerName(), "EMPFANG");
    EXPECT_EQ(Info.CPU(), "");
    EXPECT_EQ(Info.Build(), "");
}

// Sizes beyond 32 bits (4 GB) must still read true, in MB.
TEST_F(SysInfoTest, DisksOfTerabytesShowTheirTrueSize)
{
    TFixedSource Source = SampleMachine();
    const std::uint64_t Size = 6'000'000'000'000ull;   // 5.722.045,9 MB
    const std::uint64_t Free = 2'500'000'000'000ull;   // 2.384.185,8 MB
    Source.Disk = TDiskSpace{Size, Free};
    Source.MemInfo = QStringLiteral("MemTotal:       67108864 kB\nMemAvailable:   33554432 kB\n");   // 64 GB, half used
    const TSysInfo Info(Source);
    // Sizes are rounded to the nearest MB: 5.722.045,9 becomes 5.722.046, where cutting off would
    // give 5.722.045. Memory stays in KB however large it is: 64 * 1024 * 1024 = 67.108.864.
    EXPECT_EQ(Info.DriveC(), "5.722.046 MB [2.384.186 MB frei]");
    EXPECT_EQ(Info.TotalMemory(), "67.108.864 KB [50 % benutzt]");
}

TEST_F(SysInfoTest, UnreadableSourcesLeaveTextsEmptyOrGeneric)
{
    TFixedSource Source;
    // Without a PRETTY_NAME line the system is called just "Linux"; the ID is not shown in its
    // place.
    Source.OsRelease = QStringLiteral("ID=debian\n");
    const TSysInfo Info(Source);
    EXPECT_EQ(Info.DriveC(), "");
    EXPECT_EQ(Info.TotalMemory(), "");
    EXPECT_EQ(Info.OperatingSystem(), "Linux");
}

TEST_F(SysInfoTest, OwnerAndOrganisationReadFehlerWithoutRegistryValues)
{
    // A missing registry value reads as the word "Fehler", not as an empty text.
    const TSysInfo Info(SampleMachine());
    EXPECT_EQ(Info.Organisation(), "Fehler");
    EXPECT_EQ(Info.Owner(), "Fehler");
}

TEST_F(SysInfoTest, OwnerAndOrganisationComeFromTheRegistry)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The true lets OpenKey create the key, which need not exist yet.
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), true));
    Reg.WriteString(QStringLiteral("RegisteredOrganization"), QStringLiteral("Zahnlabor Sonnenschein GmbH"));
    Reg.WriteString(QStringLiteral("RegisteredOwner"), QStringLiteral("Jürgen Weiß"));
    // Made after the values are written, so the test holds whether they are read on construction
    // or on each call.
    const TSysInfo Info(SampleMachine());
    EXPECT_EQ(Info.Organisation(), "Zahnlabor Sonnenschein GmbH");
    EXPECT_EQ(Info.Owner(), "Jürgen Weiß");
}

TEST_F(SysInfoTest, AssigningToAPropertyChangesNothing)
{
    TSysInfo Info(SampleMachine());
    // The setters exist but have no effect; afterwards the getters must give the same texts as for
    // an untouched object.
    Info.SetOrganisation("x");
    Info.SetOwner("x");
    Info.SetCPU("x");
    Info.SetOperatingSystem("x");
    Info.SetWinVersion("x");
    Info.SetBuild("x");
    Info.SetTotalMemory("x");
    Info.SetDriveC("x");
    EXPECT_EQ(Info.Organisation(), "Fehler");
    EXPECT_EQ(Info.Owner(), "Fehler");
    EXPECT_EQ(Info.CPU(), "");
    EXPECT_EQ(Info.OperatingSystem(), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(Info.WinVersion(), "6.1.0-18-amd64");
    EXPECT_EQ(Info.Build(), "");
    EXPECT_EQ(Info.TotalMemory(), "523.800 KB [49 % benutzt]");
    EXPECT_EQ(Info.DriveC(), "1.726 MB [644 MB frei]");
}

TEST_F(SysInfoTest, OnThisMachineMemoryAndUserAreTheSystemsOwn)
{
    // The expected figures are fetched without TSysInfo: the total from the kernel's own file, the
    // login from the command id.
    QFile MemInfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(MemInfo.open(QIODevice::ReadOnly));
    const QString Total = QRegularExpression(QStringLiteral("MemTotal:\\s*(\\d+)"))
                              .match(QString::fromLatin1(MemInfo.readAll()))
                              .captured(1);
    QProcess Id;
    Id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(Id.waitForFinished(10000));
    const QString Login = QString::fromLocal8Bit(Id.readAllStandardOutput()).trimmed();

    // Without a source argument the object reads the real machine.
    const TSysInfo Info;
    // Takes the text before the first blank, so "523.800 KB [49 % benutzt]" gives "523.800".
    // Without its dots that is 523800, the form the kernel writes.
    const QString Shown = Info.TotalMemory().section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(QString(Shown).remove(QLatin1Char('.')), Total);
    EXPECT_EQ(Info.UserName(), Login);
    // The release differs from machine to machine, so it is enough that there is one.
    EXPECT_FALSE(Info.WinVersion().isEmpty());
}

TEST_F(SysInfoTest, RegIniFileCreatesItsKeyUnderTheChosenRoot)
{
    // Constructing the object is what creates the key; a second registry object then looks for it.
    const TBBRegIniFile Ini(QStringLiteral("\\SOFTWARE\\KALVOR\\Test"), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(Ini.RootKey(), HKEY_LOCAL_MACHINE);
    TRegistry Check;
    Check.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(Check.KeyExists(QStringLiteral("\\SOFTWARE\\KALVOR\\Test")));
    // Section and value do not exist, so the third argument comes back as the default.
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Sektion"), QStringLiteral("Wert"), QStringLiteral("Vorgabe")), "Vorgabe");
}

}  // namespace
