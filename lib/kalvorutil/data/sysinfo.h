#pragma once
// System information for the about box, read once when the object is made.
// The texts keep the forms the box always showed ("523.800 KB [49 % benutzt]",
// "1.726 MB [644 MB frei]"); assigning to them changes nothing.
#include "platform/os/SysInfoSource.h"

#include <QString>

#include <cstdint>
#include <optional>

class TSysInfo {
public:
    explicit TSysInfo(const TSysInfoSource& Source = MachineSysInfo());

    QString Organisation() const { return FOrganisation; }
    QString Owner() const { return FOwner; }
    QString UserName() const { return FUserName; }
    QString ComputerName() const { return FComputerName; }
    QString CPU() const { return FCPU; }
    QString OperatingSystem() const { return FOperatingSystem; }
    QString WinVersion() const { return FWinVersion; }
    QString Build() const { return FBuild; }
    QString TotalMemory() const { return FTotalMemory; }
    QString DriveC() const { return FDriveC; }

    // Form files and code assign to these; the figures read stay.
    void SetOrganisation(const QString&) {}
    void SetOwner(const QString&) {}
    void SetCPU(const QString&) {}
    void SetOperatingSystem(const QString&) {}
    void SetWinVersion(const QString&) {}
    void SetBuild(const QString&) {}
    void SetTotalMemory(const QString&) {}
    void SetDriveC(const QString&) {}

private:
    QString FOrganisation, FOwner, FUserName, FComputerName, FCPU, FOperatingSystem, FWinVersion, FBuild,
        FTotalMemory, FDriveC;
};

// "523.800 KB [49 % benutzt]" from a meminfo text; empty without MemTotal.
QString TotalMemoryText(const QString& MemInfo);
// "1.726 MB [644 MB frei]"; empty without a disk.
QString DriveText(const std::optional<TDiskSpace>& Disk);
// PRETTY_NAME of an os-release text, else "Linux".
QString OperatingSystemName(const QString& OsRelease);
