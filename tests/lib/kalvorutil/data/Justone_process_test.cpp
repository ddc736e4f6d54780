// The broadcast single-start guard with real processes: the test binary runs
// as a small program that places a TJustOne and then runs its event loop.
// This test process listens for the guard's message and learns from the
// sender pids which start posted.
#include "lib/kalvorutil/data/Justone.h"
#include "lib/kalvorutil/data/MessageBus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int Deadline = 5000;
const QString GuardName = QStringLiteral("JustOneTest");
const QString Message = QStringLiteral("QuorbelTest");

}  // namespace

// Says "PID <n>", places the guard (named by the first argument, else
// JustOneTest), says "LOADED" and runs its event loop, answering "ALIVE?"
// with "ALIVE" from inside it; says "ENDED" when the loop ends.
QUORBEL_CHILD_ENTRY(JustOneProbe)
{
    ChildSay(QStringLiteral("PID %1").arg(QCoreApplication::applicationPid()));
    TJustOne Guard;
    Guard.setObjectName(Args.value(0, GuardName));
    Guard.SendMsg = Message;
    Guard.Loaded();
    ChildSay(QStringLiteral("LOADED"));
    QSocketNotifier Input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&Input, &QSocketNotifier::activated, [&Input] {
        if (ChildHear() == QStringLiteral("ALIVE?"))
            ChildSay(QStringLiteral("ALIVE"));
        else
            Input.setEnabled(false);
    });
    const int Rc = QCoreApplication::exec();
    ChildSay(QStringLiteral("ENDED"));
    return Rc;
}

namespace {

class JustOneProcess : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Listener = ListenForMessage(Message, [this](qint64 Pid) { Senders.push_back(Pid); });
        ASSERT_TRUE(Listener->Listening());
    }

    // Starts a probe and returns its process id once its guard has loaded.
    qint64 Start(ChildProcess& Probe, const QString& Name = GuardName)
    {
        EXPECT_TRUE(Probe.Start(QStringLiteral("JustOneProbe"), {Name}));
        const QString Pid = Probe.ReadLine(Deadline);
        EXPECT_TRUE(Pid.startsWith(QStringLiteral("PID "))) << Probe.StandardError().toStdString();
        EXPECT_EQ(Probe.ReadLine(Deadline), QStringLiteral("LOADED"));
        return Pid.mid(4).toLongLong();
    }
    // The probe's event loop runs: it has not been asked to quit.
    static bool Runs(ChildProcess& Probe)
    {
        Probe.WriteLine(QStringLiteral("ALIVE?"));
        return Probe.ReadLine(Deadline) == QStringLiteral("ALIVE");
    }
    // A start that finds the guard held ends on its own with exit code 0.
    static void EndsAsSecondStart(ChildProcess& Probe)
    {
        ASSERT_TRUE(Probe.WaitForExit(Deadline));
        EXPECT_FALSE(Probe.Crashed());
        EXPECT_EQ(Probe.ExitCode(), 0);
        EXPECT_EQ(Probe.ReadLine(Deadline), QStringLiteral("ENDED"));
    }
    // Deliveries reach the listener in the order the senders connected, so
    // once Last has arrived everything posted before it has too.
    std::vector<qint64> SendersUpTo(qint64 Last)
    {
        EXPECT_TRUE(WaitUntil([&] { return std::find(Senders.begin(), Senders.end(), Last) != Senders.end(); }));
        return Senders;
    }
    // A delivery of our own, behind whatever the probes may have posted.
    std::vector<qint64> SendersSoFar()
    {
        EXPECT_EQ(BroadcastWindowMessage(RegisterWindowMessage(Message)), 1);
        std::vector<qint64> Got = SendersUpTo(QCoreApplication::applicationPid());
        Got.pop_back();
        return Got;
    }

    std::unique_ptr<TMessageListener> Listener;
    std::vector<qint64> Senders;
};

}  // namespace

TEST_F(JustOneProcess, FirstStartPostsNothingAndASecondStartPostsOnceAndEnds)
{
    ChildProcess First, Second;
    Start(First);
    const qint64 SecondPid = Start(Second);
    EndsAsSecondStart(Second);
    EXPECT_EQ(SendersUpTo(SecondPid), std::vector<qint64>{SecondPid});
    EXPECT_TRUE(Runs(First));
    EXPECT_EQ(SendersSoFar(), std::vector<qint64>{SecondPid});
}

TEST_F(JustOneProcess, AKilledFirstStartLeavesNoStaleGuard)
{
    ChildProcess Crashed;
    Start(Crashed);
    Crashed.Kill();

    ChildProcess Next, Second;
    Start(Next);
    EXPECT_TRUE(Runs(Next));
    const qint64 SecondPid = Start(Second);
    EndsAsSecondStart(Second);
    EXPECT_EQ(SendersUpTo(SecondPid), std::vector<qint64>{SecondPid});
}

TEST_F(JustOneProcess, GuardsOfTwoNamesDoNotMeet)
{
    ChildProcess Test, Other;
    Start(Test, GuardName);
    Start(Other, QStringLiteral("JustOneAnders"));
    EXPECT_TRUE(Runs(Test));
    EXPECT_TRUE(Runs(Other));
    EXPECT_TRUE(SendersSoFar().empty());
}

// Mended: a guard that could not be made used to count as held, so a first
// start without a usable runtime folder ended at once and never ran. Now only
// a held guard ends a start; without one every start runs and posts nothing.
TEST_F(JustOneProcess, WithoutAPrivateRuntimeFolderEveryStartRunsAndPostsNothing)
{
    const QString Folder = Tree.Path(QStringLiteral("runtime/quorbel"));
    const QFileDevice::Permissions Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    struct Case {
        const char* Name;
        QFileDevice::Permissions FolderMode;
        const char* RuntimeDir;  // below the tree; null: the tree's own
        bool GuardFileBlocked = false;  // a folder stands where the guard's file goes
    };
    const Case Cases[] = {
        {"others could write", Private | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther,
         nullptr},
        {"the group could enter", Private | QFileDevice::ReadGroup | QFileDevice::ExeGroup, nullptr},
        {"no runtime folder", Private, "fehlt/runtime"},
        {"the guard file cannot be made", Private, nullptr, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(QFile::setPermissions(Folder, C.FolderMode));
        const QString Blocker = Folder + QStringLiteral("/justone-") + GuardName + QStringLiteral(".lock");
        if (C.GuardFileBlocked) {
            ASSERT_TRUE(QDir().mkpath(Blocker));
        }
        if (C.RuntimeDir)
            qputenv("XDG_RUNTIME_DIR", Tree.Path(QString::fromLatin1(C.RuntimeDir)).toLocal8Bit());
        ChildProcess First, Second;
        Start(First);
        Start(Second);
        EXPECT_TRUE(Runs(First));
        EXPECT_TRUE(Runs(Second));
        qputenv("XDG_RUNTIME_DIR", Tree.Path(QStringLiteral("runtime")).toLocal8Bit());
        ASSERT_TRUE(QFile::setPermissions(Folder, Private));
        EXPECT_TRUE(SendersSoFar().empty());
        EXPECT_FALSE(QDir(Tree.Path(QStringLiteral("fehlt"))).exists());
        QDir().rmdir(Blocker);
    }
}
