// The probe program of the single-instance tests: the test binary started as a
// child runs a guard and reports on stdout what it sees:
//   "READY" (first instance) or "UNGUARDED", then its own parameters as "OWN";
//   per hand-over "EVENT", per command "COMMAND kind wparam lparam";
//   "TERMINATE" when it ends as a second start; "NOW READY" when it was told
//   to be ready.
// A report is "<tag> <ParamCount>", ParamStr(0..ParamCount) one per line, and
// "ABOVE=<ParamStr(ParamCount + 1)>|BELOW=<ParamStr(-1)>".
#include "lib/jximports/system/TJXOneInst.h"
#include "tests/lib/jximports/system/OneInstProbe.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

struct ProbeOptions {
    QString Message = QStringLiteral("Quorbel");
    bool PathSensitive = false;
    bool Activate = true;
    bool Immediately = true;
    bool HoldUntilTold = false;  // run no event loop before the parent writes a line
    bool Ready = true;
    bool ReadyWhenTold = false;  // not ready until the parent writes a line
    int ReadyWaitMs = 30000;
};

void Report(const QString& Tag, const TJXOneInst& Guard)
{
    ChildSay(Tag + QLatin1Char(' ') + QString::number(Guard.ParamCount()));
    for (int i = 0; i <= Guard.ParamCount(); ++i)
        ChildSay(Guard.ParamStr(i));
    ChildSay(QStringLiteral("ABOVE=") + Guard.ParamStr(Guard.ParamCount() + 1) + QStringLiteral("|BELOW=")
             + Guard.ParamStr(-1));
}

int RunProbe(const ProbeOptions& Options)
{
    TJXOneInst Guard;
    Guard.Message = Options.Message;
    Guard.PathSensitive = Options.PathSensitive;
    Guard.Activate = Options.Activate;
    Guard.Immediately = Options.Immediately;
    Guard.Ready = Options.Ready && !Options.ReadyWhenTold;
    Guard.ReadyWaitMs = Options.ReadyWaitMs;
    Guard.OnSecondStart = [&Guard](QObject*) { Report(QStringLiteral("EVENT"), Guard); };
    Guard.OnCommand = [](QObject*, quint32 Command, qint32 WParam, qint32 LParam) {
        ChildSay(QStringLiteral("COMMAND %1 %2 %3").arg(Command).arg(WParam).arg(LParam));
    };
    Guard.OnTerminate = [](QObject*) { ChildSay(QStringLiteral("TERMINATE")); };
    Guard.Start();
    ChildSay(Guard.Guarding() ? QStringLiteral("READY") : QStringLiteral("UNGUARDED"));
    Report(QStringLiteral("OWN"), Guard);
    if (Options.HoldUntilTold)
        ChildHear();
    // The parent's line arrives while the event loop runs, as the end of a
    // program's start does.
    QSocketNotifier Eingabe(0, QSocketNotifier::Read);
    Eingabe.setEnabled(Options.ReadyWhenTold);
    QObject::connect(&Eingabe, &QSocketNotifier::activated, [&] {
        Eingabe.setEnabled(false);
        ChildHear();
        Guard.Ready = true;
        ChildSay(QStringLiteral("NOW READY"));
    });
    QCoreApplication::exec();
    return ProbeLeftEventLoop;
}

}  // namespace

QUORBEL_CHILD_ENTRY(OneInstProbe)
{
    return RunProbe({});
}

QUORBEL_CHILD_ENTRY(OneInstProbeHeld)
{
    return RunProbe({.HoldUntilTold = true});
}

QUORBEL_CHILD_ENTRY(OneInstProbeNotReady)
{
    return RunProbe({.Ready = false});
}

QUORBEL_CHILD_ENTRY(OneInstProbeReadyWhenTold)
{
    return RunProbe({.ReadyWhenTold = true});
}

QUORBEL_CHILD_ENTRY(OneInstProbeShortWait)
{
    return RunProbe({.ReadyWaitMs = 1500});
}

QUORBEL_CHILD_ENTRY(OneInstProbeNoGuard)
{
    return RunProbe({.Message = QString()});
}

QUORBEL_CHILD_ENTRY(OneInstProbePathSensitive)
{
    return RunProbe({.PathSensitive = true});
}

QUORBEL_CHILD_ENTRY(OneInstProbeQuiet)
{
    return RunProbe({.Activate = false});
}

QUORBEL_CHILD_ENTRY(OneInstProbeNotImmediately)
{
    return RunProbe({.Immediately = false});
}
