/*
 * Starts outside programs by fork and exec, and waits for them in three ways: blocking with a
 * time-out, not at all, or with the event loop running. Spawn does the starting for all three and
 * learns through a pipe whether the exec worked, so a failed start comes back as a result with a
 * German text. An attached child stays unreaped when Spawn returns Started: the caller must
 * collect it with waitpid. Opening by association goes through the detached start as well.
 */
#include "platform/os/Process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child reports through the pipe when it cannot run the program.
struct TChildFailure {
    // 1 when entering the working folder failed, 0 when a fork or the exec did; Spawn picks status
    // and text by it.
    int InWorkingDir;
    int Error;
};

QString ErrorText(const QString& Program, int Error)
{
    switch (Error) {
    case ENOENT: return QStringLiteral("Das Programm %1 wurde nicht gefunden.").arg(Program);
    case EACCES:
    case EPERM: return QStringLiteral("Das Programm %1 darf nicht ausgeführt werden.").arg(Program);
    case ENOEXEC: return QStringLiteral("%1 ist kein ausführbares Programm.").arg(Program);
    default: return QStringLiteral("Das Programm %1 konnte nicht gestartet werden (Fehler %2).").arg(Program).arg(Error);
    }
}

TProcessResult Failed(const QString& Program, int Error)
{
    TProcessResult R;
    R.Error = Error;
    R.ErrorText = ErrorText(Program, Error);
    return R;
}

// The program's path: as given when it names a folder, else the first
// executable of that name in PATH. Empty when PATH has none.
QByteArray ResolveProgram(const QString& Program)
{
    QByteArray Name = QFile::encodeName(Program);
    if (Name.contains('/'))
        return Name;
    QByteArray Path = qgetenv("PATH");
    if (Path.isEmpty())
        Path = "/usr/local/bin:/usr/bin:/bin";
    for (const QByteArray& Dir : Path.split(':')) {
        // An empty entry would make the candidate "/name" in the root folder, so it is passed
        // over.
        if (Dir.isEmpty())
            continue;
        QByteArray Candidate = Dir + '/' + Name;
        // Folders pass the X_OK test too, so the candidate must also be a regular file.
        if (access(Candidate.constData(), X_OK) == 0 && QFileInfo(QFile::decodeName(Candidate)).isFile())
            return Candidate;
    }
    return {};
}

[[noreturn]] void ChildFail(int Pipe, int InWorkingDir)
{
    // errno is taken first, before the write can change it.
    TChildFailure F{InWorkingDir, errno};
    ssize_t Ignored = write(Pipe, &F, sizeof F);
    (void)Ignored;
    // _exit and not exit: the parent's exit handlers and unwritten stdio buffers were copied by
    // the fork and must not run or be flushed here.
    _exit(127);
}

// Runs in the forked child: only calls that are safe between fork and exec.
[[noreturn]] void ExecChild(const QByteArray& Path, char* const* Argv, const QByteArray& Dir, int Pipe, bool Detached)
{
    if (Detached) {
        // The second fork orphans the program once the intermediate child exits, so reaping it is
        // no longer our task.
        pid_t Grandchild = fork();
        if (Grandchild < 0)
            ChildFail(Pipe, 0);
        if (Grandchild > 0)
            _exit(0);
        setsid();
    } else {
        // A process group of its own, numbered like the child's Pid, lets RunProcess kill the
        // program together with its helpers. It is made before the exec, so it exists by the time
        // Spawn reports Started.
        setpgid(0, 0);
    }
    // A blocked signal mask and an ignored SIGPIPE would outlive the exec, so both go back to
    // their defaults.
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);
    signal(SIGPIPE, SIG_DFL);
    // Marks everything from descriptor 3 up to be closed by the exec instead of closing it now,
    // because the pipe must still carry a failure of chdir or execv. Standard input, output and
    // error stay open.
    syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    if (!Dir.isEmpty() && chdir(Dir.constData()) != 0)
        ChildFail(Pipe, 1);
    execv(Path.constData(), Argv);
    ChildFail(Pipe, 0);
}

// Forks and execs; Pid is the started program (or, detached, the intermediate
// child, already reaped). The result is Started or a failure.
TProcessResult Spawn(const TProcessStart& Start, bool Detached, pid_t& Pid)
{
    QByteArray Path = ResolveProgram(Start.Program);
    if (Path.isEmpty())
        return Failed(Start.Program, ENOENT);
    // The program sees its name as the caller gave it, not the path found in PATH.
    std::vector<QByteArray> Args{QFile::encodeName(Start.Program)};
    for (const QString& A : Start.Arguments)
        Args.push_back(A.toLocal8Bit());
    // Holds pointers into the buffers of Args, so Args must be complete before this loop and
    // unchanged until the fork. All of it is built here because the child of a threaded process
    // must not allocate memory.
    std::vector<char*> Argv;
    for (QByteArray& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    QByteArray Dir = QFile::encodeName(Start.WorkingDir);

    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return Failed(Start.Program, errno);
    Pid = fork();
    if (Pid == 0)
        ExecChild(Path, Argv.data(), Dir, Pipe[1], Detached);
    // Saved before close can overwrite it.
    int ForkError = errno;
    // With our copy of the write end open, the read below would never see the end of the pipe.
    close(Pipe[1]);
    if (Pid < 0) {
        close(Pipe[0]);
        return Failed(Start.Program, ForkError);
    }
    // Blocks until the outcome is known: a successful exec closes the last write end and gives n =
    // 0, a failure delivers one whole record.
    TChildFailure F{};
    ssize_t n;
    do
        n = read(Pipe[0], &F, sizeof F);
    while (n < 0 && errno == EINTR);
    close(Pipe[0]);
    int Status;
    if (Detached || n == sizeof F)   // the intermediate child, or one that failed to exec
        while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {}
    if (n != sizeof F) {
        TProcessResult R;
        R.Status = TProcessStatus::Started;
        return R;
    }
    TProcessResult R = Failed(Start.Program, F.Error);
    if (F.InWorkingDir) {
        R.Status = TProcessStatus::WorkingDirFailed;
        R.ErrorText = QStringLiteral("Der Arbeitsordner %1 kann nicht geöffnet werden.").arg(Start.WorkingDir);
    }
    return R;
}

TProcessResult Finished(int Status)
{
    TProcessResult R;
    if (WIFEXITED(Status)) {
        R.Status = TProcessStatus::Exited;
        R.ExitCode = WEXITSTATUS(Status);
    } else {
        R.Status = TProcessStatus::Crashed;
        // A program ended by SIGKILL gives Crashed with 9 here.
        R.ExitCode = WTERMSIG(Status);
    }
    return R;
}

// True when Pid ended before the deadline; a pidfd lets poll() wait for it.
bool WaitForEnd(pid_t Pid, const QDeadlineTimer& Deadline)
{
    int PidFd = static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
    for (;;) {
        // With WNOHANG, waitid also returns 0 while the child still runs; si_pid then stays 0,
        // hence the zeroed Info and the comparison. WNOWAIT leaves the ended child uncollected, so
        // its status remains for the caller's waitpid and its Pid cannot pass to another process
        // meanwhile.
        siginfo_t Info{};
        if (waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 && Info.si_pid == Pid)
            break;
        if (Deadline.hasExpired()) {
            if (PidFd >= 0)
                close(PidFd);
            return false;
        }
        // Waits in slices of at most a second, which also keeps the 64-bit remainder within int:
        // 2500 ms left become 1000, 1000 and 500. Without a limit, -1 lets poll wait for the end
        // itself.
        int Ms = Deadline.isForever() ? -1 : static_cast<int>(qMin<qint64>(Deadline.remainingTime(), 1000));
        if (PidFd >= 0) {
            pollfd P{PidFd, POLLIN, 0};
            poll(&P, 1, Ms);
        } else {
            usleep(2000);   // kernels without pidfd: poll the state
        }
    }
    if (PidFd >= 0)
        close(PidFd);
    return true;
}

class TXdgOpener : public TShellOpener {
public:
    TProcessResult Open(const QString& Target) override
    {
        QUrl Url(Target);
        // A one-letter scheme is taken for a drive letter, so "C:/a.txt" is checked as a file. A
        // real URL goes on without a check that its target exists.
        bool IsUrl = Url.isValid() && Url.scheme().size() > 1;
        if (!IsUrl && !QFileInfo::exists(Target)) {
            TProcessResult R = Failed(Target, ENOENT);
            R.ErrorText = QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(Target);
            return R;
        }
        // Started says only that xdg-open runs, not that it found a program for the target.
        return StartProcess({QStringLiteral("xdg-open"), {Target}, {}});
    }
};

TShellOpener* TestOpener = nullptr;

}  // namespace

TProcessResult RunProcess(const TProcessStart& Start, int TimeoutMs)
{
    pid_t Pid = 0;
    TProcessResult R = Spawn(Start, false, Pid);
    if (R.Status != TProcessStatus::Started)
        return R;
    QDeadlineTimer Deadline = TimeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(TimeoutMs);
    bool Ended = WaitForEnd(Pid, Deadline);
    if (!Ended) {
        // The child is not reaped yet, so both numbers still belong to it.
        kill(-Pid, SIGKILL);
        kill(Pid, SIGKILL);   // also when the program left our process group
    }
    int Status = 0;
    // Needed after a kill as well, or the child would stay behind as a zombie.
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {}
    if (!Ended) {
        TProcessResult T;
        T.Status = TProcessStatus::TimedOut;
        return T;
    }
    return Finished(Status);
}

TProcessResult StartProcess(const TProcessStart& Start)
{
    pid_t Pid = 0;
    return Spawn(Start, true, Pid);
}

TProcessResult RunProcessOrLeave(const TProcessStart& Start, int GraceMs)
{
    pid_t Pid = 0;
    TProcessResult R = Spawn(Start, false, Pid);
    if (R.Status != TProcessStatus::Started)
        return R;
    auto Ended = [Pid] {
        siginfo_t Info{};
        return waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 && Info.si_pid == Pid;
    };
    const QDeadlineTimer Deadline(GraceMs);
    // Asked before the loop, so a program that has already ended does not cost the first 20 ms
    // tick.
    if (!Ended()) {
        QEventLoop Loop;
        QTimer Poll;
        Poll.setInterval(20);
        QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
            if (Ended() || Deadline.hasExpired())
                Loop.quit();
        });
        Poll.start();
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The loop ends for either reason, so the state is asked again; a program that ended right at
    // the deadline still gives its exit code.
    if (!Ended()) {
        // Left running: a thread of its own collects it once it ends, so
        // no zombie stays behind.
        std::thread([Pid] {
            int Status = 0;
            while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {}
        }).detach();
        return R;
    }
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {}
    return Finished(Status);
}

TShellOpener& ShellOpener()
{
    static TXdgOpener Xdg;
    return TestOpener ? *TestOpener : Xdg;
}

void SetShellOpenerForTests(TShellOpener* Opener)
{
    // Only the pointer is kept: the opener must live until another one or nullptr is set.
    TestOpener = Opener;
}
