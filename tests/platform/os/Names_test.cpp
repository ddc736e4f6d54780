/*
 * Compares the computer and user name with what the kernel and the id command report, then checks
 * that test overrides win until they are taken back.
 */
#include "platform/os/Names.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

TEST(Names, ComeFromTheSystemUnlessATestSetsThem)
{
    QFile Host(QStringLiteral("/proc/sys/kernel/hostname"));
    ASSERT_TRUE(Host.open(QIODevice::ReadOnly));
    const QString Short = QString::fromLocal8Bit(Host.readAll()).trimmed().section(QLatin1Char('.'), 0, 0);
    EXPECT_EQ(GetComputerName(), Short.toUpper());

    QProcess Id;
    Id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(Id.waitForFinished(10000));
    EXPECT_EQ(GetUserName(), QString::fromLocal8Bit(Id.readAllStandardOutput()).trimmed());

    SetComputerNameForTests(QStringLiteral("PC1"));
    SetUserNameForTests(QStringLiteral("anna"));
    EXPECT_EQ(GetComputerName(), QStringLiteral("PC1"));
    EXPECT_EQ(GetUserName(), QStringLiteral("anna"));
    // A null name ends the override. Leaving one set would carry PC1 or anna into later tests of
    // the same process.
    SetComputerNameForTests(QString());
    SetUserNameForTests(QString());
    EXPECT_EQ(GetComputerName(), Short.toUpper());
}
