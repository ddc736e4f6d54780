/*
 * Turns raw system texts and figures into the strings the about box shows. The constructor asks
 * its source once for each text, sends the meminfo, os-release and disk data through the
 * formatting functions and takes the registered owner and organisation from the registry. The
 * formatting functions work only on their arguments, so they can be used with any text of the
 * right form.
 */
#include "lib/kalvorutil/data/sysinfo.h"

#include "lib/kalvorutil/data/BBRegis.h"
#include "platform/os/Format.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A "Name:   123 kB" line of meminfo, in kB.
std::optional<std::uint64_t> MemInfoValue(const QString& MemInfo, const QString& Name)
{
    // Name goes into the pattern unescaped, so it must hold no regex characters. The multiline
    // option lets ^ match at the start of each line.
    const QRegularExpression Line(QStringLiteral("^%1:\\s*(\\d+)").arg(Name), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch Match = Line.match(MemInfo);
    if (!Match.hasMatch())
        return std::nullopt;
    // A number too large for 64 bits converts to 0, which TotalMemoryText treats like a missing
    // total.
    return Match.captured(1).toULongLong();
}

QString Thousands(double Value)
{
    return FormatFloat(QStringLiteral("#,##0"), Value);
}

QString Registered(const QString& Value)
{
    const TBBRegIniFile Reg(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows NT"), HKEY_LOCAL_MACHINE);
    return Reg.ReadString(QStringLiteral("CurrentVersion"), Value, QStringLiteral("Fehler"));
}

}  // namespace

QString TotalMemoryText(const QString& MemInfo)
{
    const auto Total = MemInfoValue(MemInfo, QStringLiteral("MemTotal"));
    if (!Total || *Total == 0)
        return {};
    // Without MemAvailable the total stands in, which gives 0 % used.
    const std::uint64_t Available = MemInfoValue(MemInfo, QStringLiteral("MemAvailable")).value_or(*Total);
    // The values are unsigned, so an available figure above the total must not be subtracted. With
    // 1000 kB total and 510 available, 490 are used and Load is 49.
    const std::uint64_t Used = Available < *Total ? *Total - Available : 0;
    const auto Load = int(std::lround(double(Used) * 100.0 / double(*Total)));
    return QStringLiteral("%1 KB [%2 % benutzt]").arg(Thousands(double(*Total))).arg(Load);
}

QString DriveText(const std::optional<TDiskSpace>& Disk)
{
    if (!Disk)
        return {};
    constexpr double MB = 1048576.0;
    return QStringLiteral("%1 MB [%2 MB frei]").arg(Thousands(double(Disk->Size) / MB), Thousands(double(Disk->Free) / MB));
}

QString OperatingSystemName(const QString& OsRelease)
{
    const QRegularExpression Line(QStringLiteral("^PRETTY_NAME=\"?([^\"\\n]*)\"?\\s*$"),
                                  QRegularExpression::MultilineOption);
    // Without a match captured(1) is empty, so a missing line and an empty PRETTY_NAME both end in
    // "Linux".
    const QString Name = Line.match(OsRelease).captured(1).trimmed();
    return Name.isEmpty() ? QStringLiteral("Linux") : Name;
}

TSysInfo::TSysInfo(const TSysInfoSource& Source)
    : FOrganisation(Registered(QStringLiteral("RegisteredOrganization"))),
      FOwner(Registered(QStringLiteral("RegisteredOwner"))),
      FUserName(Source.UserName()),
      FComputerName(Source.ComputerName()),
      FOperatingSystem(OperatingSystemName(Source.OsReleaseText())),
      FWinVersion(Source.KernelRelease()),
      FTotalMemory(TotalMemoryText(Source.MemInfoText())),
      FDriveC(DriveText(Source.CurrentDisk()))
{
}
