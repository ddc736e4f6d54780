/*
 * Turns a machine's figures, taken from the given source, the registry and the folder lookup, into
 * display texts. The constructor fills everything through Refresh; a single Get...Data method can
 * also be run alone, since none uses what another has read. Failures stay inside the method as
 * exceptions and end in a catch block that empties the texts concerned. Only the drive figures
 * depend on a setting, the drive letter, so SetDrive reads just these anew.
 */
#include "lib/jximports/system/TJXSysInfo.h"

#include "platform/os/Format.h"
#include "platform/os/Roots.h"
#include "platform/os/TRegistry.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// "%.0n": thousands separators, no decimals.
QString Thousands(double Value)
{
    return FormatFloat(QStringLiteral("#,##0"), Value);
}

// With MultilineOption, ^ and $ match at every line, so a field is found anywhere in the text and
// the first hit counts. Without a hit the result is empty, not an error.
QString FieldOf(const QString& Text, const QString& Pattern)
{
    const QRegularExpression Line(Pattern, QRegularExpression::MultilineOption);
    return Line.match(Text).captured(1).trimmed();
}

// Throws when the field is missing, which GetMemData turns into empty texts. "MemTotal:  16000000
// kB" gives 16000000.
std::uint64_t MemInfoKB(const QString& MemInfo, const QString& Name)
{
    const QString Value = FieldOf(MemInfo, QStringLiteral("^%1:\\s*(\\d+)").arg(Name));
    if (Value.isEmpty())
        throw std::runtime_error("meminfo without " + Name.toStdString());
    return Value.toULongLong();
}

QString RegistryKey()
{
    return TJXSysInfo::IsWinNT() ? QStringLiteral("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")
                                 : QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
}

struct TDrive {
    int Type = drvNotPresent;
    QString Path;
};

}  // namespace

QString DriveTypeName(int Code)
{
    switch (Code) {
    case drvNotPresent: return QStringLiteral("Nicht vorhanden");
    case drvFloppyDisk: return QStringLiteral("Diskette");
    case drvHardDisk: return QStringLiteral("Festplatte");
    case drvNetwork: return QStringLiteral("Netzlaufwerk");
    case drvCDRom: return QStringLiteral("CD-ROM");
    case drvRamDisk: return QStringLiteral("RAM-Disk");
    default: return {};
    }
}

// Source is kept as a reference and must outlive this object. Refresh is virtual, but during
// construction the versions of this class run, not a derived class's overrides.
TJXSysInfo::TJXSysInfo(QObject* Owner, const TSysInfoSource& Source) : QObject(Owner), Source(Source)
{
    Refresh();
}

void TJXSysInfo::Refresh()
{
    GetNetData();
    GetRegData();
    GetWinData();
    GetSysData();
    GetCpuData();
    GetMemData();
    GetDrvData();
}

void TJXSysInfo::SetDrive(QChar Value)
{
    FDrive = Value.toUpper();
    GetDrvData();
}

void TJXSysInfo::GetNetData()
{
    // Two separate tries, so an unreadable computer name does not cost the user name.
    try {
        FNetComputer = Source.ComputerName();
    } catch (...) {
        FNetComputer.clear();
    }
    try {
        FNetUser = Source.UserName();
    } catch (...) {
        FNetUser.clear();
    }
    // Linux keeps no workgroup of the Windows network.
    FNetGroup.clear();
}

void TJXSysInfo::GetRegData()
{
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // The throw sends a key that does not open to the same clearing as a failed read; owner
        // and company are emptied together.
        if (!Reg.OpenKeyReadOnly(RegistryKey()))
            throw std::runtime_error("no key");
        FRegOwner = Reg.ReadString(QStringLiteral("RegisteredOwner"));
        FRegCompany = Reg.ReadString(QStringLiteral("RegisteredOrganization"));
    } catch (...) {
        FRegOwner.clear();
        FRegCompany.clear();
    }
}

void TJXSysInfo::GetWinData()
{
    try {
        FWinDir = WindowsDir();
        FWinSysDir = FWinDir + QStringLiteral("/system");
    } catch (...) {
        FWinDir.clear();
        FWinSysDir.clear();
    }
}

void TJXSysInfo::GetSysData()
{
    // Declared outside the try: if the source fails, it stays empty, the pattern further down
    // finds no number and FSysBuild is emptied too.
    QString Release;
    try {
        FSysName = FieldOf(Source.OsReleaseText(), QStringLiteral("^PRETTY_NAME=\"?([^\"\\n]*)\"?\\s*$"));
        FSysNameCsd.clear();
        Release = Source.KernelRelease();
        FSysVersion = Release;
    } catch (...) {
        FSysName.clear();
        FSysNameCsd.clear();
        FSysVersion.clear();
    }
    // Major, minor and patch of the kernel stand where Windows put its major
    // and minor version and the build number; the parts Linux lacks are 0.
    try {
        static const QRegularExpression Numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
        const QRegularExpressionMatch Match = Numbers.match(Release);
        if (!Match.hasMatch())
            throw std::runtime_error("no kernel version");
        // "5.15.12-generic" gives "5.150.12 (0)": the fixed 0 follows the minor number without a
        // dot. A missing minor or patch number counts as 0.
        FSysBuild = QStringLiteral("%1.%2%3.%4 (%5)")
                        .arg(Match.captured(1).toInt())
                        .arg(Match.captured(2).toInt())
                        .arg(0)
                        .arg(Match.captured(3).toInt())
                        .arg(0);
    } catch (...) {
        FSysBuild.clear();
    }
}

void TJXSysInfo::GetCpuData()
{
    try {
        FCpuType = FieldOf(Source.CpuInfoText(), QStringLiteral("^model name\\s*:([^\\n]*)$"));
    } catch (...) {
        FCpuType.clear();
    }
}

void TJXSysInfo::GetMemData()
{
    try {
        const QString MemInfo = Source.MemInfoText();
        const std::uint64_t Total = MemInfoKB(MemInfo, QStringLiteral("MemTotal"));
        if (Total == 0)
            throw std::runtime_error("no memory");
        // Kernels that do not report MemAvailable fall back to MemFree; only when that is missing
        // too do both texts become empty.
        const QString AvailableField = FieldOf(MemInfo, QStringLiteral("^MemAvailable:\\s*(\\d+)"));
        const std::uint64_t Available =
            AvailableField.isEmpty() ? MemInfoKB(MemInfo, QStringLiteral("MemFree")) : AvailableField.toULongLong();
        // With 16000000 kB in total and 4000000 available, Percent is 25 and Load 75. The check
        // for 0 above keeps this division defined.
        const double Percent = double(Available) * 100.0 / double(Total);
        const auto Load = int(std::lround(100.0 - Percent));
        FMemGlobal = QStringLiteral("%1 kB (%2 % benutzt)").arg(Thousands(double(Total))).arg(Load);
        FMemFree = QStringLiteral("%1 kB (%2 % total)").arg(Thousands(double(Available)), Thousands(Percent));
    } catch (...) {
        FMemGlobal.clear();
        FMemFree.clear();
    }
}

void TJXSysInfo::GetDrvData()
{
    // Reset first, because the early returns below leave without touching these values again.
    FDriveTotal = -1;
    FDriveFree = -1;
    FDrvGlobal.clear();
    FDrvFree.clear();
    FDrvType.clear();
    TDrive Drive;
    try {
        const QChar Letter = FDrive < QLatin1Char('A') ? QLatin1Char('C') : FDrive;
        if (Letter == QLatin1Char('C')) {
            Drive = {drvHardDisk, QStringLiteral("/")};
        } else if (Letter >= QLatin1Char('D') && Letter <= QLatin1Char('Z')) {
            const QList<TRemovableMedium> Media = RemovableMedia(Source.MountsText());
            // D is index 0, E is index 1. A letter with no medium behind it, as well as A and B,
            // keeps the defaults of TDrive: not present and no path.
            const int Index = Letter.unicode() - 'D';
            if (Index < Media.size())
                Drive = {Media[Index].Optical ? drvCDRom : drvFloppyDisk, Media[Index].MountPoint};
        }
        // Set before the space is read, so a drive whose space cannot be read still shows its
        // type.
        FDrvType = DriveTypeName(Drive.Type);
        if (Drive.Path.isEmpty())
            return;
        const std::optional<TDiskSpace> Space = Source.DiskSpace(Drive.Path);
        if (!Space)
            return;
        constexpr double MB = 1048576.0;
        FDriveTotal = std::int64_t(Space->Size);
        FDriveFree = std::int64_t(Space->Free);
        FDrvGlobal = Thousands(double(Space->Size) / MB) + QStringLiteral(" MB");
        FDrvFree = Thousands(double(Space->Free) / MB) + QStringLiteral(" MB");
    } catch (...) {
        FDriveTotal = -1;
        FDriveFree = -1;
        FDrvGlobal.clear();
        FDrvFree.clear();
    }
}
