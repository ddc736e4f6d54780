// The serial line stand-in over a pseudo-terminal pair.
#include "platform/os/TSerialDevice.h"

#include "tests/support/PtyPair.h"
#include "tests/support/TempTree.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Gives each test an open device on the terminal end of a fresh pair, set to the default line,
// with Far playing the remote side.
class SerialDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Far.IsValid());
        ASSERT_EQ(Dev.Open(Far.TerminalPath()), 0);
        ASSERT_EQ(Dev.SetLine(TSerialLine{}), 0);
    }
    // Declared before Dev so that it is destroyed after it, and the device never outlives the pair
    // it is opened on.
    PtyPair Far;
    TSerialDevice Dev;
};

TEST(SerialDevicePaths, PortNamesResolveThroughOneTableWithTheSerialPortsAsDefault)
{
    // The port number is one higher than the device number: COM1 is ttyS0 and COM4 is ttyS3.
    EXPECT_EQ(SerialDevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialDevicePath(QStringLiteral("COM4")), QStringLiteral("/dev/ttyS3"));
    SetSerialDevicePath(QStringLiteral("com2"), QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(SerialDevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/pts/77"));
    // The table is shared by the whole process, so an entry left in it would reach later tests.
    ResetSerialDevicePaths();
    EXPECT_EQ(SerialDevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
}

TEST_F(SerialDeviceTest, AStopRequestWakesAWaitingReaderAtOnce)
{
    TSerialSignal Stop;
    ASSERT_TRUE(Stop.IsValid());
    // Written by the reader thread and read by the test; -1 stands for a read that has not
    // returned.
    std::atomic<int> Status{-1};
    char Buf[16];
    std::unique_ptr<QThread> Reader(QThread::create([&] {
        Status = int(Dev.Read(Buf, sizeof Buf, TSerialTimeouts{}, &Stop).Status);  // no time-out at all
    }));
    Reader->start();
    // The reader waits for a byte that never comes; only the stop ends it.
    EXPECT_FALSE(Reader->wait(100));
    Stop.Set();
    ASSERT_TRUE(Reader->wait(5000));
    EXPECT_EQ(Status, int(TSerialStatus::Stopped));
    EXPECT_TRUE(Stop.IsSet()) << "it stays set like a manual-reset event";
    Stop.Reset();
    EXPECT_FALSE(Stop.IsSet());
}

TEST_F(SerialDeviceTest, ReadsReturnAsTheirTimeOutsSay)
{
    char Buf[64];
    // The fields are the gap allowed after a byte, the bound on the whole read, with -1 for none,
    // and the flag for returning at once.
    TSerialIo R = Dev.Read(Buf, sizeof Buf, TSerialTimeouts{0, -1, true}, nullptr);
    EXPECT_EQ(R.Status, TSerialStatus::Done);
    EXPECT_EQ(R.Count, 0) << "immediate: nothing waits, nothing read";

    R = Dev.Read(Buf, sizeof Buf, TSerialTimeouts{0, 30, false}, nullptr);
    EXPECT_EQ(R.Count, 0) << "the total time-out ends a read that got nothing";

    ASSERT_TRUE(Far.WriteAll("abc"));
    // Three bytes do not fill the buffer and there is no total bound, so only the gap can end this
    // read.
    R = Dev.Read(Buf, sizeof Buf, TSerialTimeouts{50, -1, false}, nullptr);
    EXPECT_EQ(R.Status, TSerialStatus::Done);
    EXPECT_EQ(QByteArray(Buf, R.Count), QByteArray("abc")) << "the gap after the last byte ends the read";

    ASSERT_TRUE(Far.WriteAll("0123456789"));
    R = Dev.Read(Buf, 4, TSerialTimeouts{50, -1, false}, nullptr);
    EXPECT_EQ(QByteArray(Buf, R.Count), QByteArray("0123")) << "a full buffer ends the read";
}

// A terminal line starts with XON/XOFF; opened as it was, bytes 17 and 19
// vanished from the data. Only a line set to XON/XOFF keeps it.
TEST(SerialDeviceFlow, EveryByteValuePassesALineThatHadXonXoffAndOnlyAskingTurnsItOn)
{
    PtyPair Far;
    ASSERT_TRUE(Far.IsValid());
    // Set before the device opens the line, so that SetLine has something to switch off.
    Far.SetSoftwareFlow(true);
    TSerialDevice Dev;
    ASSERT_EQ(Dev.Open(Far.TerminalPath()), 0);
    ASSERT_EQ(Dev.SetLine(TSerialLine{}), 0);
    EXPECT_FALSE(Far.SoftwareFlow());
    EXPECT_EQ(Dev.Flow(), TSerialFlow::None);

    QByteArray All;
    for (int B = 0; B < 256; ++B)
        All.append(char(B));
    ASSERT_TRUE(Far.WriteAll(All));
    // Twice the size needed, so surplus bytes would be read too and make the comparison fail.
    QByteArray In(512, '\0');
    int Got = 0;
    // One read may bring only part of the data. If 17 and 19 were swallowed, Got would stop at
    // 254; the time-out then gives a count of 0, and the break turns an endless loop into a failed
    // comparison.
    while (Got < All.size()) {
        const TSerialIo R = Dev.Read(In.data() + Got, int(In.size()) - Got, TSerialTimeouts{200, 2000, false}, nullptr);
        if (R.Count == 0)
            break;
        Got += R.Count;
    }
    EXPECT_EQ(In.left(Got), All);
    // The other direction must be raw too: with the terminal's usual newline translation, byte 10
    // would arrive as 13 10.
    EXPECT_EQ(Dev.Write(All.constData(), int(All.size()), nullptr).Count, int(All.size()));
    EXPECT_EQ(Far.ReadExactly(int(All.size())), All);

    TSerialLine Xon;
    Xon.Flow = TSerialFlow::XonXoff;
    ASSERT_EQ(Dev.SetLine(Xon), 0);
    EXPECT_TRUE(Far.SoftwareFlow());
}

TEST_F(SerialDeviceTest, ALineWhoseFarEndWentAwayReadsAsHungUp)
{
    Far.CloseFarEnd();
    char Buf[8];
    // No time-out is set, so only the hang-up can end this read.
    TSerialIo R = Dev.Read(Buf, sizeof Buf, TSerialTimeouts{}, nullptr);
    EXPECT_EQ(R.Status, TSerialStatus::Hangup);
    R = Dev.Write("x", 1, nullptr);
    EXPECT_EQ(R.Status, TSerialStatus::Hangup);
}

TEST_F(SerialDeviceTest, TheLineIsHeldAloneAndFreeAgainOnceClosed)
{
    TSerialDevice Second;
    // Open returns 0 or an errno value, and the refusal applies even within one process.
    EXPECT_EQ(Second.Open(Far.TerminalPath()), EBUSY);
    Dev.Close();
    EXPECT_EQ(Second.Open(Far.TerminalPath()), 0);
    EXPECT_TRUE(Second.IsCharacterDevice());
}

TEST_F(SerialDeviceTest, SpeedsAndByteSizesTheSystemLacksAreRefused)
{
    const struct { int Baud, Size, Error; } Cases[] = {
        {9600, 8, 0}, {115200, 7, 0}, {110, 5, 0},
        {14400, 8, EINVAL}, {56000, 8, EINVAL}, {128000, 8, EINVAL}, {256000, 8, EINVAL},
        {9600, 4, EINVAL},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Baud);
        TSerialLine Line;
        Line.BaudRate = C.Baud;
        Line.ByteSize = C.Size;
        EXPECT_EQ(Dev.SetLine(Line), C.Error);
        // Support depends on the speed alone: 9600 with 4 bits is refused by SetLine, yet 9600
        // itself counts as supported.
        EXPECT_EQ(TSerialDevice::BaudRateSupported(C.Baud), C.Baud != 14400 && C.Baud != 56000 && C.Baud < 128000);
    }
}

TEST(SerialQueue, AClosedQueueRefusesBlocksAndClosingDropsWhatWaits)
{
    TSerialQueue Queue;
    QByteArray Block(100, 'b');
    // A queue starts closed, so the first block is refused until SetClosed(false).
    EXPECT_FALSE(Queue.Put(Block));
    Queue.SetClosed(false);
    EXPECT_TRUE(Queue.Put(Block));
    EXPECT_TRUE(Queue.Pending.IsSet());
    // QByteArray shares its data between copies, so isDetached tells whether the queue still has
    // one: false while it waits, true once it is dropped.
    EXPECT_FALSE(Block.isDetached()) << "the queue holds the block";
    Queue.SetClosed(true);
    EXPECT_TRUE(Block.isDetached()) << "closing let go of it";
    QByteArray Taken;
    EXPECT_FALSE(Queue.Take(Taken));
}

}  // namespace
