#include "tests/support/Python.h"

#include <QProcess>

#include <gtest/gtest.h>

QByteArray RunPython(const QString& Script, const QStringList& Args)
{
    QProcess P;
    P.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), Script} + Args);
    if (!P.waitForFinished(60000)) {
        ADD_FAILURE() << "python3 did not finish: " << P.errorString().toStdString();
        P.kill();
        P.waitForFinished();
        return {};
    }
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}
