/*
 * Runs Python as a child process and turns what it prints into values a test can compare.
 * ReadIniStrictly hands RunPython a script that parses an ini file and prints one JSON object,
 * then flattens that object into lines. Trouble adds a test failure but does not stop the caller,
 * which goes on with whatever output there is.
 */
#include "tests/support/Python.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

TStrictIni ReadIniStrictly(const QString& Path)
{
    // newline='' stops Python from translating line ends, which the count of lone ones needs:
    // a\r\nb\nc\r gives 2.
    static const char* const Script = R"(
import configparser, json, sys
c = configparser.RawConfigParser(strict=True)
c.optionxform = str
with open(sys.argv[1], encoding='cp1252', newline='') as f:
    text = f.read()
lone = text.replace('\r\n', '').count('\n') + text.replace('\r\n', '').count('\r')
c.read_string(text)
print(json.dumps({'sections': [[s, list(c[s].items())] for s in c.sections()], 'lone': lone}))
)";
    const QJsonObject O = QJsonDocument::fromJson(RunPython(QString::fromUtf8(Script), {Path})).object();
    TStrictIni Result;
    // A script that fails prints no JSON object, so LoneLineEnds stays -1 and differs from a
    // counted 0.
    if (O.isEmpty())
        return Result;
    Result.LoneLineEnds = O.value(QStringLiteral("lone")).toInt();
    for (const QJsonValue& Section : O.value(QStringLiteral("sections")).toArray()) {
        const QString Name = Section.toArray().at(0).toString();
        Result.Sections << Name;
        Result.Lines << QLatin1Char('[') + Name + QLatin1Char(']');
        for (const QJsonValue& Pair : Section.toArray().at(1).toArray())
            Result.Lines << Pair.toArray().at(0).toString() + QLatin1Char('=') + Pair.toArray().at(1).toString();
    }
    return Result;
}
