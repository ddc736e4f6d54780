#pragma once
// Outside oracles written in Python. Debian's interpreter is called by its
// full path: another python3 earlier on the PATH may lack Debian's modules.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs Script with Args and returns what it printed. A script that cannot
// start, fails or runs longer than a minute fails the current test.
QByteArray RunPython(const QString& Script, const QStringList& Args = {});
