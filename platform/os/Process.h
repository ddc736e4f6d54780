#pragma once
// Outside programs. A program is started with an argument vector and never
// through a shell, so blanks, quotes, ";" or "$(…)" in an argument reach the
// program as they are and run nothing. Started programs inherit none of our
// open files (no table or folder lock outlives us in them).
#include <QString>
#include <QStringList>

struct TProcessStart {
    QString Program;        // a path (a relative one counts from WorkingDir), or a name looked up in PATH
    QStringList Arguments;
    QString WorkingDir;     // empty: our current folder
};

enum class TProcessStatus {
    Started,            // StartProcess: running on its own
    Exited,             // ExitCode holds the program's exit code
    Crashed,            // ended by a signal; ExitCode holds the signal
    TimedOut,           // killed when the time-out passed
    StartFailed,        // the program could not be started; Error and ErrorText say why
    WorkingDirFailed,   // the working folder could not be entered; nothing started
};

struct TProcessResult {
    TProcessStatus Status = TProcessStatus::StartFailed;
    int ExitCode = 0;
    int Error = 0;          // the system's error number of a failed start
    QString ErrorText;      // German, for the user
};

// Starts the program and waits for its end. TimeoutMs < 0 waits without limit;
// on expiry the program and everything it started in its process group are
// killed.
TProcessResult RunProcess(const TProcessStart& Start, int TimeoutMs);
// Starts the program and returns at once; it runs on without us.
TProcessResult StartProcess(const TProcessStart& Start);
// Starts the program and waits up to GraceMs for its end, with timers and
// repaints going on but user input held back. A program still running then
// is left to run on (Status Started) and never killed; it is reaped when it
// ends.
TProcessResult RunProcessOrLeave(const TProcessStart& Start, int GraceMs);

// Open by association: the desktop's program for a file or URL.
class TShellOpener {
public:
    virtual ~TShellOpener() = default;
    // Started, or StartFailed for a missing file or a failed start.
    virtual TProcessResult Open(const QString& Target) = 0;
};

TShellOpener& ShellOpener();                        // xdg-open unless a test set its own
void SetShellOpenerForTests(TShellOpener* Opener);  // nullptr returns to xdg-open
