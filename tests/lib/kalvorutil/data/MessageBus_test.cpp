// The message bus within one user's private runtime folder. Listeners of this
// test process and of child processes receive; the sender pids they report
// show which delivery came from where.
#include "lib/jximports/system/OneInstRuntime.h"
#include "lib/kalvorutil/data/MessageBus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr int Deadline = 5000;

// A listener that keeps the process ids of its senders.
struct Heard {
    explicit Heard(const QString& Name)
        : Listener(ListenForMessage(Name, [this](qint64 Pid) { Senders.push_back(Pid); }))
    {
    }
    std::unique_ptr<TMessageListener> Listener;
    std::vector<qint64> Senders;
};

const qint64 OwnPid = QCoreApplication::applicationPid();

class MessageBusTest : public TempTreeTest {
protected:
    void TearDown() override { SetMessagePeerUserIdSource({}); }
    QStringList RuntimeFiles() const
    {
        return QDir(Tree.Path(QStringLiteral("runtime/quorbel"))).entryList(QDir::Files | QDir::System);
    }
};

}  // namespace

// A listener in another process, for the dead-listener case.
QUORBEL_CHILD_ENTRY(MessageListenerProbe)
{
    auto Listener = ListenForMessage(Args.value(0), [](qint64) { ChildSay(QStringLiteral("GOT")); });
    ChildSay(Listener->Listening() ? QStringLiteral("LISTENING") : QStringLiteral("DEAF"));
    return QCoreApplication::exec();
}

TEST_F(MessageBusTest, ANameKeepsItsNumberWhateverItsCase)
{
    const quint32 Test = RegisterWindowMessage(QStringLiteral("QuorbelTest"));
    const quint32 Other = RegisterWindowMessage(QStringLiteral("QuorbelAnders"));
    EXPECT_GE(Test, 0xC000u);
    EXPECT_LE(Test, 0xFFFFu);
    EXPECT_NE(Test, Other);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("QuorbelTest")), Test);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("QUORBELTEST")), Test);
    EXPECT_EQ(RegisterWindowMessage(QString()), 0u);
}

TEST_F(MessageBusTest, EachListenerOfTheNameGetsOneDeliveryAndAnotherNameNone)
{
    Heard First(QStringLiteral("QuorbelTest")), Second(QStringLiteral("quorbeltest")),
        Other(QStringLiteral("QuorbelAnders"));
    ASSERT_TRUE(First.Listener->Listening());
    ASSERT_TRUE(Other.Listener->Listening());

    EXPECT_EQ(BroadcastWindowMessage(RegisterWindowMessage(QStringLiteral("QuorbelTest"))), 2);
    ASSERT_TRUE(WaitUntil([&] { return !First.Senders.empty() && !Second.Senders.empty(); }));
    // The other name's own delivery comes after anything sent to it before.
    EXPECT_EQ(BroadcastWindowMessage(RegisterWindowMessage(QStringLiteral("QuorbelAnders"))), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Other.Senders.empty(); }));

    EXPECT_EQ(First.Senders, std::vector<qint64>{OwnPid});
    EXPECT_EQ(Second.Senders, std::vector<qint64>{OwnPid});
    EXPECT_EQ(Other.Senders, std::vector<qint64>{OwnPid});
}

TEST_F(MessageBusTest, AnUnregisteredNumberReachesNobody)
{
    Heard Listener(QStringLiteral("QuorbelTest"));
    EXPECT_EQ(BroadcastWindowMessage(0), 0);
    EXPECT_EQ(BroadcastWindowMessage(0xFFFF), 0);
}

TEST_F(MessageBusTest, AListenerOfAnotherUserIsNeverSentTo)
{
    Heard Listener(QStringLiteral("QuorbelTest"));
    const quint32 Message = RegisterWindowMessage(QStringLiteral("QuorbelTest"));
    SetMessagePeerUserIdSource([](qintptr) { return std::optional<quint32>(OwnUserId() + 1); });
    EXPECT_EQ(BroadcastWindowMessage(Message), 0);
    SetMessagePeerUserIdSource([](qintptr) { return std::optional<quint32>(); });
    EXPECT_EQ(BroadcastWindowMessage(Message), 0);

    // A live listener of another user is left alone, not removed as dead; the
    // first delivery it gets is the one sent once it counts as ours.
    SetMessagePeerUserIdSource({});
    EXPECT_EQ(BroadcastWindowMessage(Message), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Listener.Senders.empty(); }));
    EXPECT_EQ(Listener.Senders, std::vector<qint64>{OwnPid});
}

TEST_F(MessageBusTest, AKilledListenerIsSkippedAndItsFilesRemoved)
{
    ChildProcess Dead;
    ASSERT_TRUE(Dead.Start(QStringLiteral("MessageListenerProbe"), {QStringLiteral("QuorbelTest")}));
    ASSERT_EQ(Dead.ReadLine(Deadline), QStringLiteral("LISTENING")) << Dead.StandardError().toStdString();
    Dead.Kill();
    ASSERT_EQ(RuntimeFiles().size(), 2) << RuntimeFiles().join(QLatin1Char(' ')).toStdString();

    Heard Alive(QStringLiteral("QuorbelTest"));
    EXPECT_EQ(BroadcastWindowMessage(RegisterWindowMessage(QStringLiteral("QuorbelTest"))), 1);
    EXPECT_EQ(RuntimeFiles().size(), 2) << "only the living listener's socket and lock";
    ASSERT_TRUE(WaitUntil([&] { return !Alive.Senders.empty(); }));
}

TEST_F(MessageBusTest, AListenerInAnotherProcessHearsItsNameOnly)
{
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("MessageListenerProbe"), {QStringLiteral("QuorbelTest")}));
    ASSERT_EQ(Child.ReadLine(Deadline), QStringLiteral("LISTENING"));
    EXPECT_EQ(BroadcastWindowMessage(RegisterWindowMessage(QStringLiteral("QuorbelAnders"))), 0);
    EXPECT_EQ(BroadcastWindowMessage(RegisterWindowMessage(QStringLiteral("QuorbelTest"))), 1);
    EXPECT_EQ(Child.ReadLine(Deadline), QStringLiteral("GOT"));
}

// Without a private folder nobody can listen or be reached: a folder other
// users could enter would let them listen in or pose as a listener.
TEST_F(MessageBusTest, NothingListensInAFolderOthersCouldReach)
{
    const QString Folder = Tree.Path(QStringLiteral("runtime/quorbel"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    ASSERT_TRUE(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther | QFileDevice::ExeOther));
    Heard Listener(QStringLiteral("QuorbelTest"));
    EXPECT_FALSE(Listener.Listener->Listening());
    EXPECT_EQ(BroadcastWindowMessage(RegisterWindowMessage(QStringLiteral("QuorbelTest"))), 0);
    EXPECT_TRUE(RuntimeFiles().isEmpty());
}
