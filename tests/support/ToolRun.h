#pragma once
// Runs a tool of the build (reportrun and the like) as a test's oracle: its
// exit code and everything it printed, both channels merged. A tool that does
// not finish within a minute fails the current test.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct ToolResult {
    int Code = -1;
    QString Out;
};

inline ToolResult RunTool(const QString& Program, const QStringList& Args)
{
    QProcess P;
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Program, Args);
    EXPECT_TRUE(P.waitForFinished(60000)) << Program.toStdString();
    return {P.exitCode(), QString::fromUtf8(P.readAll())};
}
