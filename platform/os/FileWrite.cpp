#include "platform/os/FileWrite.h"
#include "platform/os/Exception.h"
#include "platform/os/FileError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {
QString CannotWrite(const QString& Path, const QString& Reason)
{
    return QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(Path), Reason);
}
}  // namespace

void WriteFileAtomically(const QString& Path, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QSaveFile File(Path);
    // Unbuffered: a buffered short write (disk full) surfaces only in the
    // flush inside commit(), which Qt does not report, so the truncated file
    // would replace the old one.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(CannotWrite(Path, FileErrorReason(File)));
    const qint64 Written = File.write(Bytes);
    // A short write (disk full, file size limit) sets no error of its own, and
    // Qt then only says "Unknown error".
    if (Written >= 0 && Written < Bytes.size())
        throw EFCreateError(CannotWrite(Path, QStringLiteral("nur %1 von %2 Bytes geschrieben, der Datenträger ist voll "
                                                             "oder die Datei zu groß")
                                                  .arg(Written)
                                                  .arg(Bytes.size())));
    if (Written < 0 || !File.commit())
        throw EFCreateError(CannotWrite(Path, FileErrorReason(File)));
}

bool SyncToDisk(const QString& Path)
{
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    const bool Ok = Fd >= 0 && ::fsync(Fd) == 0;
    if (Fd >= 0)
        ::close(Fd);
    return Ok;
}
