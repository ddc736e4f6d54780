#include "platform/imaging/PictureFile.h"

#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

qint64 WriteLimit = -1;

constexpr qint64 ChunkSize = 64 * 1024;

bool WriteAll(QSaveFile& File, const QByteArray& Bytes)
{
    for (qint64 Pos = 0; Pos < Bytes.size(); Pos += ChunkSize) {
        qint64 Length = std::min(ChunkSize, Bytes.size() - Pos);
        if (WriteLimit >= 0 && Pos + Length > WriteLimit) {
            File.write(Bytes.constData() + Pos, std::max<qint64>(0, WriteLimit - Pos));
            return false;
        }
        if (File.write(Bytes.constData() + Pos, Length) != Length)
            return false;
    }
    return true;
}

}  // namespace

void ReplacePictureFile(const QString& FileName, const QByteArray& Bytes)
{
    QString Target;
    if (!FindFileNoCase(FileName, Target))
        Target = FileName;
    QDir().mkpath(QFileInfo(Target).absolutePath());
    QSaveFile File(Target);
    if (!File.open(QIODevice::WriteOnly) || !WriteAll(File, Bytes) || !File.commit()) {
        const QString Why = File.errorString();
        File.cancelWriting();
        throw EFCreateError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                .arg(QDir::toNativeSeparators(FileName), Why));
    }
}

void FailPictureWritesAfterForTest(qint64 Bytes)
{
    WriteLimit = Bytes;
}
