#pragma once
// The machine's figures as display texts: computer, user, owner, folders,
// system name and version, processor, memory and one drive. A form shows the
// machine it runs on, so the texts cannot be set; every setter ignores its value.
//
// The Windows notions are read the way this machine offers them: the system
// is the distribution's name and the kernel release, "C" is the root file
// system and the removable media mounted now are D:, E:, ... in mount order.
// Each Get...Data method fills its own texts and leaves them empty when its
// figures cannot be read; no failure leaves it.
#include "platform/os/SysInfoSource.h"

#include <QChar>
#include <QObject>
#include <QString>

#include <cstdint>

enum TJXSIDriveType { drvUnknown, drvNotPresent, drvFloppyDisk, drvHardDisk, drvNetwork, drvCDRom, drvRamDisk };

// "Nicht vorhanden", "Diskette", ... for the drive type codes 0 to 6; empty for the rest.
QString DriveTypeName(int Code);

class TJXSysInfo : public QObject {
public:
    explicit TJXSysInfo(QObject* Owner = nullptr, const TSysInfoSource& Source = MachineSysInfo());

    QString NetComputer() const { return FNetComputer; }
    QString NetGroup() const { return FNetGroup; }
    QString NetUser() const { return FNetUser; }
    QString RegOwner() const { return FRegOwner; }
    QString RegCompany() const { return FRegCompany; }
    QString WinDir() const { return FWinDir; }
    QString WinSysDir() const { return FWinSysDir; }
    QString SysName() const { return FSysName; }
    QString SysNameCsd() const { return FSysNameCsd; }
    QString SysVersion() const { return FSysVersion; }
    QString SysBuild() const { return FSysBuild; }
    QString CpuType() const { return FCpuType; }
    QString MemGlobal() const { return FMemGlobal; }
    QString MemFree() const { return FMemFree; }
    QChar Drive() const { return FDrive; }
    QString DrvGlobal() const { return FDrvGlobal; }
    QString DrvFree() const { return FDrvFree; }
    QString DrvType() const { return FDrvType; }
    // Bytes of the drive in all and free to the user; -1 when they cannot be read.
    std::int64_t DriveTotalBytes() const { return FDriveTotal; }
    std::int64_t DriveFreeBytes() const { return FDriveFree; }

    void SetReadOnlyString(const QString&) {}
    void SetNetComputer(const QString& V) { SetReadOnlyString(V); }
    void SetNetGroup(const QString& V) { SetReadOnlyString(V); }
    void SetNetUser(const QString& V) { SetReadOnlyString(V); }
    void SetRegOwner(const QString& V) { SetReadOnlyString(V); }
    void SetRegCompany(const QString& V) { SetReadOnlyString(V); }
    void SetWinDir(const QString& V) { SetReadOnlyString(V); }
    void SetWinSysDir(const QString& V) { SetReadOnlyString(V); }
    void SetSysName(const QString& V) { SetReadOnlyString(V); }
    void SetSysNameCsd(const QString& V) { SetReadOnlyString(V); }
    void SetSysVersion(const QString& V) { SetReadOnlyString(V); }
    void SetSysBuild(const QString& V) { SetReadOnlyString(V); }
    void SetCpuType(const QString& V) { SetReadOnlyString(V); }
    void SetMemGlobal(const QString& V) { SetReadOnlyString(V); }
    void SetMemFree(const QString& V) { SetReadOnlyString(V); }
    void SetDrvGlobal(const QString& V) { SetReadOnlyString(V); }
    void SetDrvFree(const QString& V) { SetReadOnlyString(V); }
    void SetDrvType(const QString& V) { SetReadOnlyString(V); }
    // Stored in upper case; reads the drive's figures anew. A character below
    // "A" means the current drive, which is C here.
    void SetDrive(QChar Value);

    virtual void GetNetData();
    virtual void GetRegData();
    virtual void GetWinData();
    virtual void GetSysData();
    virtual void GetCpuData();
    virtual void GetMemData();
    virtual void GetDrvData();
    virtual void Refresh();

    // The platform classification: 3, the NT line, on every machine we run on.
    static int PlatformClassification() { return 3; }
    static bool IsWin31() { return PlatformClassification() == 1; }
    static bool IsWin95() { return PlatformClassification() == 2; }
    static bool IsWinNT() { return PlatformClassification() == 3; }

private:
    const TSysInfoSource& Source;
    QString FNetComputer, FNetGroup, FNetUser, FRegOwner, FRegCompany, FWinDir, FWinSysDir, FSysName,
        FSysNameCsd, FSysVersion, FSysBuild, FCpuType, FMemGlobal, FMemFree, FDrvGlobal, FDrvFree, FDrvType;
    QChar FDrive = QLatin1Char('C');
    std::int64_t FDriveTotal = -1;
    std::int64_t FDriveFree = -1;
};
