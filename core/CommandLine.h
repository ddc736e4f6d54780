#pragma once
// What the program's command line asks for. The first parameter carries the
// hand-over or the run's kind; any parameter may switch the test mode and the
// terminal-server mode.
#include <QString>
#include <QStringList>

enum class THandoverCaller { None, DsWin, Dios, OtherProgram };

struct TCommandLine {
    QString First;                 // the first parameter as given, empty without one
    bool SkipEngineSetup = false;  // "DIOS:" or "DSWIN:" in exactly that case
    THandoverCaller Caller = THandoverCaller::None;
    QString HandoverFile;          // the path after the prefix, or the whole "PLANUNG.IMP" parameter
    bool DataMaintenancePackage = false;  // ".DPJ"
    bool ExchangeImport = false;          // ".SVP" or ".SVQ"
    bool SvpImport = false;               // ".SVP"
    bool Autostart = false;               // "/AUTOSTART"
    bool ShowHostWindow = false;          // "DEBUG" in any case
    bool SuppressPlanScreen = false;      // "DEBUG" in capitals only
    bool RgTestMode = false;
    bool TerminalServerMode = false;
};

// Params without the program's own name.
TCommandLine ParseCommandLine(const QStringList& Params);
// The process's parameters, without the program's own name.
QStringList ProgramParameters();
