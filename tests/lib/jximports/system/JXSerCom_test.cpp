// The serial port with read and write threads, driven over a pseudo-terminal
// pair: the test is the far end of the line.
#include "lib/jximports/system/JXSerCom.h"

#include "platform/os/TSerialDevice.h"
#include "tests/support/FdExhaustion.h"
#include "tests/support/MsgScript.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include <termios.h>

using namespace JXSerCom;

namespace {

// Every byte value, zero among them, several times over.
QByteArray AllByteValues(int Rounds = 4)
{
    QByteArray Data;
    // Values run upwards from 0 to 255 in each round, so the default 4 rounds give 1024 bytes,
    // with 17 and 19 (XON and XOFF) among them.
    for (int R = 0; R < Rounds; ++R)
        for (int B = 0; B < 256; ++B)
            Data.append(char(B));
    return Data;
}

// Repeatable test data: the same Size gives the same bytes, so sender and check can build it
// separately. I * 7 alone would repeat after 256 bytes and hide a lost or doubled block; I / 251
// shifts the sequence as it goes on. Byte 0 is 0, but byte 256 is (1792 + 1) & 0xFF = 1.
QByteArray Pattern(int Size)
{
    QByteArray Data(Size, Qt::Uninitialized);
    for (int I = 0; I < Size; ++I)
        Data[I] = char((I * 7 + I / 251) & 0xFF);
    return Data;
}

// Fixture with one component on COM1 and the test holding the other end. The handlers from Listen
// write into the members below, and the tests read them back after waiting.
class SerComTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Far.IsValid());
        // The tests that leave CommPort alone reach the pseudo-terminal through this mapping, so
        // it has to stand before the first StartComm.
        SetSerialDevicePath(QStringLiteral("COM1"), Far.TerminalPath());
        Listen(*Com);
    }
    void TearDown() override
    {
        // The component goes first: its handlers write into this fixture, and a test may leave it
        // connected.
        Com.reset();
        ResetSerialDevicePaths();
        // cDataSize is shared by all instances and outlives the test. Without this reset a size
        // set by one test would carry over into the next.
        cDataSize = 2048;
    }
    void Listen(TJXSerCom& C)
    {
        C.OnReceiveData = [this](const QByteArray& Data) {
            // Works as a latch: one block delivered on another thread leaves it false for the rest
            // of the test, whatever follows.
            InUiThread = InUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            Received += Data;
            BlockSizes.push_back(int(Data.size()));
        };
        C.OnRequestHangup = [this](QObject*) { ++Hangups; };
    }
    bool ReceiveAtLeast(qsizetype Count, int TimeoutMs = 10000)
    {
        // Compares with >= because the last block may carry the count past the goal; surplus bytes
        // then show in the caller's comparison. A timeout gives false and is not itself a failure.
        return WaitUntil([&] { return Received.size() >= Count; }, TimeoutMs);
    }

    // Declared before Com and therefore destroyed after it, so the far end outlives the component.
    PtyPair Far;
    std::unique_ptr<TJXSerCom> Com = std::make_unique<TJXSerCom>();
    QByteArray Received;
    std::vector<int> BlockSizes;
    int Hangups = 0;
    bool InUiThread = true;
};

TEST_F(SerComTest, PeerBytesArriveCompleteAndInOrderZeroBytesIncluded)
{
    ASSERT_TRUE(Com->StartComm());
    // The explicit length 5 is needed: built from the bare literal, the array would end at its
    // leading zero byte. With the 1024 bytes behind it, 1029 are sent.
    QByteArray Sent = QByteArray("\0a\0\0b", 5) + AllByteValues();
    ASSERT_TRUE(Far.WriteAll(Sent));
    ASSERT_TRUE(ReceiveAtLeast(Sent.size()));
    EXPECT_EQ(Received, Sent);
    int Total = 0;
    for (int Size : BlockSizes)
        Total += Size;
    EXPECT_EQ(Total, Sent.size()) << "each block's length is its byte count";
}

TEST_F(SerComTest, WrittenBytesArriveAtThePeerEvenRightAfterStart)
{
    ASSERT_TRUE(Com->StartComm());
    QByteArray Sent = QByteArray("\0x\0", 3) + AllByteValues();
    ASSERT_TRUE(Com->WriteData(Sent));
    // An empty block is accepted and puts nothing on the line: the peer must see 3 + 1024 + 3 =
    // 1030 bytes with no gap before "end".
    ASSERT_TRUE(Com->WriteData(QByteArray()));
    ASSERT_TRUE(Com->WriteData("end"));
    EXPECT_EQ(Far.ReadExactly(int(Sent.size()) + 3), Sent + "end");
}

TEST_F(SerComTest, OneMebibyteInBlocksArrivesUnchangedInBothDirections)
{
    const int Size = 1 << 20;
    QByteArray In = Pattern(Size);
    // Base64 makes the outgoing stream differ from the incoming one, so bytes that came back from
    // the wrong direction would not match. Encoding 1048576 bytes gives 1398104 characters, hence
    // the cut to Size.
    QByteArray Out = Pattern(Size).toBase64().left(Size);
    ASSERT_TRUE(Com->StartComm());
    // Queues 256 blocks of 4096 bytes before the far end reads anything. A pseudo-terminal buffers
    // far less than that, so a WriteData that waited for the line to drain would hang here.
    for (int Offset = 0; Offset < Size; Offset += 4096)
        ASSERT_TRUE(Com->WriteData(Out.mid(Offset, 4096)));

    int Written = 0;
    QByteArray AtFarEnd;
    // Both directions move a little on each poll. Finishing one before starting the other could
    // leave a full buffer that nobody empties. Written advances by what WriteSome took, so the
    // next poll continues at the right offset.
    bool Done = WaitUntil([&] {
        Written += Far.WriteSome(In.constData() + Written, Size - Written);
        AtFarEnd += Far.ReadAvailable();
        return Written == Size && Received.size() >= Size && AtFarEnd.size() >= Size;
    }, 60000);
    ASSERT_TRUE(Done) << "written " << Written << ", received " << Received.size() << ", at far end " << AtFarEnd.size();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two megabytes of data.
    EXPECT_TRUE(Received == In);
    EXPECT_TRUE(AtFarEnd == Out);
    // More than 256 blocks means they average under 4096 bytes; a read buffer of 2048 needs at
    // least 512 for this amount.
    EXPECT_GT(BlockSizes.size(), 256u) << "the data came in many hand-overs";
    EXPECT_TRUE(InUiThread) << "every block was handed to the user-interface thread";
}

TEST_F(SerComTest, LineSettingsLeaveTheDriversHandshakeAlone)
{
    // Both states are tried, since a start that forced the handshake on or off would still pass
    // with one of them. The stop in between is required because a connected component refuses a
    // second start.
    Far.SetHardwareFlow(true);
    ASSERT_TRUE(Com->StartComm());
    EXPECT_TRUE(Far.HardwareFlow());
    Com->StopComm();
    Far.SetHardwareFlow(false);
    ASSERT_TRUE(Com->StartComm());
    EXPECT_FALSE(Far.HardwareFlow());
}

// A terminal line starts with XON/XOFF: bytes 17 and 19 were swallowed.
TEST_F(SerComTest, EveryByteValuePassesBothWaysOnALineThatHadXonXoff)
{
    Far.SetSoftwareFlow(true);
    ASSERT_TRUE(Com->StartComm());
    EXPECT_FALSE(Far.SoftwareFlow());
    const QByteArray All = AllByteValues(3);
    ASSERT_TRUE(Far.WriteAll(All));
    ASSERT_TRUE(Com->WriteData(All));
    EXPECT_EQ(Far.ReadExactly(int(All.size())), All);
    // The result is dropped on purpose: after a timeout the comparison below still runs and shows
    // which bytes are absent.
    ReceiveAtLeast(All.size(), 3000);
    EXPECT_EQ(Received, All);
}

TEST_F(SerComTest, AHandlerThatRaisesIsShownAndLaterBlocksStillArrive)
{
    // Replaces the handler from SetUp, so BlockSizes and InUiThread stay untouched in this test.
    // The bytes are stored before the throw, and if "erst!" arrives in pieces, just the piece with
    // '!' raises, which keeps the message count at one.
    Com->OnReceiveData = [this](const QByteArray& Data) {
        Received += Data;
        if (Data.contains('!'))
            throw ECommsError(QStringLiteral("Ungültige Antwort"));
    };
    ASSERT_TRUE(Com->StartComm());
    ASSERT_TRUE(Far.WriteAll("erst!"));
    ASSERT_TRUE(ReceiveAtLeast(5));
    // The bytes are stored before the handler raises, so their arrival does not prove that the
    // message is out yet; it needs its own wait.
    ASSERT_TRUE(WaitUntil([&] { return !MsgTexts().isEmpty(); }));
    ASSERT_TRUE(Far.WriteAll("dann"));
    ASSERT_TRUE(ReceiveAtLeast(9));
    EXPECT_EQ(Received, QByteArray("erst!dann"));
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Ungültige Antwort")});
}

TEST_F(SerComTest, ClosingThePeerGivesOneHangupAndStopCommEndsBothThreadsInTime)
{
    ASSERT_TRUE(Com->StartComm());
    Far.CloseFarEnd();
    ASSERT_TRUE(WaitUntil([&] { return Hangups > 0; }));
    EXPECT_TRUE(Com->Connected()) << "the owner decides when to stop";

    QElapsedTimer Clock;
    Clock.start();
    Com->StopComm();
    EXPECT_LT(Clock.elapsed(), 3000);
    EXPECT_FALSE(Com->Connected());
    // Both threads have ended, so everything they posted is queued by now.
    QCoreApplication::processEvents();
    // A second report, from either thread, would have been delivered by the call above and made
    // this 2.
    EXPECT_EQ(Hangups, 1);
}

TEST_F(SerComTest, ABlockTheEndedWriteThreadCannotTakeIsRefusedAndNotKept)
{
    ASSERT_TRUE(Com->StartComm());
    Far.CloseFarEnd();
    // Writing to a hung-up line ends the write thread; from then on blocks are refused.
    ASSERT_TRUE(WaitUntil([&] { return !Com->WriteData("x"); }));
    // Held by this variable alone at first. QByteArray shares its data when copied, so a queue
    // that had kept the refused block would leave it not detached.
    QByteArray Block = Pattern(1 << 16);
    EXPECT_FALSE(Com->WriteData(Block));
    EXPECT_TRUE(Block.isDetached()) << "nobody holds a copy of the refused block";
    Com->StopComm();
}

// A pseudo-terminal keeps no error counters and forces 8N1, so the driver's
// side is stood in for: the counters the read thread sees, and the line word
// the start hands over.
TEST_F(SerComTest, ALineErrorReachesOnReceiveDataAsItsTextAfterTheBytesBeforeIt)
{
    // Atomic because the test raises it while the read thread fetches it through the hook.
    std::atomic<int> Frames{0};
    SerialDriverHooks().ErrorCounts = [&Frames](int Counts[5]) {
        Counts[0] = Frames;
        return true;
    };
    // Clears the hook on each way out, including the early return of a failed ASSERT; the lambda
    // refers to a local of this test.
    struct Unhook {
        ~Unhook() { SerialDriverHooks().ErrorCounts = nullptr; }
    } AtEnd;
    ASSERT_TRUE(Com->StartComm());
    ASSERT_TRUE(Far.WriteAll("ab"));
    ASSERT_TRUE(ReceiveAtLeast(2));
    // Raised after "ab" has arrived, which fixes the expected order: two data bytes, then the
    // error text through the same handler.
    ++Frames;
    const QByteArray Text("CommEvent: CE_FRAME, EvMask: 8");
    ASSERT_TRUE(ReceiveAtLeast(2 + Text.size()));
    EXPECT_EQ(Received, QByteArray("ab") + Text);
    EXPECT_TRUE(InUiThread);
    // Ends the read thread while the hook and Frames still exist; both go away when the test
    // returns.
    Com->StopComm();
}

TEST_F(SerComTest, TheLineIsHandedToTheDriverWithTheByteSizeAndParitySet)
{
    std::vector<unsigned long> Seen;
    SerialDriverHooks().LineSet = [&Seen](unsigned long CFlag) { Seen.push_back(CFlag); };
    struct Unhook {
        ~Unhook() { SerialDriverHooks().LineSet = nullptr; }
    } AtEnd;
    // Mark and space parity are built from the same bits as odd and even: CMSPAR makes the parity
    // bit constant, and PARODD then chooses 1 (mark) or 0 (space).
    const struct {
        const char* Name;
        TJXSCDataBits Bits;
        TJXSCParity Parity;
        unsigned long Size, ParityBits;
    } Cases[] = {
        {"7 even", db7, paEven, CS7, PARENB},
        {"8 none", db8, paNone, CS8, 0},
        {"5 odd", db5, paOdd, CS5, PARENB | PARODD},
        {"6 mark", db6, paMark, CS6, PARENB | PARODD | CMSPAR},
        {"8 space", db8, paSpace, CS8, PARENB | CMSPAR},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Seen.clear();
        Com->DataBits = C.Bits;
        Com->Parity = C.Parity;
        ASSERT_TRUE(Com->StartComm());
        Com->StopComm();
        ASSERT_FALSE(Seen.empty());
        // The size is a field and not a flag: CS5 is 0 on Linux, so the masked value has to be
        // compared as a whole. The last word seen counts, should a start set the line more than
        // once.
        EXPECT_EQ(Seen.back() & CSIZE, C.Size);
        EXPECT_EQ(Seen.back() & (PARENB | PARODD | CMSPAR), C.ParityBits);
    }
}

TEST_F(SerComTest, StartAndStopRefuseTheWrongStateWithTheirTexts)
{
    // If the call returns normally, ADD_FAILURE records that; without it a missing exception would
    // pass unnoticed.
    try {
        Com->StopComm();
        ADD_FAILURE() << "StopComm while not connected raised nothing";
    } catch (const ECommsError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Es besteht keine Verbindung."));
    }
    EXPECT_FALSE(Com->WriteData("x")) << "no write thread while not connected";
    ASSERT_TRUE(Com->StartComm());
    try {
        Com->StartComm();
        ADD_FAILURE() << "a second StartComm raised nothing";
    } catch (const ECommsError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Es besteht bereits eine Verbindung."));
    }
    EXPECT_TRUE(Com->Connected()) << "the first connection goes on";
    Com->StopComm();
}

TEST_F(SerComTest, PortsThatCannotBeOpenedGiveTheOpenFailureTexts)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QString PlainFile = Dir.filePath(QStringLiteral("kein-geraet"));
    WriteFileBytes(PlainFile, "no terminal");
    SetSerialDevicePath(QStringLiteral("COM3"), PlainFile);
    SetSerialDevicePath(QStringLiteral("COM4"), Dir.filePath(QStringLiteral("fehlt")));
    // A second pair, kept open by Holder through the loop, so that the case on COM2 meets a line
    // in use.
    PtyPair Held;
    ASSERT_TRUE(Held.IsValid());
    SetSerialDevicePath(QStringLiteral("COM2"), Held.TerminalPath());
    TJXSerCom Holder;
    Holder.CommPort = poCom2;
    ASSERT_TRUE(Holder.StartComm());

    struct Case {
        const char* Name;
        TJXSCPort Port;
        TJXSCBaudRate Rate;
        QString Text;
    };
    const QString CR(QChar(13));
    const Case Cases[] = {
        {"plain file", poCom3, br__9600, QStringLiteral("Kein gültiges Datei-Handle.")},
        // ENOENT
        {"missing device", poCom4, br__9600, QStringLiteral("Fehler bei öffnen von COM4.") + CR + QStringLiteral("Fehler: 2")},
        // EBUSY: the line is opened without sharing
        {"line held by another", poCom2, br__9600, QStringLiteral("Fehler bei öffnen von COM2.") + CR + QStringLiteral("Fehler: 16")},
        // EINVAL: this system has no 14400 baud
        {"speed the system lacks", poCom1, br_14400, QStringLiteral("Fehler bei öffnen von COM1.") + CR + QStringLiteral("Fehler: 22")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Com->CommPort = C.Port;
        Com->BaudRate = C.Rate;
        try {
            Com->StartComm();
            ADD_FAILURE() << "StartComm raised nothing";
        } catch (const ECommsError& E) {
            EXPECT_EQ(E.Message(), C.Text);
        }
        EXPECT_FALSE(Com->Connected());
    }
    // Holder has to let go of COM2 first, and the last case left 14400 baud behind; with either
    // still in place this start would be refused too.
    Holder.StopComm();
    Com->CommPort = poCom2;
    Com->BaudRate = br__9600;
    EXPECT_TRUE(Com->StartComm()) << "a refused start leaves the line free";
}

TEST_F(SerComTest, AStartThatCannotCreateItsStopEventsClosesThePortAgain)
{
    {
        // The inner block ends the shortage before Other starts, as that start needs handles for
        // its port and its events.
        FdExhaustion NoFreeHandles(1);  // room for the port, none for the events
        ASSERT_TRUE(NoFreeHandles.IsValid());
        EXPECT_FALSE(Com->StartComm());
        EXPECT_FALSE(Com->Connected());
    }
    // Had the port stayed open, its lock would refuse this start.
    TJXSerCom Other;
    EXPECT_TRUE(Other.StartComm());
}

TEST_F(SerComTest, BuffSizeSetsTheBufferOfEveryReadThreadStartedLater)
{
    const struct { TJXSCBuff Value; int Bytes; } Sizes[] = {
        {bs_0_5k, 512}, {bs_1k, 1024}, {bs_1_5k, 1536}, {bs_2k, 2048},
        {bs_4k, 4096}, {bs_8k, 8182}, {bs_Fk, 16384},
    };
    TJXSerCom Setter;
    for (const auto& S : Sizes) {
        SCOPED_TRACE(S.Bytes);
        // Moves away from the value first, so the second call is a real change even if it equals
        // the current setting: for bs_2k the size goes to 4096 and back to 2048.
        Setter.SetBuffSize(S.Value == bs_2k ? bs_4k : bs_2k);
        Setter.SetBuffSize(S.Value);
        EXPECT_EQ(cDataSize, S.Bytes);
    }

    ASSERT_TRUE(Com->StartComm());
    Com->SetBuffSize(bs_8k);
    EXPECT_EQ(Com->BuffSize(), bs_2k) << "a connected component keeps its buffer";

    // Com itself still says bs_2k, but the shared cDataSize is now 512, and the restart below
    // picks that up.
    Setter.SetBuffSize(bs_0_5k);
    Com->StopComm();
    ASSERT_TRUE(Com->StartComm());
    QByteArray Sent = Pattern(5000);
    ASSERT_TRUE(Far.WriteAll(Sent));
    ASSERT_TRUE(ReceiveAtLeast(Sent.size()));
    EXPECT_EQ(Received, Sent);
    // Equality checks two things: no block exceeds 512 bytes, and at least one filled the buffer.
    // 5000 bytes need ten or more such blocks.
    EXPECT_EQ(*std::max_element(BlockSizes.begin(), BlockSizes.end()), 512)
        << "the other instance's setting sized this read thread's buffer";
}

TEST_F(SerComTest, DestroyingAConnectedComponentWhileThePeerSendsEndsCleanly)
{
    QByteArray Chunk = Pattern(300);
    // Many rounds let the destruction fall at different moments of the threads' work. The
    // fixture's own Com stays unconnected meanwhile, since the line admits one holder.
    for (int Round = 0; Round < 200; ++Round) {
        auto C = std::make_unique<TJXSerCom>();
        Listen(*C);
        ASSERT_TRUE(C->StartComm()) << "round " << Round;
        Far.WriteSome(Chunk.constData(), int(Chunk.size()));
        C->WriteData(Chunk);
        QCoreApplication::processEvents();
        // Sent right before the destruction, so the read thread may be busy with these bytes when
        // the component goes.
        Far.WriteSome(Chunk.constData(), int(Chunk.size()));
        C.reset();
        // Empties what the component wrote; otherwise up to 200 * 300 = 60000 bytes could pile up
        // on the line.
        Far.ReadAvailable();
    }
    // Hand-overs still queued for the destroyed components are dropped with them.
    QCoreApplication::processEvents();
    EXPECT_EQ(Hangups, 0);
    EXPECT_TRUE(Com->StartComm()) << "the line is free again";
}

}  // namespace
