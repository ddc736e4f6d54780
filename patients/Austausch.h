#pragma once
// The exchange container that practice and laboratory send each other (order
// container, voucher mail, data-maintenance package): one file holding an ini
// file and its attachments.
//
// Format: members one after the other, no header, no trailer. Per member a
// 32-bit signed little-endian name length, the name (Windows-1252, the file
// name alone), a 32-bit signed little-endian data length and the data. The
// first member is the ini file with every byte rotated right by
// ContainerRotation bits; the unpacker rotates it back to the left. The other
// members are the attachments in the order of the packer's list. Names are 1
// to 255 bytes.
#include "platform/os/Exception.h"

#include <QString>
#include <QStringList>

class QIODevice;

// A container that is empty, truncated or damaged, or names a member in a way
// that could write outside the target folder.
class EContainerError : public Exception {
public:
    using Exception::Exception;
};

constexpr int ContainerRotation = 3;
constexpr int MaxMemberNameLength = 255;

// Rotate every byte of the named file in place, as the packing does in
// memory; true on success, file errors raise EFOpenError or EInOutError.
bool RotateFileRight(const QString& FileName);  // test seam
bool RotateFileLeft(const QString& FileName);   // test seam

// Appends one member: the file name alone, then the file's bytes. An empty
// name appends nothing; an unreadable file raises EFOpenError.
void AppendFileToStream(const QString& FileName, QIODevice& Stream);

// Writes the container: the ini first (scrambled in memory, the caller's file
// stays as it is), then every attachment whose file name differs from the
// container's and the ini's. The container appears only complete; on a
// failure an older container of that name stays. A missing ini shows
// "Ini-Datei existiert nicht", writes nothing and returns false.
bool PackContainer(const QString& IniFile, const QStringList& Attachments, const QString& ContainerFile);

// Reads and checks the whole container first (EContainerError, nothing
// written), then writes every member into TargetFolder under its file name.
// IniFile receives the ini's path, Attachments the other members' paths; the
// ini's section "Attachements" then lists them as "Att0", "Att1", ... A write
// failure removes what this call wrote and raises.
bool UnpackContainer(const QString& ContainerFile, QStringList& Attachments, QString& IniFile,
                     const QString& TargetFolder);
