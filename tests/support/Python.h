#pragma once
// Outside oracles written in Python. Debian's interpreter is called by its
// full path: another python3 earlier on the PATH may lack Debian's modules.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs Script with Args and returns what it printed. A script that cannot
// start, fails or runs longer than a minute fails the current test.
QByteArray RunPython(const QString& Script, const QStringList& Args = {});

// A file as a practice system's strict ini reader sees it: code page 1252,
// keys in their case, a repeated section or key fails the read (and the
// test). Lines gives "[section]" and "key=value" in file order; LoneLineEnds
// counts the CR and LF that are not part of a CR LF.
struct TStrictIni {
    QStringList Lines;
    QStringList Sections;
    int LoneLineEnds = -1;
};
TStrictIni ReadIniStrictly(const QString& Path);
