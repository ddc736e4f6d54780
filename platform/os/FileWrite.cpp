#include "platform/os/FileWrite.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void WriteFileAtomically(const QString& Path, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QSaveFile File(Path);
    // Unbuffered: a buffered short write (disk full) surfaces only in the
    // flush inside commit(), which Qt does not report, so the truncated file
    // would replace the old one.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || File.write(Bytes) != Bytes.size() || !File.commit())
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                                .arg(QDir::toNativeSeparators(Path), File.errorString()));
}
