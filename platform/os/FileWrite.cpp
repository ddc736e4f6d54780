#include "platform/os/FileWrite.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void WriteFileAtomically(const QString& Path, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                                .arg(QDir::toNativeSeparators(Path), File.errorString()));
}
