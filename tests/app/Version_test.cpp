#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

// The version the program reports is the one the build defines; tools and the
// version stamp compare with it.
TEST(Program, VersionSwitchPrintsTheVersionAndEnds)
{
    for (const char* Edition : {"quorbel", "vashel"}) {
        SCOPED_TRACE(Edition);
        QProcess P;
        P.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(Edition),
                {QStringLiteral("--version")});
        ASSERT_TRUE(P.waitForFinished(20000));
        EXPECT_EQ(P.exitCode(), 0);
        EXPECT_EQ(P.readAllStandardOutput(), QByteArray("7.0.3.5\n"));
    }
}
