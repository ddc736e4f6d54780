// The running side of the single-instance guard, in this process: its folder,
// what it accepts over the socket, and what it does with a hand-over.
#include "lib/jximports/system/TJXOneInst.h"

#include "lib/jximports/system/OneInstFrame.h"
#include "lib/jximports/system/OneInstRuntime.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QLocalSocket>
#include <QWidget>

#include <sys/stat.h>

namespace {

// Runs the guard inside the test process and plays the other starts through raw local sockets. A
// Peer sends a frame built by OneInstFrame and answers the guard's acknowledgement, and
// OnSecondStart notes the first parameter in Received. Guard has to be started before a Peer
// connects, and since both ends share this process, tests wait for the outcome with WaitUntil
// instead of looking right after connecting. Guards, peers and SendCommand meet only because they
// use this same name.
const QString Name = QStringLiteral("Quorbel");

// The place inside the test's own tree where the guard is expected to create its folder. It is
// computed here separately, so a changed location in the guard shows up.
QString RuntimeFolder(const TempTree& Tree)
{
    return Tree.Path(QStringLiteral("runtime/quorbel"));
}

// A peer that writes its bytes, confirms the guard's answer as a second
// start does, and stays connected until the guard hangs up.
class Peer {
public:
    explicit Peer(const QByteArray& Bytes)
    {
        // Connected before the socket is opened, so an answer that arrives during the waits below
        // is not missed.
        QObject::connect(&Socket, &QLocalSocket::readyRead, &Socket, [this] {
            // Bytes on a socket can arrive in any grouping, so the acknowledgement is looked for
            // anywhere in what was read.
            if (Socket.readAll().contains('\x06')) {
                Socket.write("\x07", 1);
                Socket.flush();
            }
        });
        Socket.connectToServer(OneInstSocketPath(Name, false));
        if (Socket.waitForConnected(5000)) {
            Socket.write(Bytes);
            Socket.waitForBytesWritten(5000);
        }
    }
    bool Connected() const { return Socket.state() == QLocalSocket::ConnectedState; }
    bool DroppedWithin(int TimeoutMs)
    {
        // The time is only an upper limit: the wait ends as soon as the guard has hung up.
        return WaitUntil([this] { return Socket.state() == QLocalSocket::UnconnectedState; }, TimeoutMs);
    }

private:
    QLocalSocket Socket;
};

// The program path goes first, as in a real command line. So Args[0] arrives as ParamStr(1), and
// empty Args give a ParamCount of 0.
QByteArray Params(const QStringList& Args)
{
    return OneInstFrame::EncodeParams(QStringList{QStringLiteral("/opt/quorbel/quorbel")} + Args);
}

class OneInstGuard : public TempTreeTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it sets up the temporary tree. The guard is only
        // prepared here, not started, so a test can still change its settings.
        TempTreeTest::SetUp();
        Guard.Message = Name;
        Guard.OnSecondStart = [this](QObject* Sender) {
            EXPECT_EQ(Sender, &Guard);
            Received << Guard.ParamStr(1);
        };
    }
    // Must return void, because ASSERT_TRUE leaves the function with a plain return.
    void StartGuarding()
    {
        Guard.Start();
        ASSERT_TRUE(Guard.Guarding());
    }
    // Waits for at least n events, so surplus ones do not cause a timeout. Tests that care about
    // the exact number compare Received afterwards.
    bool ReceivedCount(int n) { return WaitUntil([&] { return Received.size() >= n; }); }

    TJXOneInst Guard;
    QStringList Received;  // ParamStr(1) of every OnSecondStart
};

}  // namespace

TEST_F(OneInstGuard, FirstStartCreatesItsFolderPrivate)
{
    StartGuarding();
    struct stat St {};
    // lstat does not follow links, so a symbolic link to a directory would fail the check that
    // follows.
    ASSERT_EQ(::lstat(QFile::encodeName(RuntimeFolder(Tree)).constData(), &St), 0);
    EXPECT_TRUE(S_ISDIR(St.st_mode));
    EXPECT_EQ(St.st_mode & 0777, 0700u);
}

TEST_F(OneInstGuard, FolderOthersCouldReachLeavesTheProgramUnguarded)
{
    QString Folder = RuntimeFolder(Tree);
    QString Elsewhere = Tree.Path(QStringLiteral("elsewhere"));
    // The link's target is itself private, so that case can only be refused for being a link and
    // not for its target's permissions.
    QDir().mkpath(Elsewhere);
    ::chmod(QFile::encodeName(Elsewhere).constData(), 0700);
    struct Case {
        const char* Name;
        std::function<void()> Prepare;
    } Cases[] = {
        {"group and others may enter",
         [&] {
             QDir().mkpath(Folder);
             ::chmod(QFile::encodeName(Folder).constData(), 0755);
         }},
        {"symbolic link to a private folder", [&] { QFile::link(Elsewhere, Folder); }},
        {"a file in its place", [&] { WriteFileBytes(Folder, "x"); }},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the previous case left behind. The link must go first, as a file: removing
        // recursively through it would reach into the folder it points to.
        QFile::remove(Folder);
        QDir(Folder).removeRecursively();
        c.Prepare();
        TJXOneInst Other;
        Other.Message = Name;
        Other.Start();
        EXPECT_FALSE(Other.Guarding());
        // Nothing may have been created through the link, even though the guard could have written
        // there.
        EXPECT_TRUE(QDir(Elsewhere).isEmpty());
    }
}

TEST_F(OneInstGuard, EmptyMessageRunsWithoutGuardOnItsOwnCommandLine)
{
    Guard.Message.clear();
    Guard.Start();
    EXPECT_FALSE(Guard.Guarding());
    // With no name there is nothing to guard, so not even the folder is created.
    EXPECT_FALSE(QFileInfo::exists(RuntimeFolder(Tree)));
    QStringList Own = QCoreApplication::arguments();
    // The program itself is entry 0 of the arguments and is not counted. Entry 0 is compared
    // separately, because the guard reports the full path of the executable there, whatever the
    // program was called with.
    EXPECT_EQ(Guard.ParamCount(), Own.size() - 1);
    EXPECT_EQ(Guard.ParamStr(0), QCoreApplication::applicationFilePath());
    for (int i = 1; i < Own.size(); ++i)
        EXPECT_EQ(Guard.ParamStr(i), Own.at(i));
}

TEST_F(OneInstGuard, HandOverReplacesParamsAndIndexesOutsideTheCountAreEmpty)
{
    StartGuarding();
    Peer Second(Params({QStringLiteral("DIOS:/tmp/a.imp"), QStringLiteral("zwei")}));
    ASSERT_TRUE(ReceivedCount(1));
    EXPECT_EQ(Guard.ParamCount(), 2);
    EXPECT_EQ(Guard.ParamStr(0), QStringLiteral("/opt/quorbel/quorbel"));
    EXPECT_EQ(Guard.ParamStr(1), QStringLiteral("DIOS:/tmp/a.imp"));
    EXPECT_EQ(Guard.ParamStr(2), QStringLiteral("zwei"));
    EXPECT_EQ(Guard.ParamStr(3), QString());
    EXPECT_EQ(Guard.ParamStr(-1), QString());

    // A hand-over without parameters still counts as a start. It replaces the earlier list
    // completely: the count falls from 2 to 0 and the old first parameter is no longer readable.
    Peer Third(Params({}));
    ASSERT_TRUE(ReceivedCount(2));
    EXPECT_EQ(Guard.ParamCount(), 0);
    EXPECT_EQ(Guard.ParamStr(1), QString());
}

TEST_F(OneInstGuard, PeerOfAnotherUserIsDroppedWithoutEvent)
{
    StartGuarding();
    // One above the own id is certain to be a different user. The hook takes the place of the real
    // lookup, which could only ever report the user running the test.
    Guard.PeerUserId = [](qintptr) { return std::optional<quint32>(OwnUserId() + 1); };
    Peer Stranger(Params({QStringLiteral("fremd.dpj")}));
    EXPECT_TRUE(Stranger.DroppedWithin(5000));
    // An empty result means the user could not be determined, and that is refused like a foreign
    // one.
    Guard.PeerUserId = [](qintptr) { return std::optional<quint32>(); };
    Peer Unknown(Params({QStringLiteral("unbekannt.dpj")}));
    EXPECT_TRUE(Unknown.DroppedWithin(5000));

    // Back to the real lookup. The same guard still accepts its own user, and the single entry in
    // Received proves that the two refused peers raised no event.
    Guard.PeerUserId = SocketPeerUserId;
    Peer Own(Params({QStringLiteral("eigen.dpj")}));
    ASSERT_TRUE(ReceivedCount(1));
    EXPECT_EQ(Received, QStringList{QStringLiteral("eigen.dpj")});
}

TEST_F(OneInstGuard, MalformedOversizedAndUnfinishedFramesAreDropped)
{
    StartGuarding();
    // One parameter alone already has as many characters as a whole frame may have bytes, so with
    // the program path and framing the frame is over the limit.
    QByteArray Huge = Params({QString(OneInstFrame::MaxFrameSize, QLatin1Char('a'))});
    // A valid frame without its last two bytes: nothing in it is wrong, it just never becomes
    // complete.
    QByteArray Unfinished = Params({QStringLiteral("halb")}).chopped(2);
    Peer Garbage("GET / HTTP/1.0\r\n\r\n");
    Peer Oversized(Huge.left(64 * 1024));
    Peer Slow(Unfinished);
    EXPECT_TRUE(Garbage.DroppedWithin(5000));
    EXPECT_TRUE(Oversized.DroppedWithin(5000));
    // Looked at once the other two are gone: a frame that is merely incomplete is waited for and
    // not refused at once.
    EXPECT_TRUE(Slow.Connected());
    EXPECT_TRUE(Slow.DroppedWithin(5000));  // after the guard's 2 s
    EXPECT_TRUE(Received.isEmpty());

    // Three dropped connections must not stop the guard from taking the next proper start.
    Peer Good(Params({QStringLiteral("gut")}));
    ASSERT_TRUE(ReceivedCount(1));
    EXPECT_EQ(Received, QStringList{QStringLiteral("gut")});
}

TEST_F(OneInstGuard, CancelCommandFiresTheCommandEventOnly)
{
    StartGuarding();
    std::vector<std::tuple<quint32, qint32, qint32>> Commands;
    Guard.OnCommand = [&](QObject* Sender, quint32 Command, qint32 WParam, qint32 LParam) {
        EXPECT_EQ(Sender, &Guard);
        Commands.emplace_back(Command, WParam, LParam);
    };
    // Taken before the command, to show below that a command leaves the parameters alone, unlike a
    // hand-over.
    int OwnCount = Guard.ParamCount();
    // The two values differ, so exchanging them on the way would be noticed.
    ASSERT_TRUE(TJXOneInst::SendCommand(Name, false, TJXOneInstCommand::CancelAutostart, 12345, 54321));
    ASSERT_TRUE(WaitUntil([&] { return !Commands.empty(); }));
    EXPECT_EQ(Commands.front(), std::make_tuple(quint32(TJXOneInstCommand::CancelAutostart), 12345, 54321));
    EXPECT_TRUE(Received.isEmpty());
    EXPECT_EQ(Guard.ParamCount(), OwnCount);
}

TEST_F(OneInstGuard, CommandToANameNobodyGuardsFails)
{
    // The fixture's guard is never started in this test, so nobody listens under the name. The
    // empty name fails as well.
    EXPECT_FALSE(TJXOneInst::SendCommand(Name, false, TJXOneInstCommand::CancelAutostart, 12345, 54321));
    EXPECT_FALSE(TJXOneInst::SendCommand(QString(), false, TJXOneInstCommand::CancelAutostart, 12345, 54321));
}

// A handler that waits in a modal loop while the next start arrives must not
// see its parameters change under it, and the next start is not lost.
TEST_F(OneInstGuard, StartArrivingDuringAHandlerWaitsForIt)
{
    StartGuarding();
    // Lives outside the handler, so the second peer is still connected after the handler has
    // returned.
    std::unique_ptr<Peer> Later;
    QStringList SeenAfterNestedLoop;
    Guard.OnSecondStart = [&](QObject*) {
        Received << Guard.ParamStr(1);
        // The second event ends here. Otherwise it would start a third peer and nest again.
        if (Received.size() > 1)
            return;
        Later = std::make_unique<Peer>(Params({QStringLiteral("zweite")}));
        EXPECT_TRUE(Later->DroppedWithin(5000));  // read completely inside the nested loop
        // Taken after the second start was read in full. "erste" and 1 show that neither the
        // parameters nor the number of events changed while the handler was still running.
        SeenAfterNestedLoop << Guard.ParamStr(1) << QString::number(Received.size());
    };
    Peer First(Params({QStringLiteral("erste")}));
    ASSERT_TRUE(ReceivedCount(2));
    EXPECT_EQ(SeenAfterNestedLoop, (QStringList{QStringLiteral("erste"), QStringLiteral("1")}));
    EXPECT_EQ(Received, (QStringList{QStringLiteral("erste"), QStringLiteral("zweite")}));
}

TEST_F(OneInstGuard, HiddenMinimisedWindowComesBackRestored)
{
    QWidget Host;
    Host.setWindowState(Qt::WindowMinimized);
    // The widget given to the constructor is the window this guard brings back. The fixture's own
    // Guard has none and stays unstarted here.
    auto* HostGuard = new TJXOneInst(&Host);
    HostGuard->Message = Name;
    int Events = 0;
    HostGuard->OnSecondStart = [&](QObject*) {
        ++Events;
        EXPECT_TRUE(Host.isVisible());  // shown before the handler goes on with the start
    };
    HostGuard->Start();
    ASSERT_TRUE(HostGuard->Guarding());
    Peer Second(Params({QStringLiteral("x")}));
    ASSERT_TRUE(WaitUntil([&] { return Events == 1; }));
    EXPECT_TRUE(Host.isVisible());
    EXPECT_FALSE(Host.isMinimized());
}

// The host hides while the plan screen runs modally over it: the guard used
// to look at the hidden host only, so a minimised plan screen stayed an icon.
TEST_F(OneInstGuard, AMinimisedModalWindowOverAHiddenHostComesBackRestored)
{
    // Never shown, so the host is hidden from the beginning, and the last check wants it to stay
    // that way.
    QWidget Host;
    auto* HostGuard = new TJXOneInst(&Host);
    HostGuard->Message = Name;
    int Events = 0;
    HostGuard->OnSecondStart = [&](QObject*) { ++Events; };
    HostGuard->Start();
    ASSERT_TRUE(HostGuard->Guarding());
    QDialog Plan(&Host);
    // Makes the dialog the modal window on top, which is the one the user has to get back.
    Plan.setWindowModality(Qt::ApplicationModal);
    Plan.show();
    Plan.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(Plan.isMinimized());
    Peer Second(Params({QStringLiteral("x")}));
    ASSERT_TRUE(WaitUntil([&] { return Events == 1; }));
    EXPECT_TRUE(Plan.isVisible());
    EXPECT_FALSE(Plan.isMinimized());
    EXPECT_FALSE(Host.isVisible());
}

TEST_F(OneInstGuard, WithoutActivateTheWindowStaysAsItIs)
{
    QWidget Host;
    Host.setWindowState(Qt::WindowMinimized);
    auto* HostGuard = new TJXOneInst(&Host);
    HostGuard->Message = Name;
    // Switches off only the handling of the window. The event must still arrive, and the wait
    // below relies on that.
    HostGuard->Activate = false;
    int Events = 0;
    HostGuard->OnSecondStart = [&](QObject*) { ++Events; };
    HostGuard->Start();
    Peer Second(Params({QStringLiteral("x")}));
    ASSERT_TRUE(WaitUntil([&] { return Events == 1; }));
    // The window is still hidden and still minimised, the exact state it was given at the start.
    EXPECT_FALSE(Host.isVisible());
    EXPECT_TRUE(Host.isMinimized());
}
