// Whole-file writes: a reader sees the old content or the new one, and a write
// that runs out of room says so instead of Qt's "Unknown error".
#include "platform/os/Exception.h"
#include "platform/os/FileWrite.h"
#include "tests/support/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileWrite, AWriteBeyondTheRoomLeftKeepsTheOldContentAndSaysWhy)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Path = Dir.filePath(QStringLiteral("Daruze.ini"));
    WriteFileAtomically(Path, QByteArray("[Vorgaben]\r\nalt=1\r\n"));
    QString Message;
    {
        FileSizeLimit Limit(4096);
        try {
            WriteFileAtomically(Path, QByteArray(10000, 'x'));
        } catch (const EFCreateError& E) {
            Message = QString::fromUtf8(E.what());
        }
    }
    EXPECT_TRUE(Message.contains(QStringLiteral("4096 von 10000 Bytes"))) << Message.toStdString();
    EXPECT_FALSE(Message.contains(QStringLiteral("Unknown error")));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), QByteArray("[Vorgaben]\r\nalt=1\r\n"));
}
