// The serial port with an event thread, driven over a pseudo-terminal pair:
// the test is the far end of the line.
#include "lib/jximports/system/JXSyncComm.h"

#include "platform/os/TSerialDevice.h"
#include "tests/support/MsgScript.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace JXSyncComm;

namespace {

// Fixture with one component on COM2, the port a new TJXSyncComm starts with, and the test at the
// other end. Handlers are left to the tests, as they need different ones.
class SyncCommTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Far.IsValid());
        SetSerialDevicePath(QStringLiteral("COM2"), Far.TerminalPath());
    }
    void TearDown() override
    {
        // Also closes a port the test left open, before its device path is taken back.
        Com.reset();
        ResetSerialDevicePaths();
    }

    // Runs Call and returns the ECommError it raised.
    static std::optional<ECommError> Raised(const std::function<void()>& Call)
    {
        // Other exception types pass through and fail the test. An empty result means that Call
        // returned normally, so callers must check has_value() before they look at the error.
        try {
            Call();
        } catch (const ECommError& E) {
            return E;
        }
        return std::nullopt;
    }

    // Destroyed after Com because it is declared first, so the line does not vanish under an open
    // component.
    PtyPair Far;
    std::unique_ptr<TJXSyncComm> Com = std::make_unique<TJXSyncComm>();
};

TEST_F(SyncCommTest, SettingsStartWithTheirDocumentedValues)
{
    EXPECT_EQ(Com->Device(), poCom2);
    EXPECT_EQ(Com->FlowControl(), fcDefault);
    EXPECT_EQ(Com->Modus(), smAsynchron);
    EXPECT_TRUE(Com->SpecialOptions().IsEmpty());
    // 0x1FF is 511, the nine lowest bits set. The set's own bits and the mask from EventBits are
    // checked separately, as they come from different calls.
    EXPECT_EQ(Com->ThreadedEvents().Bits(), 0x1FF) << "all nine events";
    EXPECT_EQ(EventBits(Com->ThreadedEvents()), 0x1FFu);
    EXPECT_EQ(Com->Parameters().BaudRate(), br__9600);
    EXPECT_EQ(Com->Parameters().DataBits(), db8);
    EXPECT_EQ(Com->Parameters().StopBits(), sb1);
    EXPECT_EQ(Com->Parameters().Parity(), paNone);
    EXPECT_EQ(Com->SizesBuffers().ReadBuffSize(), bs_2k);
    EXPECT_EQ(Com->SizesBuffers().WriteBuffSize(), bs_2k);
    EXPECT_EQ(Com->SoftwareChars().XOnChar(), 17);
    EXPECT_EQ(Com->SoftwareChars().XOffChar(), 19);
    EXPECT_EQ(Com->TimeOuts().ReadAsynchron(), 250);
    EXPECT_EQ(Com->TimeOuts().ReadSynchron(), 250);
    EXPECT_EQ(Com->TimeOuts().WriteTotal(), 1000);
    EXPECT_FALSE(Com->Active());
}

TEST_F(SyncCommTest, SettingsWhileOpenRaiseDeviceAlreadyAssignedAndSubObjectsKeepTheValue)
{
    ASSERT_TRUE(Com->StartComm());
    // Set tries the change on the open port; Stored tells what the setting must look like after
    // the error.
    struct Case {
        const char* Name;
        std::function<void()> Set;
        std::function<bool()> Stored;
    };
    TJXSyncComm& C = *Com;
    // The first five go through sub-objects, which store the value and then raise. A caller that
    // catches the error therefore finds the new value in place: BaudRate reads br_19200 although
    // the call failed.
    const Case Cases[] = {
        {"Parameters.BaudRate", [&] { C.Parameters().SetBaudRate(br_19200); }, [&] { return C.Parameters().BaudRate() == br_19200; }},
        {"Parameters.Parity", [&] { C.Parameters().SetParity(paEven); }, [&] { return C.Parameters().Parity() == paEven; }},
        {"SizesBuffers.ReadBuffSize", [&] { C.SizesBuffers().SetReadBuffSize(bs_4k); }, [&] { return C.SizesBuffers().ReadBuffSize() == bs_4k; }},
        {"SoftwareChars.XOnChar", [&] { C.SoftwareChars().SetXOnChar('A'); }, [&] { return C.SoftwareChars().XOnChar() == 'A'; }},
        {"TimeOuts.WriteTotal", [&] { C.TimeOuts().SetWriteTotal(5); }, [&] { return C.TimeOuts().WriteTotal() == 5; }},
        // The component's own setters refuse before they store.
        {"Device", [&] { C.SetDevice(poCom3); }, [&] { return C.Device() == poCom2; }},
        {"FlowControl", [&] { C.SetFlowControl(fcNone); }, [&] { return C.FlowControl() == fcDefault; }},
        {"Modus", [&] { C.SetModus(smSynchron); }, [&] { return C.Modus() == smAsynchron; }},
        {"ThreadedEvents", [&] { C.SetThreadedEvents({evRxChar}); }, [&] { return C.ThreadedEvents() == AllEvents(); }},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        auto E = Raised(K.Set);
        // Stops here if nothing was raised, because the lines below dereference E.
        ASSERT_TRUE(E.has_value());
        EXPECT_EQ(E->Message(), QStringLiteral("Device already assigned (Error: -1)"));
        EXPECT_EQ(E->ErrorCode, -1);
        EXPECT_TRUE(K.Stored());
    }
    // The comparison with the current value comes before the check for an open port, so setting
    // smAsynchron again passes silently.
    EXPECT_FALSE(Raised([&] { C.SetModus(smAsynchron); })) << "an unchanged value is ignored";
    EXPECT_FALSE(Raised([&] { C.TimeOuts().SetReadSynchron(7); })) << "taken over without telling the component";
    EXPECT_EQ(C.TimeOuts().ReadSynchron(), 7);
}

TEST_F(SyncCommTest, CallsOnAClosedPortRaiseDeviceNotAssigned)
{
    // Starts filled so that the check after the loop can tell an emptied array from an untouched
    // one.
    QByteArray Data = "old";
    const std::pair<const char*, std::function<void()>> Calls[] = {
        {"ReadComm", [&] { Com->ReadComm(1, Data); }},
        {"WriteComm", [&] { Com->WriteComm("x"); }},
        {"InQueCount", [&] { Com->InQueCount(); }},
        {"OutQueCount", [&] { Com->OutQueCount(); }},
        {"PurgeInQue", [&] { Com->PurgeInQue(); }},
        {"GetCTSState", [&] { Com->GetCTSState(); }},
        {"SetDTRState", [&] { Com->SetDTRState(true); }},
        {"SetBREAKState", [&] { Com->SetBREAKState(true); }},
    };
    for (const auto& [Name, Call] : Calls) {
        SCOPED_TRACE(Name);
        auto E = Raised(Call);
        ASSERT_TRUE(E.has_value());
        EXPECT_EQ(E->Message(), QStringLiteral("Device not assigned (Error: -1)"));
    }
    EXPECT_TRUE(Data.isEmpty()) << "ReadComm empties the data first";
    // Stopping a closed port is allowed here, whereas JXSerCom raises an error for it.
    EXPECT_NO_THROW(Com->StopComm());
}

TEST_F(SyncCommTest, StartFailuresRaiseTheirTextsAndLeaveThePortClosed)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // This file exists and can be opened but is no terminal, which separates the bad handle text
    // of COM3 from the open failure of COM4.
    WriteFileBytes(Dir.filePath(QStringLiteral("datei")), "no terminal");
    SetSerialDevicePath(QStringLiteral("COM3"), Dir.filePath(QStringLiteral("datei")));
    SetSerialDevicePath(QStringLiteral("COM4"), Dir.filePath(QStringLiteral("fehlt")));
    struct Case {
        const char* Name;
        TJXSCCommPort Port;
        TJXSCBaudRate Rate;
        const char* Text;
    };
    // The number in the text is the system's error code where a system call failed, and -1 where
    // the component itself refuses. The last case gets past opening and fails when the line is set
    // up.
    const Case Cases[] = {
        {"missing device", poCom4, br__9600, "Error accessing specified device (Error: 2)"},  // ENOENT
        {"plain file", poCom3, br__9600, "Invalid device handle, access denied (Error: -1)"},
        // EINVAL: this system has no 14400 baud; the opened port is closed again
        {"speed the system lacks", poCom2, br_14400, "Error initializing DataControlBlock (Error: 22)"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // Works in later rounds because the failed start before it left the port closed; on an
        // open port this setter would raise outside of Raised and end the test.
        Com->SetDevice(K.Port);
        Com->Parameters().SetBaudRate(K.Rate);
        auto E = Raised([&] { Com->StartComm(); });
        ASSERT_TRUE(E.has_value());
        EXPECT_EQ(E->Message(), QString::fromUtf8(K.Text));
        EXPECT_FALSE(Com->Active());
    }
    // The loop ends with 14400 baud, so the rate has to change before a start can succeed.
    Com->SetDevice(poCom2);
    Com->Parameters().SetBaudRate(br_19200);
    EXPECT_TRUE(Com->StartComm()) << "the refused starts left the line free";
    // Com is open from the line above, so this is the second start in a row and must be refused.
    auto Again = Raised([&] { Com->StartComm(); });
    ASSERT_TRUE(Again.has_value());
    EXPECT_EQ(Again->Message(), QStringLiteral("Device already assigned (Error: -1)"));
}

TEST_F(SyncCommTest, ReceiveDataGetsThePeersBytesBeyondOneReadBufferAndOnlyOccurredEventsFire)
{
    QByteArray Received;
    int Other = 0, TxEmpty = 0;
    Com->ReceiveData = [&](QObject* Sender, const QByteArray& Data) {
        EXPECT_EQ(Sender, Com.get());
        Received += Data;
    };
    // One counter serves these seven events. It has to stay at zero, so it does not matter which
    // one fired.
    Com->OnCTS = Com->OnDSR = Com->OnRLSD = Com->OnRING = [&](QObject*, bool) { ++Other; };
    Com->OnBreak = Com->OnRxFlag = [&](QObject*) { ++Other; };
    Com->OnError = [&](QObject*, int) { ++Other; };
    Com->OnTxEmpty = [&](QObject*) { ++TxEmpty; };
    ASSERT_TRUE(Com->StartComm());

    // More than the 2048-byte read buffer: the rest must not wait for the next byte.
    QByteArray Sent = QByteArray("hallo\0welt\0", 11) + QByteArray(3000, 'x');
    // 11 + 3000 = 3011 bytes go out in one piece. A first read takes at most 2048 of them, and the
    // remaining 963 must follow although the peer sends nothing more to trigger another event.
    ASSERT_TRUE(Far.WriteAll(Sent));
    ASSERT_TRUE(WaitUntil([&] { return Received.size() >= Sent.size(); }));
    EXPECT_EQ(Received, Sent);
    EXPECT_EQ(TxEmpty, 0) << "nothing was sent yet";

    EXPECT_EQ(Com->WriteComm("ab"), 2);
    // Tests for more than zero, as the queue may run empty more than once while two bytes go out.
    EXPECT_TRUE(WaitUntil([&] { return TxEmpty > 0; })) << "the sent bytes left the queue";
    EXPECT_EQ(Far.ReadExactly(2), QByteArray("ab"));
    EXPECT_EQ(Other, 0) << "no modem line changed, no line error, no break happened";
}

TEST_F(SyncCommTest, WriteCommSendsEveryByteAndAnEmptyStringGivesZero)
{
    ASSERT_TRUE(Com->StartComm());
    EXPECT_EQ(Com->WriteComm(QByteArray()), 0);
    // The length 4 is given because of the zero byte inside. The last byte is 0xFF, which equals
    // -1 as a signed char and would be lost by code that takes that for an end mark.
    QByteArray Sent("a\0b\xff", 4);
    EXPECT_EQ(Com->WriteComm(Sent), 4);
    EXPECT_EQ(Far.ReadExactly(4), Sent);
}

// A terminal line starts with XON/XOFF: bytes 17 and 19 were swallowed. The
// default flow control keeps the driver's handshake, never the terminal's.
TEST_F(SyncCommTest, EveryByteValuePassesBothWaysOnALineThatHadXonXoff)
{
    // Three rounds of 256 values, 768 bytes, so XON and XOFF occur three times in each direction.
    QByteArray All;
    for (int R = 0; R < 3; ++R)
        for (int B = 0; B < 256; ++B)
            All.append(char(B));
    for (TJXSCFlowCtrl Flow : {fcDefault, fcNone}) {
        SCOPED_TRACE(int(Flow));
        // Set again in each round because the start of the round before switched it off.
        Far.SetSoftwareFlow(true);
        QByteArray Received;
        Com->ReceiveData = [&](QObject*, const QByteArray& Data) { Received += Data; };
        Com->SetFlowControl(Flow);
        ASSERT_TRUE(Com->StartComm());
        EXPECT_FALSE(Far.SoftwareFlow());
        ASSERT_TRUE(Far.WriteAll(All));
        // A timeout is not checked here; the comparison that follows reports the difference in the
        // bytes themselves.
        WaitUntil([&] { return Received.size() >= All.size(); }, 3000);
        EXPECT_EQ(Received, All);
        EXPECT_EQ(Com->WriteComm(All), All.size());
        EXPECT_EQ(Far.ReadExactly(int(All.size())), All);
        // Needed before the next round: SetFlowControl raises on an open port, and the handler
        // refers to this round's Received, which ends with the loop body.
        Com->StopComm();
    }
}

TEST_F(SyncCommTest, ReadsFollowTheModesTimeOutsAndTheBufferSize)
{
    Com->SetThreadedEvents({});  // nobody else reads the line
    // These settings have to be made before the start, while the port is closed.
    Com->TimeOuts().SetReadAsynchron(0);
    Com->SizesBuffers().SetReadBuffSize(bs_0_5k);
    ASSERT_TRUE(Com->StartComm());
    QByteArray Data;

    QElapsedTimer Clock;
    Clock.start();
    // Nothing has been sent yet, so a read that waited for its 10 bytes would be held up here.
    Com->ReadComm(10, Data);
    EXPECT_TRUE(Data.isEmpty()) << "ReadAsynchron 0 returns at once with what waits";

    QByteArray Sent(600, 'q');
    ASSERT_TRUE(Far.WriteAll(Sent));
    // Waits until the whole 600 bytes are queued, because a read without waiting would otherwise
    // return whatever part had arrived.
    ASSERT_TRUE(WaitUntil([&] { return Com->InQueCount() >= 600; }));
    // 1000 are asked for and 600 wait, but the buffer of 512 is the limit.
    Com->ReadComm(1000, Data);
    EXPECT_EQ(Data.size(), 512) << "at most the read buffer";
    Com->ReadComm(1000, Data);
    // 600 - 512 = 88. The second read replaces the contents of Data and does not append to them.
    EXPECT_EQ(Data.size(), 88);
    EXPECT_LT(Clock.elapsed(), 5000);

    // Changing Modus is refused while the port is open, so the switch to synchronous reads needs a
    // stop and a new start.
    Com->StopComm();
    Com->SetModus(smSynchron);
    Com->TimeOuts().SetReadSynchron(20);
    ASSERT_TRUE(Com->StartComm());
    ASSERT_TRUE(Far.WriteAll("xy"));
    // With both bytes queued beforehand, the read below has 2 of its 5 bytes at once and must run
    // into its time limit for the other three.
    ASSERT_TRUE(WaitUntil([&] { return Com->InQueCount() >= 2; }));
    Com->ReadComm(5, Data);  // gives up after 5 * 20 + 20 ms with what came
    EXPECT_EQ(Data, QByteArray("xy"));
}

TEST_F(SyncCommTest, ModemLineCallsOnAPseudoTerminalRaiseTheEscapeError)
{
    ASSERT_TRUE(Com->StartComm());
    // A pseudo-terminal has no modem lines: reading them fails without a
    // code of ours, setting them with the system's.
    const std::pair<const char*, std::function<void()>> Getters[] = {
        {"GetCTSState", [&] { Com->GetCTSState(); }},
        {"GetDSRState", [&] { Com->GetDSRState(); }},
        {"GetRLSDState", [&] { Com->GetRLSDState(); }},
        {"GetRINGState", [&] { Com->GetRINGState(); }},
    };
    for (const auto& [Name, Call] : Getters) {
        SCOPED_TRACE(Name);
        auto E = Raised(Call);
        ASSERT_TRUE(E.has_value());
        // The code is -1 here because no system error number is passed on.
        EXPECT_EQ(E->Message(), QStringLiteral("Error executing EscapeCommFunction (Error: -1)"));
    }
    const std::pair<const char*, std::function<void()>> Setters[] = {
        {"SetDTRState", [&] { Com->SetDTRState(true); }},
        {"SetRTSState", [&] { Com->SetRTSState(false); }},
    };
    for (const auto& [Name, Call] : Setters) {
        SCOPED_TRACE(Name);
        auto E = Raised(Call);
        ASSERT_TRUE(E.has_value());
        // The exact number is left open; it just has to be positive, and the message must carry
        // the same one.
        EXPECT_GT(E->ErrorCode, 0);
        EXPECT_EQ(E->Message(), QStringLiteral("Error executing EscapeCommFunction (Error: %1)").arg(E->ErrorCode));
    }
}

TEST_F(SyncCommTest, FlowControlSetsTheDriversHandshake)
{
    struct Case {
        const char* Name;
        TJXSCFlowCtrl Flow;
        bool Before;  // RTS/CTS before the start
        bool Hardware, Software;
    };
    // Before is mostly the opposite of the expected Hardware value, so a start that left the
    // handshake alone would fail: "none" begins with RTS/CTS on, "RTS/CTS" with it off. The
    // default case begins with it on and must keep it.
    const Case Cases[] = {
        {"default keeps the driver's", fcDefault, true, true, false},
        {"none", fcNone, true, false, false},
        {"RTS/CTS", fcHardwareRTSCTS, false, true, false},
        // DSR/DTR has no counterpart here and shows as no handshake
        {"DSR/DTR", fcSlaveControlDSRDTR, true, false, false},
        {"XON/XOFF", fcSoftwareXONXOFF, true, false, true},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // Set from the far end while the port is closed, so the start finds a known state whatever
        // the case before it left.
        Far.SetHardwareFlow(K.Before);
        Com->SetFlowControl(K.Flow);
        ASSERT_TRUE(Com->StartComm());
        EXPECT_EQ(Far.HardwareFlow(), K.Hardware);
        EXPECT_EQ(Far.SoftwareFlow(), K.Software);
        // The next round's SetFlowControl would raise on an open port.
        Com->StopComm();
    }
}

TEST_F(SyncCommTest, TheParityCheckOptionSetsTheDriversCheck)
{
    Com->SetSpecialOptions({soParityCheck, soNullStrip});
    ASSERT_TRUE(Com->StartComm());
    EXPECT_TRUE(Far.ParityChecked());
    Com->StopComm();
    // soNullStrip stays in both sets, so parity checking is the one difference. The second start
    // has to switch off a check that the first one had switched on.
    Com->SetSpecialOptions({soNullStrip});
    ASSERT_TRUE(Com->StartComm());
    EXPECT_FALSE(Far.ParityChecked());
}

TEST_F(SyncCommTest, AHandlerThatRaisesIsShownAndTheEventsGoOn)
{
    QByteArray Received;
    Com->ReceiveData = [&](QObject*, const QByteArray& Data) {
        // Raises on the first call alone. Received is filled before the throw, so the next call
        // finds it non-empty and takes the normal path.
        if (Received.isEmpty()) {
            Received += Data;
            throw ECommError(QStringLiteral("Störung beim Empfang"), 1);
        }
        Received += Data;
    };
    ASSERT_TRUE(Com->StartComm());
    ASSERT_TRUE(Far.WriteAll("erst"));
    ASSERT_TRUE(WaitUntil([&] { return !Received.isEmpty(); }));
    // Waiting for the message before "dann" goes out keeps the two texts apart: the second cannot
    // slip into the block whose handler raises.
    ASSERT_TRUE(WaitUntil([&] { return !MsgTexts().isEmpty(); }));
    ASSERT_TRUE(Far.WriteAll("dann"));
    ASSERT_TRUE(WaitUntil([&] { return Received.endsWith("dann"); }));
    // The text is shown as it was given to the error; its code 1 does not appear in it.
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Störung beim Empfang")});
}

TEST_F(SyncCommTest, OptionsRoundTripEverySetting)
{
    // Each value set here differs from the component's starting value, and the three time-outs
    // differ from one another, so a setting that is skipped or mixed up shows in the comparison.
    TJXSyncCommOptions Set(Com.get());
    Set.Device = poCom4;
    Set.FlowControl = fcSoftwareXONXOFF;
    Set.Modus = smSynchron;
    Set.SpecialOptions = {soParityCheck, soNullStrip};
    Set.ThreadedEvents = {evRxChar, evTxEmpty};
    Set.Parameters.SetBaudRate(br_38400);
    Set.Parameters.SetDataBits(db7);
    Set.Parameters.SetStopBits(sb2);
    Set.Parameters.SetParity(paMark);
    Set.SizesBuffers.SetReadBuffSize(bs_8k);
    Set.SizesBuffers.SetWriteBuffSize(bs_1k);
    Set.SoftwareChars.SetXOnChar('Q');
    Set.SoftwareChars.SetXOffChar('S');
    Set.TimeOuts.SetReadAsynchron(11);
    Set.TimeOuts.SetReadSynchron(22);
    Set.TimeOuts.SetWriteTotal(33);
    // Copies from the options into the component; GetOptions goes the other way.
    Set.SetOptions(*Com);

    // A fresh object, so its values can have come through the component and not straight from Set.
    TJXSyncCommOptions Got(Com.get());
    Got.GetOptions(*Com);
    EXPECT_EQ(Got.Device, poCom4);
    EXPECT_EQ(Got.FlowControl, fcSoftwareXONXOFF);
    EXPECT_EQ(Got.Modus, smSynchron);
    // The inner parentheses are needed: a macro would take the comma between the braces as the
    // start of another argument.
    EXPECT_TRUE(Got.SpecialOptions == (TJXSCSpecialOptions{soParityCheck, soNullStrip}));
    EXPECT_TRUE(Got.ThreadedEvents == (TJXSCEventMask{evRxChar, evTxEmpty}));
    EXPECT_EQ(Got.Parameters.BaudRate(), br_38400);
    EXPECT_EQ(Got.Parameters.DataBits(), db7);
    EXPECT_EQ(Got.Parameters.StopBits(), sb2);
    EXPECT_EQ(Got.Parameters.Parity(), paMark);
    EXPECT_EQ(Got.SizesBuffers.ReadBuffSize(), bs_8k);
    EXPECT_EQ(Got.SizesBuffers.WriteBuffSize(), bs_1k);
    EXPECT_EQ(Got.SoftwareChars.XOnChar(), 'Q');
    EXPECT_EQ(Got.SoftwareChars.XOffChar(), 'S');
    EXPECT_EQ(Got.TimeOuts.ReadAsynchron(), 11);
    EXPECT_EQ(Got.TimeOuts.ReadSynchron(), 22);
    EXPECT_EQ(Got.TimeOuts.WriteTotal(), 33);

    // COM4 has no device path in this test, so the component returns to the mapped port before it
    // starts.
    Com->SetDevice(poCom2);
    ASSERT_TRUE(Com->StartComm());
    TJXSyncCommOptions Defaults;
    auto E = Raised([&] { Defaults.SetOptions(*Com); });
    ASSERT_TRUE(E.has_value()) << "applying options to an open port raises";
    EXPECT_EQ(E->Message(), QStringLiteral("Device already assigned (Error: -1)"));
}

TEST_F(SyncCommTest, AHandlerThatStopsThePortEndsTheEventThreadWithoutWaitingOnItself)
{
    int Calls = 0;
    // Stops the port from inside its own event. If the stop waited for the event thread while that
    // thread waited for this handler, neither would get on.
    Com->ReceiveData = [&](QObject*, const QByteArray&) {
        ++Calls;
        Com->StopComm();
    };
    ASSERT_TRUE(Com->StartComm());
    ASSERT_TRUE(Far.WriteAll("stop"));
    ASSERT_TRUE(WaitUntil([&] { return !Com->Active(); }));
    // No further hand-over may follow the stop, even if more of the peer's bytes were still due.
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(Com->StartComm()) << "the line can be opened again";
}

TEST_F(SyncCommTest, DestroyingAnOpenComponentWhileThePeerSendsEndsCleanly)
{
    // Lives outside the loop because the handler of each round's component refers to it.
    QByteArray Received;
    QByteArray Chunk(200, 'z');
    for (int Round = 0; Round < 200; ++Round) {
        auto C = std::make_unique<TJXSyncComm>();
        C->ReceiveData = [&](QObject*, const QByteArray& Data) { Received += Data; };
        ASSERT_TRUE(C->StartComm()) << "round " << Round;
        Far.WriteSome(Chunk.constData(), int(Chunk.size()));
        // Gives hand-overs from the first chunk a chance to run, so the destruction below meets a
        // component that has been at work.
        QCoreApplication::processEvents();
        // Puts fresh bytes on the line right before the component goes, so its event thread may be
        // in the middle of reading them.
        Far.WriteSome(Chunk.constData(), int(Chunk.size()));
        C.reset();
        Far.ReadAvailable();
    }
    QCoreApplication::processEvents();
    // Com is opened here for the first time; the start would fail if one of the 200 components had
    // kept the port.
    EXPECT_TRUE(Com->StartComm()) << "the line is free again";
}

}  // namespace
