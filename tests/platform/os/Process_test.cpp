/*
 * Checks starting other programs, both waiting for their end with a time limit and letting them
 * run on alone. The children are mostly this test binary itself, started with a switch and the
 * name of one of the entries below. A child reports back through a file or its exit code, which
 * the parent then compares. Failures to start must come back as a status, not as a child's exit
 * code.
 */
#include "platform/os/Process.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

// Children of these tests: the test binary started through RunProcess and
// StartProcess. The first argument is always a file the child writes to.
QUORBEL_CHILD_ENTRY(WriteArgs)
{
    QFile F(Args.value(0));
    if (!F.open(QIODevice::WriteOnly))
        return 1;
    // A zero byte follows each argument, since it is the one byte an argument cannot contain.
    // Empty arguments and those with blanks or line breaks therefore stay distinguishable.
    for (const QString& A : Args.mid(1))
        F.write(A.toUtf8() + '\0');
    return 0;
}

QUORBEL_CHILD_ENTRY(ExitWith)
{
    return Args.value(0).toInt();
}

QUORBEL_CHILD_ENTRY(WriteCurrentDir)
{
    WriteFileBytes(Args.value(0), QDir::currentPath().toUtf8());
    return 0;
}

QUORBEL_CHILD_ENTRY(Hang)
{
    // pause() returns once a signal handler has run, so the loop is needed to keep the child alive
    // until it is killed.
    for (;;)
        pause();
}

QUORBEL_CHILD_ENTRY(Terminate)
{
    // The default action of SIGTERM ends the process here, so the parent sees a death by signal
    // and not the zero below.
    raise(SIGTERM);
    return 0;
}

namespace {

// Describes a start of this same binary: the child switch, then the entry name, then the entry's
// own arguments. The working folder stays empty, and a test that needs one sets it on the result.
TProcessStart Self(const QString& Entry, const QStringList& Args)
{
    return {QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(ChildProcess::ChildSwitch), Entry} + Args, {}};
}

}  // namespace

class ProcessTest : public TempTreeTest {};

TEST_F(ProcessTest, ArgumentsReachTheProgramUnchanged)
{
    const QString Out = Tree.Path(QStringLiteral("args"));
    // This file would appear only if a shell carried out one of the touch commands hidden in the
    // arguments.
    const QString Planted = Tree.Path(QStringLiteral("planted"));
    const QStringList Given{QStringLiteral("mit Leerzeichen"), QStringLiteral("\"Anführung\" und 'so'"),
                            QStringLiteral("a;b"), QStringLiteral("$(touch %1)").arg(Planted),
                            QStringLiteral("`touch %1`").arg(Planted), QString(), QStringLiteral("*"),
                            QStringLiteral("C:\\Programme\\x.exe"), QStringLiteral("a|b > c &")};
    TProcessResult R = RunProcess(Self(QStringLiteral("WriteArgs"), QStringList{Out} + Given), 20000);
    ASSERT_EQ(R.Status, TProcessStatus::Exited) << R.ErrorText.toStdString();
    EXPECT_EQ(R.ExitCode, 0);
    QStringList Received;
    for (const QByteArray& A : ReadFileBytes(Out).split('\0'))
        Received << QString::fromUtf8(A);
    // Splitting "a\0b\0" gives three parts, the last one empty; it has to go or the lists would
    // differ in length.
    Received.removeLast();   // after the last terminator
    EXPECT_EQ(Received, Given);
    EXPECT_FALSE(QFileInfo::exists(Planted));
}

TEST_F(ProcessTest, ReportsExitCodesSignalsAndTimeOut)
{
    // 255 is the largest code a Unix parent can receive, as only the low eight bits are passed on.
    for (int Code : {0, 7, 255}) {
        TProcessResult R = RunProcess(Self(QStringLiteral("ExitWith"), {QString::number(Code)}), 20000);
        EXPECT_EQ(R.Status, TProcessStatus::Exited);
        EXPECT_EQ(R.ExitCode, Code);
    }
    TProcessResult Crashed = RunProcess(Self(QStringLiteral("Terminate"), {}), 20000);
    EXPECT_EQ(Crashed.Status, TProcessStatus::Crashed);
    // For a child ended by a signal, ExitCode holds the signal number.
    EXPECT_EQ(Crashed.ExitCode, SIGTERM);
    // The child does not end by itself, so the short limit of 300 ms only sets how long this test
    // takes.
    TProcessResult Hung = RunProcess(Self(QStringLiteral("Hang"), {}), 300);
    EXPECT_EQ(Hung.Status, TProcessStatus::TimedOut);
}

TEST_F(ProcessTest, AMissingOrForbiddenProgramIsAStartError)
{
    WriteFileBytes(Tree.Path(QStringLiteral("kein-programm")), "#!/bin/sh\n");   // not executable
    struct Case { QString Program; int Error; };
    const Case Cases[] = {
        {Tree.Path(QStringLiteral("fehlt/DSLABIMP.EXE")), ENOENT},
        {QStringLiteral("quorbel-gibt-es-nicht"), ENOENT},
        {Tree.Path(QStringLiteral("kein-programm")), EACCES},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Program.toStdString());
        TProcessResult R = RunProcess({c.Program, {}, {}}, 5000);
        EXPECT_EQ(R.Status, TProcessStatus::StartFailed);
        EXPECT_EQ(R.Error, c.Error);
        EXPECT_TRUE(R.ErrorText.contains(c.Program));
        // The variant that does not wait must also report a program that cannot be started, rather
        // than claim it is running.
        EXPECT_EQ(StartProcess({c.Program, {}, {}}).Status, TProcessStatus::StartFailed);
    }
}

TEST_F(ProcessTest, RunsInTheWorkingFolderAndRefusesAMissingOne)
{
    const QString Out = Tree.Path(QStringLiteral("cwd"));
    TProcessStart S = Self(QStringLiteral("WriteCurrentDir"), {Out});
    S.WorkingDir = Tree.DataDir();
    EXPECT_EQ(RunProcess(S, 20000).Status, TProcessStatus::Exited);
    // The child reports its folder with symbolic links resolved, so the expected path has to be
    // resolved as well.
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(Out)), QDir(Tree.DataDir()).canonicalPath());

    S.WorkingDir = Tree.Path(QStringLiteral("fehlt"));
    EXPECT_EQ(RunProcess(S, 20000).Status, TProcessStatus::WorkingDirFailed);
    EXPECT_EQ(StartProcess(S).Status, TProcessStatus::WorkingDirFailed);
}

TEST_F(ProcessTest, AStartedProgramRunsOnWithoutUs)
{
    const QString Out = Tree.Path(QStringLiteral("detached"));
    TProcessResult R = StartProcess(Self(QStringLiteral("WriteArgs"), {Out, QStringLiteral("x y")}));
    ASSERT_EQ(R.Status, TProcessStatus::Started);
    // StartProcess returns before the child has written, so the file is polled. The length 4 is
    // given because the expected bytes include the final zero, which a plain literal would lose.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(Out) == QByteArray("x y\0", 4); }, 20000));
}

// The real opener hands the target to xdg-open as one argument; a stand-in
// xdg-open on PATH records what it got.
TEST_F(ProcessTest, OpenByAssociationHandsTheTargetToXdgOpen)
{
    const QString Bin = Tree.Path(QStringLiteral("bin"));
    QDir().mkpath(Bin);
    const QString Script = Bin + QStringLiteral("/xdg-open");
    // The script writes its first argument next to itself. If the target were split at its blanks,
    // only "Brief" would arrive.
    WriteFileBytes(Script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.out\"\n");
    QFile::setPermissions(Script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray OldPath = qgetenv("PATH");
    qputenv("PATH", Bin.toLocal8Bit() + ':' + OldPath);

    const QString Doc = Tree.Path(QStringLiteral("Brief an Müller; $(x).pdf"));
    WriteFileBytes(Doc, "%PDF");
    EXPECT_EQ(ShellOpener().Open(Doc).Status, TProcessStatus::Started);
    EXPECT_TRUE(WaitUntil([&] { return QString::fromUtf8(ReadFileBytes(Script + QStringLiteral(".out"))) == Doc; }, 20000));
    EXPECT_EQ(ShellOpener().Open(Tree.Path(QStringLiteral("fehlt.pdf"))).Status, TProcessStatus::StartFailed);
    qputenv("PATH", OldPath);
}
