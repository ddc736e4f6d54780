/*
 * Turns the parameter list into one TCommandLine. The first parameter settles the hand-over, the
 * imports and the start mode, then a scan looks for the test and terminal-server switches. Most
 * tests do not exclude each other, so one parameter can set several fields.
 */
#include "core/CommandLine.h"

#include <QCoreApplication>

namespace {
// A file path never switches terminal-server mode, even when its name holds
// "TS"; a switch may start with "/" or "-".
bool IsTerminalServerSwitch(const QString& Param)
{
    // The first character is dropped so that the switch's own "/" does not count as a path
    // separator: "/TS" passes, "/home/ts" is refused.
    const QString Rest = Param.mid(1);
    if (Rest.contains(QLatin1Char('\\')) || Rest.contains(QLatin1Char('.')) || Rest.contains(QLatin1Char('/')))
        return false;
    return Param.toUpper().contains(QLatin1String("TS"));
}

void ReadHandover(TCommandLine& Line)
{
    const QString& First = Line.First;
    // The prefixes are tested before the file name, so "DSWIN:/x/PLANUNG.IMP" belongs to DsWin
    // with "/x/PLANUNG.IMP" as its file, not to OtherProgram.
    if (First.startsWith(QLatin1String("DSWIN:"))) {
        Line.Caller = THandoverCaller::DsWin;
        Line.HandoverFile = First.mid(6);
    } else if (First.startsWith(QLatin1String("DIOS:"))) {
        Line.Caller = THandoverCaller::Dios;
        Line.HandoverFile = First.mid(5);
    } else if (First.toUpper().contains(QLatin1String("PLANUNG.IMP"))) {
        Line.Caller = THandoverCaller::OtherProgram;
        Line.HandoverFile = First;
    }
}
}  // namespace

TCommandLine ParseCommandLine(const QStringList& Params)
{
    TCommandLine Line;
    // Without parameters this is an empty string, and none of the tests on it below succeeds.
    Line.First = Params.value(0);
    const QString Upper = Line.First.toUpper();
    Line.SkipEngineSetup = Line.First.startsWith(QLatin1String("DIOS:")) || Line.First.startsWith(QLatin1String("DSWIN:"));
    ReadHandover(Line);
    Line.DataMaintenancePackage = Upper.contains(QLatin1String(".DPJ"));
    Line.SvpImport = Upper.contains(QLatin1String(".SVP"));
    Line.ExchangeImport = Line.SvpImport || Upper.contains(QLatin1String(".SVQ"));
    Line.Autostart = Upper == QLatin1String("/AUTOSTART");
    Line.ShowHostWindow = Upper == QLatin1String("DEBUG");
    Line.SuppressPlanScreen = Line.First == QLatin1String("DEBUG");
    for (const QString& Param : Params) {
        // Tested before the terminal-server switch because that one ends the scan.
        if (Param.toUpper().contains(QLatin1String("RGTEST")))
            Line.RgTestMode = true;
        if (IsTerminalServerSwitch(Param)) {
            Line.TerminalServerMode = true;
            break;
        }
    }
    return Line;
}

QStringList ProgramParameters()
{
    return QCoreApplication::arguments().mid(1);
}
