#pragma once
// Version information and date of a file, by default the running program.
// Our binaries carry their version record in the ELF section
// ".quorbel_version" (lines key=value, see cmake/VersionRecord.cmake); a file
// without it has no version information.
#include "platform/os/Exception.h"
#include "platform/os/TDateTime.h"

#include <QObject>
#include <QStringList>

class TJXFIException : public Exception {
public:
    using Exception::Exception;
};

enum TJXFIAttribsFlag { ff_Debug = 1, ff_Test = 2, ff_Private = 4, ff_Special = 8 };
enum TJXFIAttribsOS { os_Unknown, os_Win16, os_Win32, os_PM16, os_PM32 };
enum TJXFIAttribsRunOn { on_Unknown, on_ItSelf, on_Dos, on_OS216, on_OS232, on_NT };
enum TJXFIAttribsStrType {
    ft_Unknown, ft_Application, ft_DynamicLinkLibrary, ft_DeviceDriver, ft_Font,
    ft_VirtualDeviceDriver, ft_StaticLinkLibrary,
};
enum TJXFIAttribsSubType {
    st_Unknown, st_Printer, st_Keyboard, st_Language, st_Display, st_Mouse, st_Network, st_System,
    st_Install, st_Sound, st_Communication, st_FontRaster, st_FontVector, st_FontTrueType,
};

// The sub-objects are read-only to everyone but TJXFileInfo: it hands out const references.
struct TJXFIAttribs {
    unsigned Flags = 0;  // TJXFIAttribsFlag bits
    TJXFIAttribsOS OS = os_Unknown;
    TJXFIAttribsRunOn RunOn = on_Unknown;
    TJXFIAttribsStrType StrType = ft_Unknown;
    TJXFIAttribsSubType SubType = st_Unknown;
    QString Language;
};

struct TJXFIVersion {
    int Major = 0, Minor = 0, Release = 0, ZBuild = 0;
    QString AsString() const;  // "7.0.3.5"
};

struct TJXFIDates {
    TDateTime DateTime = 0;
    quint16 DDay = 0, DMonth = 0, DYear = 0, THour = 0, TMinute = 0, TSecond = 0;
    QString DAsString() const;  // "dd.mm.yyyy"
    QString TAsString() const;  // "hh:nn:ss"
};

struct TJXFIInfos {
    QString CompanyName, Description, InternalName, CopyRight, Trademark, OriginalName,
        ProductName, ProductVersion, Comments;
};

class TJXFileInfo : public QObject {
public:
    explicit TJXFileInfo(QObject* Owner = nullptr);
    ~TJXFileInfo() override;

    const TJXFIAttribs& FI_Attribs() const { return Attribs; }
    const TJXFIVersion& FI_Version() const { return Version; }
    const TJXFIDates& FI_Dates() const { return Dates; }
    const TJXFIInfos& FI_Infos() const { return Infos; }
    // Further keys; after reading each line is key=value, or the key alone when the file lacks it.
    const QStringList& FI_InfosEx() const { return InfosEx; }
    // Takes the keys and reads anew.
    void SetFI_InfosEx(const QStringList& Keys);
    QString FileName() const { return File; }
    // Takes the file (empty: the running program) and reads anew.
    void SetFileName(const QString& Name);
    // After set-up: reads the running program when no file was named.
    void Loaded();
    // Reads everything; TJXFIException "<name>: Datei nicht gefunden" for a missing file.
    void GetFileInfo();

private:
    void Clear();
    void ReadRecord(const QByteArray& Record);
    void ReadDates(const QString& Path);
    TJXFIAttribs Attribs;
    TJXFIVersion Version;
    TJXFIDates Dates;
    TJXFIInfos Infos;
    QStringList InfosEx;
    QString File;
};
