// The serial port with the debug log, driven over a pseudo-terminal pair: the
// test is the far end of the line.
#include "lib/kalvorutil/data/VSSComm32.h"

#include "lib/jximports/system/JXSerCom.h"
#include "lib/kalvorutil/data/Misc.h"
#include "platform/os/TSerialDevice.h"
#include "tests/support/FdExhaustion.h"
#include "tests/support/PtyPair.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include <termios.h>

using namespace VSSComm32;

namespace {

QByteArray Pattern(int Size)
{
    QByteArray Data(Size, Qt::Uninitialized);
    for (int I = 0; I < Size; ++I)
        Data[I] = char((I * 13 + I / 509) & 0xFF);
    return Data;
}

// Com is created with the fixture object, before SetUp maps COM1 to the far end's terminal; that
// works because the port is opened in StartComm and not in the constructor. The handlers add to
// Received, Blocks and Hangups, which are declared after Com and would be destroyed before it, so
// TearDown has to end the component first.
class VSSCommTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Far.IsValid());
        ASSERT_TRUE(Dir.isValid());
        // From here on COM1, the port a new component starts with, leads to the pseudo-terminal of
        // this test.
        SetSerialDevicePath(QStringLiteral("COM1"), Far.TerminalPath());
        // The first byte size, 4, is one no driver here takes.
        Com->DataBits = TDataBits::_8;
        Listen(*Com);
    }
    void TearDown() override
    {
        // The component goes first: a connected one still has the line open and handlers that
        // point into this fixture. The log name and the device paths after it are shared by all
        // components and must not carry over into the next test.
        Com.reset();
        TVSSComm32::SetCommsLogFileName(QString());
        ResetSerialDevicePaths();
    }
    // Takes the component as an argument so that tests with short-lived components of their own
    // can count into the same fields. The handlers hold this fixture's address, so a component
    // passed in must not outlive it.
    void Listen(TVSSComm32& C)
    {
        C.OnReceiveData = [this](const char* Buffer, uint16_t Length) {
            // Appends by length, not up to a terminating zero, so zero bytes in the stream are
            // kept.
            Received.append(Buffer, Length);
            ++Blocks;
        };
        C.OnRequestHangup = [this](QObject*) { ++Hangups; };
    }
    // The length travels as 16 bits: 65536 bytes would become a length of 0. The largest block a
    // test passes here is 4096 bytes.
    bool Write(const QByteArray& Data) { return Com->WriteCommData(Data.constData(), uint16_t(Data.size())); }

    PtyPair Far;
    QTemporaryDir Dir;
    std::unique_ptr<TVSSComm32> Com = std::make_unique<TVSSComm32>();
    QByteArray Received;
    int Blocks = 0;
    int Hangups = 0;
};

// The defaults alone do not make a usable line: with four data bits StartComm is refused, as a
// later test shows, so a caller has to set DataBits before starting.
TEST_F(VSSCommTest, PropertiesStartWithTheFirstValueOfEachType)
{
    const TVSSComm32 Neu;   // the fixture's line is set to eight data bits
    EXPECT_EQ(Neu.CommPort, TCommPort::Com1);
    EXPECT_EQ(Neu.BaudRate, TBaudRate::____110);
    EXPECT_EQ(Neu.Parity, TParity::None);
    EXPECT_EQ(Neu.DataBits, TDataBits::_4);
    EXPECT_EQ(Neu.StopBits, TStopBits::_1);
    EXPECT_FALSE(Neu.Connected());
}

// Zero bytes stand at the very beginning in both directions, so code that took the data for a C
// string would lose all or nearly all of it. In holds 1004 bytes and Out 703.
TEST_F(VSSCommTest, BytesTravelBothWaysCompleteWithZeroBytes)
{
    ASSERT_TRUE(Com->StartComm());
    // The explicit length 4 is needed: without it QByteArray would stop at the first zero and hold
    // nothing.
    QByteArray In = QByteArray("\0\0z\0", 4) + Pattern(1000);
    QByteArray Out = QByteArray("q\0\0", 3) + Pattern(700);
    ASSERT_TRUE(Write(Out));
    ASSERT_TRUE(Far.WriteAll(In));
    ASSERT_TRUE(WaitUntil([&] { return Received.size() >= In.size(); }));
    EXPECT_EQ(Received, In);
    EXPECT_EQ(Far.ReadExactly(int(Out.size())), Out);
}

// A terminal line starts with XON/XOFF: bytes 17 and 19 were swallowed.
TEST_F(VSSCommTest, EveryByteValuePassesBothWaysOnALineThatHadXonXoff)
{
    // Switched on before the start, so that it is StartComm that has to turn it off; the next
    // check reads the setting back from the far end.
    Far.SetSoftwareFlow(true);
    ASSERT_TRUE(Com->StartComm());
    EXPECT_FALSE(Far.SoftwareFlow());
    QByteArray All;
    // Three rounds of 256 values make 768 bytes. A swallowed 17 or 19 makes the text shorter, and
    // a stop character that took effect would hold up the bytes after it.
    for (int R = 0; R < 3; ++R)
        for (int B = 0; B < 256; ++B)
            All.append(char(B));
    ASSERT_TRUE(Far.WriteAll(All));
    ASSERT_TRUE(Write(All));
    EXPECT_EQ(Far.ReadExactly(int(All.size())), All);
    // The result is left unchecked on purpose: after three seconds the comparison below reports
    // which bytes are missing, which says more than a failed wait.
    WaitUntil([&] { return Received.size() >= All.size(); }, 3000);
    EXPECT_EQ(Received, All);
}

TEST_F(VSSCommTest, OneMebibyteInBlocksArrivesUnchangedInBothDirections)
{
    const int Size = 1 << 20;
    QByteArray In = Pattern(Size);
    // The same pattern moved on by one byte, so the two directions carry different data and bytes
    // that came back to their sender would not pass for the right ones.
    QByteArray Out = Pattern(Size + 1).mid(1);
    ASSERT_TRUE(Com->StartComm());
    // All 256 blocks are handed over before the far end reads a byte, so WriteCommData has to
    // accept data faster than the line takes it.
    for (int Offset = 0; Offset < Size; Offset += 4096)
        ASSERT_TRUE(Write(Out.mid(Offset, 4096)));
    int Written = 0;
    QByteArray AtFarEnd;
    // Sending and reading take turns in one thread. WriteSome may take only part of what it is
    // offered and returns how much, so Written marks where the next call goes on. Sending
    // everything first could fill the line while nobody empties the other direction.
    bool Done = WaitUntil([&] {
        Written += Far.WriteSome(In.constData() + Written, Size - Written);
        AtFarEnd += Far.ReadAvailable();
        return Written == Size && Received.size() >= Size && AtFarEnd.size() >= Size;
    }, 60000);
    ASSERT_TRUE(Done) << "written " << Written << ", received " << Received.size() << ", at far end " << AtFarEnd.size();
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both megabytes on a mismatch.
    EXPECT_TRUE(Received == In);
    EXPECT_TRUE(AtFarEnd == Out);
    // 1048576 / 2048 = 512 hand-overs at the least; smaller reads only raise the number.
    EXPECT_GE(Blocks, Size / 2048) << "no hand-over carries more than the 2048-byte read buffer";
}

// A hangup is a report, not a close: the component stays connected until StopComm is called. The
// time limit catches a thread that does not end by itself when the other side of the line has
// gone.
TEST_F(VSSCommTest, ClosingThePeerGivesOneHangupAndStopCommEndsBothThreadsInTime)
{
    ASSERT_TRUE(Com->StartComm());
    Far.CloseFarEnd();
    ASSERT_TRUE(WaitUntil([&] { return Hangups > 0; }));
    EXPECT_TRUE(Com->Connected());
    QElapsedTimer Clock;
    Clock.start();
    Com->StopComm();
    EXPECT_LT(Clock.elapsed(), 10000);
    EXPECT_FALSE(Com->Connected());
    // Runs whatever is still queued for this thread, so that a second hangup raised during the
    // stop would be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(Hangups, 1);
}

// Stopping a closed port is harmless and writing to one returns false, but starting an open one
// raises ECommsError, and the connection already open survives that.
TEST_F(VSSCommTest, StartAndStopInTheWrongStateFollowTheirRules)
{
    EXPECT_NO_THROW(Com->StopComm()) << "stopping a closed port does nothing";
    EXPECT_FALSE(Write("x")) << "no write thread";
    ASSERT_TRUE(Com->StartComm());
    try {
        Com->StartComm();
        ADD_FAILURE() << "a second StartComm raised nothing";
    } catch (const ECommsError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Es ist bereits ein COM-Port geöffnet."));
    }
    EXPECT_TRUE(Com->Connected());
}

// The line is opened with the speed and stop bits the component holds, as
// the driver then reports them; one and a half stop bits are the two-stop-bit
// setting of a five-bit line.
TEST_F(VSSCommTest, TheLineIsOpenedWithTheSpeedAndStopBitsSet)
{
    struct Case {
        TBaudRate Rate;
        TDataBits Bits;
        TStopBits Stop;
        const char* Line;
    } Cases[] = {
        {TBaudRate::___9600, TDataBits::_8, TStopBits::_1, "9600 1"},
        {TBaudRate::__19200, TDataBits::_7, TStopBits::_2, "19200 2"},
        {TBaudRate::___1200, TDataBits::_6, TStopBits::_1, "1200 1"},
        {TBaudRate::__38400, TDataBits::_8, TStopBits::_2, "38400 2"},
        {TBaudRate::____300, TDataBits::_5, TStopBits::_1_5, "300 2"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        // The properties are changed while the port is closed and take effect with the next
        // StartComm.
        Com->BaudRate = C.Rate;
        Com->DataBits = C.Bits;
        Com->Parity = TParity::Even;
        Com->StopBits = C.Stop;
        ASSERT_TRUE(Com->StartComm());
        EXPECT_EQ(Far.SpeedAndStopBits(), QString::fromLatin1(C.Line));
        // Needed before the next case, since StartComm on an open port raises.
        Com->StopComm();
    }
}

// A pseudo-terminal keeps no error counters and forces 8N1, so the driver's
// side is stood in for: the counters the read thread sees, and the line word
// the start hands over.
TEST_F(VSSCommTest, TheLineIsHandedToTheDriverWithTheByteSizeAndParitySet)
{
    // Collects every control word handed over during a start. The checks look at the last one,
    // which is the setting the line ends up with.
    std::vector<unsigned long> Seen;
    SerialDriverHooks().LineSet = [&Seen](unsigned long CFlag) { Seen.push_back(CFlag); };
    // The hook is global and refers to a local variable. A destructor clears it even when a failed
    // ASSERT leaves the test early, and because AtEnd is declared after Seen it runs before Seen
    // is destroyed.
    struct Unhook {
        ~Unhook() { SerialDriverHooks().LineSet = nullptr; }
    } AtEnd;
    // Mark and space are the sticky forms of parity: CMSPAR with PARODD keeps the parity bit at 1,
    // CMSPAR without it keeps the bit at 0. The plain 8N1 row expects no parity flag at all.
    const struct {
        const char* Name;
        TDataBits Bits;
        TParity Parity;
        unsigned long Size, ParityBits;
    } Cases[] = {
        {"7 even", TDataBits::_7, TParity::Even, CS7, PARENB},
        {"8 none", TDataBits::_8, TParity::None, CS8, 0},
        {"5 odd", TDataBits::_5, TParity::Odd, CS5, PARENB | PARODD},
        {"6 mark", TDataBits::_6, TParity::Mark, CS6, PARENB | PARODD | CMSPAR},
        {"8 space", TDataBits::_8, TParity::Space, CS8, PARENB | CMSPAR},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Emptied for each case, so that a start which hands nothing over is not judged by the
        // word of the case before.
        Seen.clear();
        Com->DataBits = C.Bits;
        Com->Parity = C.Parity;
        ASSERT_TRUE(Com->StartComm());
        Com->StopComm();
        // An ASSERT and not an EXPECT, because back() on an empty vector is undefined.
        ASSERT_FALSE(Seen.empty());
        EXPECT_EQ(Seen.back() & CSIZE, C.Size);
        EXPECT_EQ(Seen.back() & (PARENB | PARODD | CMSPAR), C.ParityBits);
    }
}

// Line errors have no event of their own: their text arrives through OnReceiveData like received
// bytes. The mask in the text is the sum of the flags, 2 for the overrun and 4 for the parity
// error, which gives 6.
TEST_F(VSSCommTest, ALineErrorReachesOnReceiveDataAsItsText)
{
    // Atomic because the read thread calls the hook while the test's thread changes the number.
    std::atomic<int> Overruns{0};
    SerialDriverHooks().ErrorCounts = [&Overruns](int Counts[5]) {
        Counts[1] = Overruns;
        Counts[2] = Overruns;
        return true;
    };
    struct Unhook {
        ~Unhook() { SerialDriverHooks().ErrorCounts = nullptr; }
    } AtEnd;
    ASSERT_TRUE(Com->StartComm());
    // Raised only after the start, so the error happens on an open line. Both counters go from 0
    // to 1 together and are to be reported in one text.
    ++Overruns;
    const QByteArray Text("Comm Event: CE_OVERRUN and CE_RXPARITY, EvtMask = 6");
    ASSERT_TRUE(WaitUntil([&] { return Received.size() >= Text.size(); }));
    EXPECT_EQ(Received, Text);
    // Stops the read thread before the hook is cleared and Overruns goes out of scope, since the
    // thread may ask for the counters at any moment while it runs.
    Com->StopComm();
}

// A port that cannot be opened, or a speed that cannot be set, raises ECommsError. A refused byte
// size takes the other way out, where StartComm returns false and fills StartError.
TEST_F(VSSCommTest, PortsThatCannotBeOpenedGiveTheOpenFailureTexts)
{
    // A file that exists and can be opened but is no terminal, as opposed to COM4 below, whose
    // path does not exist.
    QString PlainFile = Dir.filePath(QStringLiteral("datei"));
    WriteFileBytes(PlainFile, "no terminal");
    SetSerialDevicePath(QStringLiteral("COM3"), PlainFile);
    SetSerialDevicePath(QStringLiteral("COM4"), Dir.filePath(QStringLiteral("fehlt")));
    const QString CR(QChar(13));
    const struct {
        const char* Name;
        TCommPort Port;
        TBaudRate Rate;
        QString Text;
    } Cases[] = {
        {"plain file", TCommPort::Com3, TBaudRate::___9600, QStringLiteral("Kein gültiges Datei-Handle. ")},
        // ENOENT; no full stop after the name, a blank before the colon
        {"missing device", TCommPort::Com4, TBaudRate::___9600, QStringLiteral("Fehler bei öffnen von COM4") + CR + QStringLiteral("Fehler : 2")},
        // EINVAL: this system has no 56000 baud
        {"speed the system lacks", TCommPort::Com1, TBaudRate::__56000, QStringLiteral("Fehler bei öffnen von COM1") + CR + QStringLiteral("Fehler : 22")},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Com->CommPort = C.Port;
        // The byte size is still the 8 from SetUp, so in the last case the speed is the only thing
        // wrong with the line.
        Com->BaudRate = C.Rate;
        try {
            Com->StartComm();
            ADD_FAILURE() << "StartComm raised nothing";
        } catch (const ECommsError& E) {
            EXPECT_EQ(E.Message(), C.Text);
        }
        EXPECT_FALSE(Com->Connected());
    }
}

// The start left a line the driver refused (the first byte size, 4) as it
// was and reported success.
TEST_F(VSSCommTest, ALineTheDriverRefusesFailsTheStartNamesWhyAndFreesThePort)
{
    QString LogName = Dir.filePath(QStringLiteral("comm.log"));
    TVSSComm32::SetCommsLogFileName(LogName);
    // Undoes the valid byte size from SetUp. The port itself opens; the failure comes afterwards,
    // when the line settings are applied, so there is an open port to give back.
    Com->DataBits = TDataBits::_4;
    EXPECT_FALSE(Com->StartComm());
    EXPECT_FALSE(Com->Connected());
    EXPECT_EQ(Com->StartError, QStringLiteral("Die Schnittstelle COM1 hat die Leitungseinstellungen abgelehnt (4 "
                                              "Datenbits).") + QChar(13) + QStringLiteral("Fehler : 22"));
    EXPECT_TRUE(ReadFileBytes(LogName).startsWith("Unable to SetCommState: GetLastError returned: \""));
    EXPECT_FALSE(Write("x")) << "no write thread";
    // Starting the same component again shows two things: the failed start kept no hold on the
    // port, and a successful start clears the old StartError.
    Com->DataBits = TDataBits::_8;
    EXPECT_TRUE(Com->StartComm()) << "the port was let go";
    EXPECT_TRUE(Com->StartError.isEmpty());
}

TEST_F(VSSCommTest, AStartThatCannotCreateItsStopEventClosesThePortAgain)
{
    QString LogName = Dir.filePath(QStringLiteral("comm.log"));
    TVSSComm32::SetCommsLogFileName(LogName);
    {
        FdExhaustion NoFreeHandles(1);  // room for the port, none for the event
        ASSERT_TRUE(NoFreeHandles.IsValid());
        // With one descriptor left the port opens and the stop event fails. This failure is
        // reported by the return value and a line in the log, not by an exception.
        EXPECT_FALSE(Com->StartComm());
        EXPECT_FALSE(Com->Connected());
    }
    EXPECT_TRUE(ReadFileBytes(LogName).startsWith("Unable to CreateEvent: GetLastError returned: \""));
    // Had the port stayed open, its lock would refuse this start.
    TVSSComm32 Other;
    Other.CommPort = TCommPort::Com1;
    Other.DataBits = TDataBits::_8;
    EXPECT_TRUE(Other.StartComm());
}

// Repeats 200 times what is hard to hit once: the component is destroyed while bytes are on their
// way in both directions. The rounds share one line, so each start also proves that the destructor
// before it released the port.
TEST_F(VSSCommTest, DestroyingAConnectedComponentWhileThePeerSendsEndsCleanly)
{
    QByteArray Chunk = Pattern(300);
    for (int Round = 0; Round < 200; ++Round) {
        auto C = std::make_unique<TVSSComm32>();
        C->DataBits = TDataBits::_8;
        Listen(*C);
        ASSERT_TRUE(C->StartComm()) << "round " << Round;
        Far.WriteSome(Chunk.constData(), int(Chunk.size()));
        C->WriteCommData(Chunk.constData(), uint16_t(Chunk.size()));
        // Delivers part of the events while the component lives. The data sent right after it is
        // still arriving when the component is destroyed.
        QCoreApplication::processEvents();
        Far.WriteSome(Chunk.constData(), int(Chunk.size()));
        C.reset();
        // Empties the far end, or what the component wrote would pile up over the rounds and fill
        // the line.
        Far.ReadAvailable();
    }
    // Events left behind by destroyed components would run here; they must neither reach a dead
    // object nor count as hangups.
    QCoreApplication::processEvents();
    EXPECT_EQ(Hangups, 0);
    EXPECT_TRUE(Com->StartComm()) << "the line is free again";
}

// Every line the component writes, as its texts stand.
const char* const LogCheck = R"PY(
import re, sys
exact = {
    "Waiting for a CommEvent (Error) to occur.", "Waiting for data from comm connection.",
    "Got something from Comm port!!!", "Read thread shutting down", "Writing to comm port",
    "Write thread shutting down", "Stopping the Comm", "Closing Read Thread ", "Closing Write Thread",
    "Closing TAPI", "Write thread not created", "Failed to Post to Write thread. ",
    "Read thread not exiting.  Terminating it.", "Write thread not exiting.  Terminating it.",
    "ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port.",
    "Event (Error) waiting before WaitCommEvent.", "Data waiting for ReadFile: ",
}
prefixes = ["Unable to CreateEvent: ", "Unable to create Read thread", "Unable to create Write thread",
    "Unable to SetCommMask: ", "Unexpected WaitCommEvent error: ", "Unable to SetupCommEvent1: ",
    "Unable to SetupCommEvent2: ", "Unexpected ReadFile error: ", "Unable to SetupReadEvent: ",
    "Unable HandleCommEvent: ", "Unable to HandleReadEvent: ", "Read WAIT_FAILED: ", "Write WAIT_FAILED: ",
    "Unexpected GetOverlappedResult Read Error: ", "LocalAlloc: ",
    "Unexpected GetOverlappedResult for WaitCommEvent: ", "ClearCommError: ",
    "Error writing to CommFile while waiting", "Error to writing to CommFile"]
error = re.compile("^(?:" + "|".join(map(re.escape, prefixes)) + ')(?:GetLastError returned: "[^"]*"|Out of memory)$')
number = re.compile(r"^(?:Unexpected Wait return value |Unexpected comm event |Unexpected message posted to Write thread: )\d+$")
text = open(sys.argv[1], encoding="utf-8").read()
lines = text.split("\n")
bad = [] if lines[-1] == "" else ["last line without its end"]
for n, line in enumerate(lines[:-1], 1):
    if not (line in exact or error.match(line) or number.match(line)):
        bad.append("%d: %r" % (n, line))
print(len(lines) - 1)
for b in bad:
    print(b)
)PY";

TEST_F(VSSCommTest, TheLogOfThreeThreadsWritingHoldsOnlyWholeLines)
{
    QString LogName = Dir.filePath(QStringLiteral("comm.log"));
    TVSSComm32::SetCommsLogFileName(LogName);
    ASSERT_TRUE(Com->StartComm());
    QByteArray Small = Pattern(40);
    int Sent = 0;
    QByteArray AtFarEnd;
    // The far end and the user-interface thread keep both threads logging at once.
    bool Done = WaitUntil([&] {
        // One small block each way per turn, 400 in all, so that reading and writing stay mixed
        // for the whole run. The wait ends when all 400 * 40 = 16000 bytes have come out at the
        // far end.
        if (Sent < 400) {
            Far.WriteSome(Small.constData(), int(Small.size()));
            Write(Small);
            ++Sent;
        }
        AtFarEnd += Far.ReadAvailable();
        return Sent == 400 && AtFarEnd.size() >= 400 * Small.size();
    }, 60000);
    ASSERT_TRUE(Done);
    // Closing the far end, stopping and then writing once more each add a line that the ordinary
    // traffic does not produce; the checks below look for those lines by name.
    Far.CloseFarEnd();
    ASSERT_TRUE(WaitUntil([&] { return Hangups > 0; }));
    Com->StopComm();
    EXPECT_FALSE(Write("x"));

    QByteArray Log = ReadFileBytes(LogName);
    EXPECT_TRUE(Log.contains("Got something from Comm port!!!\n"));
    EXPECT_TRUE(Log.contains("Writing to comm port\n"));
    EXPECT_TRUE(Log.contains("Stopping the Comm\n"));
    EXPECT_TRUE(Log.contains("Unexpected ReadFile error: GetLastError returned: \""));
    EXPECT_TRUE(Log.contains("Write thread not created\n"));
    // The script prints the number of lines first and then one line for each that matches no known
    // text. A report of exactly one line therefore means that no line was torn or mixed with
    // another.
    QList<QByteArray> Report = RunPython(QString::fromUtf8(LogCheck), {LogName}).trimmed().split('\n');
    ASSERT_FALSE(Report.isEmpty());
    EXPECT_GT(Report.first().toInt(), 400) << "lines in the log";
    EXPECT_EQ(Report.size(), 1) << "lines that match no text:\n" << Report.mid(1).join('\n').toStdString();
}

// The log belongs to the class, not to one component, and creating a component resets it. A
// program that wants a log has to name the file after its last component is created.
TEST_F(VSSCommTest, CreatingASecondComponentSwitchesTheLogOffForTheFirst)
{
    QString LogName = Dir.filePath(QStringLiteral("comm.log"));
    TVSSComm32::SetCommsLogFileName(LogName);
    ASSERT_TRUE(Com->StartComm());
    Com->StopComm();
    qsizetype Before = ReadFileBytes(LogName).size();
    ASSERT_GT(Before, 0);

    TVSSComm32 Second;
    // The first component starts and stops as before, yet the file keeps its size.
    ASSERT_TRUE(Com->StartComm());
    Com->StopComm();
    EXPECT_EQ(ReadFileBytes(LogName).size(), Before);

    try {
        // The file is created as soon as it is named, so a bad path raises here and not at the
        // first line written.
        TVSSComm32::SetCommsLogFileName(Dir.filePath(QStringLiteral("fehlt/comm.log")));
        ADD_FAILURE() << "a log in a missing folder raised nothing";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Das Protokoll %1 kann nicht angelegt werden.").arg(Dir.filePath(QStringLiteral("fehlt/comm.log"))));
    }
}

TEST(FormatLastError, GivesTheSystemsTextOrWhyThereIsNone)
{
    // Python's os.strerror asks the same C library, so it is the oracle.
    QString Expected = QString::fromUtf8(RunPython(QStringLiteral("import os, sys; print(os.strerror(int(sys.argv[1])))"),
                                                   {QStringLiteral("2")}).trimmed());
    EXPECT_EQ(FormatLastError(2), Expected);
    // The system has no text for 99999, so the answer names the number and the reason, error 22,
    // instead of being empty.
    EXPECT_EQ(FormatLastError(99999),
              QStringLiteral("FormatMessage failed on error 99999 for the following reason: 22"));

    // Eight bytes hold seven characters and the zero: "No such file or directory" becomes "No
    // such".
    char Buffer[8];
    // Compares addresses: the call returns the caller's own buffer. With no buffer, as in the last
    // check, it returns null whatever size is given.
    EXPECT_EQ(FormatLastError(2, Buffer, sizeof Buffer), Buffer);
    EXPECT_EQ(QString::fromUtf8(Buffer), Expected.left(7)) << "cut to the buffer with its terminating zero";
    EXPECT_EQ(FormatLastError(2, nullptr, 10), nullptr);
}

// The flags are overrun 2, parity 4, frame 8 and break 16, and both texts end with the whole sum.
// JXSerCom names a frame error and then just the first match of overrun, parity or unknown, so
// parity and break give CE_RXPARITY with mask 20. VSSComm32 names every flag that is set.
TEST(LineEventTexts, BothComponentsNameTheLineErrorsTheirOwnWay)
{
    const uint32_t Frame = SerialErrFrame, Overrun = SerialErrOverrun, Parity = SerialErrParity, Break = SerialErrBreak;
    const struct {
        const char* Name;
        uint32_t Flags;
        const char* SerCom;
        const char* Vss;
    } Cases[] = {
        {"none", 0, "CommEvent: Null Error, EvMask: 0", "Comm Event: NULL Error, EvtMask = 0"},
        {"frame", Frame, "CommEvent: CE_FRAME, EvMask: 8", "Comm Event: CE_FRAME, EvtMask = 8"},
        {"frame and overrun", Frame | Overrun, "CommEvent: CE_FRAME and CE_OVERRUN, EvMask: 10",
         "Comm Event: CE_FRAME and CE_OVERRUN, EvtMask = 10"},
        // The read-and-write-thread component stops testing after an overrun.
        {"overrun and parity", Overrun | Parity, "CommEvent: CE_OVERRUN, EvMask: 6",
         "Comm Event: CE_OVERRUN and CE_RXPARITY, EvtMask = 6"},
        {"frame, overrun and parity", Frame | Overrun | Parity, "CommEvent: CE_FRAME and CE_OVERRUN, EvMask: 14",
         "Comm Event: CE_FRAME and CE_OVERRUN and CE_RXPARITY, EvtMask = 14"},
        {"parity", Parity, "CommEvent: CE_RXPARITY, EvMask: 4", "Comm Event: CE_RXPARITY, EvtMask = 4"},
        {"break", Break, "CommEvent: Unknown EvMask, EvMask: 16", "Comm Event: EV_ERR Unknown EvtMask, EvtMask = 16"},
        {"frame and break", Frame | Break, "CommEvent: CE_FRAME and Unknown EvMask, EvMask: 24",
         "Comm Event: CE_FRAME and EV_ERR Unknown EvtMask, EvtMask = 24"},
        {"parity and break", Parity | Break, "CommEvent: CE_RXPARITY, EvMask: 20",
         "Comm Event: CE_RXPARITY and EV_ERR Unknown EvtMask, EvtMask = 20"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(JXSerCom::LineEventText(C.Flags), QByteArray(C.SerCom));
        EXPECT_EQ(VSSComm32::LineEventText(C.Flags), QByteArray(C.Vss));
    }
}

}  // namespace
