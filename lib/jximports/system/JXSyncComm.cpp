/*
 * Drives one serial port: settings are checked and stored, StartComm opens the device, starts an
 * event thread and then applies the line settings. From there an occurred event travels from
 * WaitEvents through Synchronize as a queued call to DoOnEvent, which splits the bits into single
 * flags for DoOnCommEvent and the user's handlers. The event thread and the component share the
 * device object, so StopComm ends the thread before it closes the device. Reads, writes and
 * line-state calls run in the caller's thread and raise ECommError while the port is closed.
 * Whether the port counts as active is asked of the device itself, not kept in a flag.
 */
#include "lib/jximports/system/JXSyncComm.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/TSerialDevice.h"
#include "platform/os/TSerialThread.h"

#include <QMetaObject>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace JXSyncComm {

TJXSCEventMask AllEvents()
{
    return {evBreak, evCTS, evDSR, evError, evRING, evRLSD, evRxChar, evRxFlag, evTxEmpty};
}

// The table is indexed by the enumerator's value, so its order must match TJXSCEventFlag: evCTS is
// 1 and picks SerialEvCts. A new flag needs an entry at the same position.
uint32_t EventBit(TJXSCEventFlag Flag)
{
    static const uint32_t Bits[] = {SerialEvBreak, SerialEvCts, SerialEvDsr, SerialEvErr, SerialEvRing,
                                    SerialEvRlsd, SerialEvRxChar, SerialEvRxFlag, SerialEvTxEmpty};
    return Bits[Flag];
}

uint32_t EventBits(TJXSCEventMask Mask)
{
    uint32_t Bits = 0;
    // Relies on evBreak being the first and evTxEmpty the last enumerator; a flag added after
    // evTxEmpty would be left out here and in DoOnEvent's loop.
    for (int F = evBreak; F <= evTxEmpty; ++F)
        if (Mask.Contains(TJXSCEventFlag(F)))
            Bits |= EventBit(TJXSCEventFlag(F));
    return Bits;
}

int BaudRateValue(TJXSCBaudRate Value)
{
    // One entry per enumerator in declaration order: br__9600 has the value 6 and yields 9600.
    static const int Rates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000, 256000};
    return Rates[Value];
}

int BuffBytes(TJXSCBuffSize Value)
{
    static const int Bytes[] = {512, 1024, 1536, 2048, 4096, 8192, 16384};
    return Bytes[Value];
}

QString PortName(TJXSCCommPort Value)
{
    // The enumeration starts at 0 and port names at 1, so poCom2 gives 1 + 1, "COM2".
    return QStringLiteral("COM%1").arg(int(Value) + 1);
}

ECommError::ECommError(const QString& Msg, int Code) : Exception(Msg), ErrorCode(Code) {}

void RaiseCommError(const QString& Msg, int Code)
{
    // The code goes both into the text and into ErrorCode, so a caller can test it without
    // parsing: "Device not assigned" with -1 reads "Device not assigned (Error: -1)".
    throw ECommError(Msg + QStringLiteral(" (Error: %1)").arg(Code), Code);
}

// --- parameter sub-objects ---------------------------------------------------

namespace {

template <typename T>
void Store(T& Field, T Value, const TJXSCChange& OnChange)
{
    if (Field == Value)
        return;
    // Stored before OnChange runs, so an exception from the callback reaches the caller with the
    // new value already in place. SetSetting does it the other way round.
    Field = Value;
    if (OnChange)
        OnChange();
}

const QString DeviceAssigned = QStringLiteral("Device already assigned");
const QString DeviceNotAssigned = QStringLiteral("Device not assigned");
const QString EscapeFailed = QStringLiteral("Error executing EscapeCommFunction");

// A handler's exception must not leave the event loop: it is shown the way
// every error is shown at a screen's edge, and an abort stays silent.
template <typename F>
void AtEventEdge(F&& Call)
{
    try {
        Call();
    } catch (const EAbort&) {
    } catch (const Exception& E) {
        ShowMessage(E.Message());
    } catch (const std::exception& E) {
        ShowMessage(QString::fromUtf8(E.what()));
    }
}

}  // namespace

void TJXSCParameters::SetBaudRate(TJXSCBaudRate Value) { Store(FBaudRate, Value, OnChange); }
void TJXSCParameters::SetDataBits(TJXSCDataBits Value) { Store(FDataBits, Value, OnChange); }
void TJXSCParameters::SetStopBits(TJXSCStopBits Value) { Store(FStopBits, Value, OnChange); }
void TJXSCParameters::SetParity(TJXSCParity Value) { Store(FParity, Value, OnChange); }

// Copies the fields directly and calls the target's OnChange once at the end, even when no value
// differs. The callback itself is not copied, so the target stays tied to its own component. The
// other AssignTo methods work the same way.
void TJXSCParameters::AssignTo(TJXSCParameters& Dest) const
{
    Dest.FBaudRate = FBaudRate;
    Dest.FDataBits = FDataBits;
    Dest.FStopBits = FStopBits;
    Dest.FParity = FParity;
    if (Dest.OnChange)
        Dest.OnChange();
}

void TJXSCSizesBuffers::SetBuffSize(int Index, TJXSCBuffSize Value)
{
    // Any index other than 1 addresses the write size.
    Store(Index == 1 ? FRead : FWrite, Value, OnChange);
}

void TJXSCSizesBuffers::AssignTo(TJXSCSizesBuffers& Dest) const
{
    Dest.FRead = FRead;
    Dest.FWrite = FWrite;
    if (Dest.OnChange)
        Dest.OnChange();
}

void TJXSCSoftwareChars::SetXOnChar(char Value) { Store(FXOn, Value, OnChange); }
void TJXSCSoftwareChars::SetXOffChar(char Value) { Store(FXOff, Value, OnChange); }

void TJXSCSoftwareChars::AssignTo(TJXSCSoftwareChars& Dest) const
{
    Dest.FXOn = FXOn;
    Dest.FXOff = FXOff;
    if (Dest.OnChange)
        Dest.OnChange();
}

void TJXSCTimeOuts::SetTimeOut(int Index, int Value)
{
    switch (Index) {
    case 1: Store(FReadAsynchron, Value, OnChange); break;
    // The synchronous read time-out has always been taken over without
    // telling the owner; it applies at the next start.
    case 2: FReadSynchron = Value; break;
    case 3: Store(FWriteTotal, Value, OnChange); break;
    default: break;
    }
}

void TJXSCTimeOuts::AssignTo(TJXSCTimeOuts& Dest) const
{
    Dest.FReadAsynchron = FReadAsynchron;
    Dest.FReadSynchron = FReadSynchron;
    Dest.FWriteTotal = FWriteTotal;
    if (Dest.OnChange)
        Dest.OnChange();
}

// --- event thread --------------------------------------------------------------

// Waits for line events and runs the component's report of each in the
// user-interface thread, waiting until it ran. A stop request ends the wait
// for the line and the wait for the report alike, so StopComm, also when a
// handler calls it, never waits on a report that cannot run.
class TJXSCEventThread {
public:
    TJXSCEventThread(TSerialDevice& Dev, TJXSyncComm& Owner, uint32_t Mask)
        : FDev(Dev), FOwner(Owner), FMask(Mask), FShared(std::make_shared<Shared>())
    {
    }
    // Asks the thread to end and then waits without limit, because Execute uses this object's
    // members and the device until it returns.
    ~TJXSCEventThread()
    {
        ReleaseThread();
        if (FThread)
            FThread->Wait(-1);
    }
    // False means the stop signal could not be set up; no thread is created then, since nothing
    // could wake it from its wait for the line. StartComm takes the code from StopError.
    bool Start()
    {
        if (!FStop.IsValid())
            return false;
        FThread = std::make_unique<TSerialThread>();
        // FThread is assigned before the thread is started, because Execute reads it at once.
        FThread->Start([this] { Execute(); }, TSerialPriority::TimeCritical);
        return true;
    }
    // Reaches the thread wherever it is: Stopping with Done ends the wait in Synchronize, FStop
    // ends WaitEvents, and the interruption request ends the loop in Execute.
    void ReleaseThread()
    {
        {
            // Setting the flag under the lock keeps the wake-up from falling between Synchronize's
            // test of the condition and its going to sleep.
            std::lock_guard<std::mutex> G(FShared->Lock);
            FShared->Stopping = true;
        }
        FShared->Done.notify_all();
        FStop.Set();
        if (FThread)
            FThread->RequestInterruption();
    }
    int StopError() const { return FStop.Error(); }

private:
    // Held by shared_ptr from both the thread object and the queued call, because the call can
    // still be pending, or in the middle of a handler, when the thread object is destroyed.
    struct Shared {
        std::mutex Lock;
        std::condition_variable Done;
        bool Stopping = false;
        // Number of the last report whose handlers have run, compared with the caller's own
        // number.
        uint64_t Finished = 0;
    };

    // After a line failure this ends on its own while the device stays open, so Active remains
    // true until StopComm is called.
    void Execute()
    {
        TSerialEventState State;
        while (!FThread->InterruptionRequested()) {
            TSerialEventWait W = FDev.WaitEvents(FMask, State, &FStop);
            // A hung-up line gives no more events; a stop ends the wait.
            if (W.Status != TSerialStatus::Done)
                break;
            if (!Synchronize(W.Occurred))
                break;
        }
        // Drops unread input on the way out. The device is still open here, as StopComm closes it
        // after this thread has ended.
        FDev.PurgeInput();
    }

    // Queues one report to the owner's thread and blocks until it has run or a stop is requested.
    // Returns false on a stop, even if the report itself was completed.
    bool Synchronize(uint32_t Occurred)
    {
        // The first report gets 1 and waits for Finished to reach 1. FCalls needs no lock, as the
        // event thread alone touches it.
        uint64_t Call = ++FCalls;
        // The call captures copies of what it needs instead of this, since the thread object may
        // be gone when it runs.
        std::shared_ptr<Shared> S = FShared;
        TJXSyncComm* Owner = &FOwner;
        uint32_t Mask = FMask;
        QMetaObject::invokeMethod(Owner, [S, Owner, Occurred, Mask, Call] {
            {
                // A report that comes up after a stop request returns here before it touches
                // Owner.
                std::lock_guard<std::mutex> G(S->Lock);
                if (S->Stopping)
                    return;
            }
            // Runs without the lock: a handler may call StopComm, whose ReleaseThread takes the
            // same lock and would otherwise block its own thread.
            Owner->DoOnEvent(Occurred, Mask);
            {
                // From here on only S is used, because a handler that stopped the port has already
                // destroyed the thread object.
                std::lock_guard<std::mutex> G(S->Lock);
                S->Finished = Call;
            }
            S->Done.notify_all();
        }, Qt::QueuedConnection);
        std::unique_lock<std::mutex> L(S->Lock);
        S->Done.wait(L, [&] { return S->Finished >= Call || S->Stopping; });
        return !S->Stopping;
    }

    TSerialDevice& FDev;
    TJXSyncComm& FOwner;
    uint32_t FMask;
    TSerialSignal FStop;
    std::shared_ptr<Shared> FShared;
    std::unique_ptr<TSerialThread> FThread;
    uint64_t FCalls = 0;
};

// --- component ---------------------------------------------------------------

TJXSyncComm::TJXSyncComm(QObject* Owner) : QObject(Owner), FDev(std::make_unique<TSerialDevice>())
{
    // The sub-objects know nothing of the component; this callback is how a change to them is
    // refused while the port is open.
    FParameters.OnChange = [this] { ParameterChanged(); };
    FSizesBuffers.OnChange = [this] { ParameterChanged(); };
    FSoftwareChars.OnChange = [this] { ParameterChanged(); };
    FTimeOuts.OnChange = [this] { ParameterChanged(); };
}

TJXSyncComm::~TJXSyncComm()
{
    // An exception leaving a destructor would end the program, so whatever StopComm raises is
    // dropped here.
    try {
        StopComm();
    } catch (...) {
    }
}

// Runs after a sub-object has taken its new value, whereas CheckClosed runs before a value is
// stored. The exception therefore reports the change but does not undo it.
void TJXSyncComm::ParameterChanged()
{
    if (Active())
        RaiseCommError(DeviceAssigned, -1);
}

void TJXSyncComm::CheckClosed()
{
    if (Active())
        RaiseCommError(DeviceAssigned, -1);
}

void TJXSyncComm::CheckOpen()
{
    if (!Active())
        RaiseCommError(DeviceNotAssigned, -1);
}

namespace {

template <typename T>
void SetSetting(T& Field, T Value, const std::function<void()>& CheckClosed)
{
    if (Field == Value)
        return;
    // Checked before the assignment, so a refused change leaves the old value. An equal value has
    // already returned above and does not raise even while the port is open.
    CheckClosed();
    Field = Value;
}

}  // namespace

void TJXSyncComm::SetDevice(TJXSCCommPort Value) { SetSetting(FDevice, Value, [this] { CheckClosed(); }); }
void TJXSyncComm::SetFlowControl(TJXSCFlowCtrl Value) { SetSetting(FFlowControl, Value, [this] { CheckClosed(); }); }
void TJXSyncComm::SetModus(TJXSCSyncMode Value) { SetSetting(FModus, Value, [this] { CheckClosed(); }); }
void TJXSyncComm::SetSpecialOptions(TJXSCSpecialOptions Value) { SetSetting(FSpecialOptions, Value, [this] { CheckClosed(); }); }
void TJXSyncComm::SetThreadedEvents(TJXSCEventMask Value) { SetSetting(FThreadedEvents, Value, [this] { CheckClosed(); }); }

bool TJXSyncComm::Active() const
{
    return FDev->IsOpen();
}

void TJXSyncComm::SetActive(bool Value)
{
    // Setting the current state again does nothing, so SetActive(true) on an open port does not
    // raise as StartComm would.
    if (Value == Active())
        return;
    if (Value)
        StartComm();
    else
        StopComm();
}

void TJXSyncComm::CreateHandle()
{
    if (int Error = FDev->Open(SerialDevicePath(PortName(FDevice))))
        RaiseCommError(QStringLiteral("Error accessing specified device"), Error);
    if (!FDev->IsCharacterDevice()) {
        // Closed before raising, so that Active is false again and a later StartComm is not
        // refused.
        DestroyHandle();
        RaiseCommError(QStringLiteral("Invalid device handle, access denied"), -1);
    }
}

void TJXSyncComm::DestroyHandle()
{
    FDev->Close();
}

bool TJXSyncComm::StartComm()
{
    CheckClosed();
    CreateHandle();
    // The device must be open before the thread that waits on it exists. The event mask is worked
    // out once here, which is why ThreadedEvents cannot change while the port is open.
    FThread = std::make_unique<TJXSCEventThread>(*FDev, *this, EventBits(FThreadedEvents));
    try {
        if (!FThread->Start())
            RaiseCommError(QStringLiteral("Error accessing specified device"), FThread->StopError());
        UpdateDataControlBlock();
    } catch (...) {
        // A start that raises leaves nothing open behind it.
        StopComm();
        throw;
    }
    return true;
}

// May be called from within a handler: the event thread is then waiting in Synchronize, and the
// stop request releases it, so the wait for its end does not deadlock.
void TJXSyncComm::StopComm()
{
    if (!Active())
        return;
    FThread.reset();  // releases the thread and waits for its end
    DestroyHandle();
}

namespace {

TSerialFlow FlowOf(TJXSCFlowCtrl Value)
{
    switch (Value) {
    case fcNone: return TSerialFlow::None;
    case fcHardwareRTSCTS: return TSerialFlow::RtsCts;
    // DSR/DTR handshake has no counterpart on this system: no handshake.
    case fcSlaveControlDSRDTR: return TSerialFlow::DsrDtr;
    case fcSoftwareXONXOFF: return TSerialFlow::XonXoff;
    case fcDefault: break;
    }
    // Reached by fcDefault, the component's initial setting, and by any value outside the
    // enumeration.
    return TSerialFlow::Keep;
}

}  // namespace

void TJXSyncComm::UpdateDataControlBlock()
{
    if (!Active())
        return;
    TSerialLine Line;
    Line.BaudRate = BaudRateValue(FParameters.BaudRate());
    // db4 to db8 have the values 0 to 4, so adding 4 gives the number of bits: db8 is 4 + 4 = 8.
    Line.ByteSize = int(FParameters.DataBits()) + 4;
    // This cast and the one for parity carry the number over unchanged, so both enumerations must
    // keep the same order as the platform's.
    Line.StopBits = TSerialStopBits(FParameters.StopBits());
    Line.Parity = TSerialParity(FParameters.Parity());
    Line.Flow = FlowOf(FFlowControl);
    Line.XonChar = uint8_t(FSoftwareChars.XOnChar());
    Line.XoffChar = uint8_t(FSoftwareChars.XOffChar());
    // Of the special options only the parity check has a counterpart on this
    // system; the others are kept as settings.
    Line.ParityCheck = FSpecialOptions.Contains(soParityCheck) ? 1 : 0;
    if (int Error = FDev->SetLine(Line))
        RaiseCommError(QStringLiteral("Error initializing DataControlBlock"), Error);
    // Queue sizes and the read and write time-outs need no call here: the
    // driver's queues are its own, and ReadComm and WriteComm apply the
    // time-outs themselves.
}

// Runs in the component's thread as the body of a queued report. Errors and queue counts are taken
// once, so the handlers of one report see the same figures.
void TJXSyncComm::DoOnEvent(uint32_t Occurred, uint32_t Mask)
{
    if (!Active())
        return;
    uint32_t Errors = 0;
    FDev->TakeLineErrors(Errors);
    TComStat Stat;
    FDev->InQueue(Stat.InQue);
    FDev->OutQueue(Stat.OutQue);
    for (int F = evBreak; F <= evTxEmpty; ++F) {
        uint32_t Bit = EventBit(TJXSCEventFlag(F));
        // A bit is reported only if it was both watched and seen.
        if (!(Mask & Bit) || !(Occurred & Bit))
            continue;
        // A handler may have stopped the port.
        if (!Active())
            return;
        // Exceptions are caught per event, including those of ReadComm and the line-state queries,
        // so one failing handler does not keep the remaining events from being reported.
        AtEventEdge([&] { DoOnCommEvent(Stat, int(Errors), TJXSCEventFlag(F)); });
    }
}

void TJXSyncComm::DoOnCommEvent(const TComStat& ComStat, int Errors, TJXSCEventFlag Flag)
{
    switch (Flag) {
    case evBreak: if (OnBreak) OnBreak(this); break;
    // The state is read when the report runs, not when the event occurred, so after a short pulse
    // the handler may see the line already back at its former level. The same holds for DSR, RING
    // and RLSD.
    case evCTS: if (OnCTS) OnCTS(this, GetCTSState()); break;
    case evDSR: if (OnDSR) OnDSR(this, GetDSRState()); break;
    case evError: if (OnError) OnError(this, Errors); break;
    case evRING: if (OnRING) OnRING(this, GetRINGState()); break;
    case evRLSD: if (OnRLSD) OnRLSD(this, GetRLSDState()); break;
    case evRxChar:
        // In synchronous mode arriving bytes trigger nothing here; the caller fetches them with
        // ReadComm.
        if (FModus == smAsynchron && ReceiveData) {
            // A read takes at most one buffer; the rest would wait unseen for
            // the next byte to arrive, so the queue is read until it is empty.
            int Waiting = ComStat.InQue;
            // With a 2048-byte buffer and 5000 bytes waiting, the handler gets 2048, 2048 and 904
            // bytes if no more arrive meanwhile. ReceiveData and Active are tested on each round
            // because the handler may clear the one or stop the other.
            while (Waiting > 0 && ReceiveData && Active()) {
                QByteArray Data;
                ReadComm(Waiting, Data);
                // A read that brings nothing ends the loop, which could otherwise spin on an
                // unchanged count.
                if (Data.isEmpty())
                    break;
                ReceiveData(this, Data);
                // Active comes first so that a port stopped by the handler is not queried. InQueue
                // also refreshes Waiting for the next round.
                if (!Active() || FDev->InQueue(Waiting) != 0)
                    break;
            }
        }
        break;
    case evRxFlag: if (OnRxFlag) OnRxFlag(this); break;
    case evTxEmpty: if (OnTxEmpty) OnTxEmpty(this); break;
    }
}

// Data is emptied before the first check, so it holds no old bytes when this raises. A time-out is
// not an error: Data then holds what was read, possibly nothing.
void TJXSyncComm::ReadComm(int Count, QByteArray& Data)
{
    Data.clear();
    CheckOpen();
    int Size = BuffBytes(FSizesBuffers.ReadBuffSize());
    // Limits the request to 0 up to the buffer size: 5000 with bs_2k becomes 2048, and a negative
    // Count becomes 0.
    int Wanted = std::max(0, std::min(Count, Size));
    std::vector<char> Buffer(static_cast<size_t>(Size));
    TSerialTimeouts T;
    if (FModus == smAsynchron) {
        // 0 takes what is waiting and returns at once.
        T.Immediate = FTimeOuts.ReadAsynchron() == 0;
        T.IntervalMs = FTimeOuts.ReadAsynchron();
    } else {
        // Total time grows with the request: 10 bytes at the default 250 give 250 * 10 + 250 =
        // 2750 ms.
        T.TotalMs = FTimeOuts.ReadSynchron() * Wanted + FTimeOuts.ReadSynchron();
    }
    TSerialIo R = FDev->Read(Buffer.data(), Wanted, T, nullptr);
    if (R.Status == TSerialStatus::Failed)
        RaiseCommError(DeviceNotAssigned, R.Error);
    Data = QByteArray(Buffer.data(), R.Count);
}

// Sends byte by byte, so WriteTotal limits each byte and not the whole block. A result of 0 for
// non-empty data does not mean nothing was sent: the bytes before the failing one have gone out.
int TJXSyncComm::WriteComm(const QByteArray& Data)
{
    CheckOpen();
    if (Data.isEmpty())
        return 0;
    for (char Byte : Data) {
        TSerialIo R = FDev->Write(&Byte, 1, nullptr, FTimeOuts.WriteTotal());
        if (R.Status != TSerialStatus::Done || R.Count != 1)
            return 0;
    }
    return int(Data.size());
}

// Raises only for a closed port; the status of the queue query is not passed on. OutQueCount does
// the same.
int TJXSyncComm::InQueCount()
{
    CheckOpen();
    int Count = 0;
    FDev->InQueue(Count);
    return Count;
}

int TJXSyncComm::OutQueCount()
{
    CheckOpen();
    int Count = 0;
    FDev->OutQueue(Count);
    return Count;
}

void TJXSyncComm::PurgeInQue()
{
    CheckOpen();
    FDev->PurgeInput();
}

void TJXSyncComm::PurgeOutQue()
{
    CheckOpen();
    FDev->PurgeOutput();
}

namespace {

// One query returns the state of the modem lines together, and Bit picks the one wanted. A failed
// query raises rather than passing for a line that is off.
bool ModemLine(TSerialDevice& Dev, uint32_t Bit)
{
    uint32_t Lines = 0;
    if (Dev.ModemStatus(Lines) != 0)
        RaiseCommError(EscapeFailed, -1);
    return Lines & Bit;
}

// Turns a device call's non-zero result into an ECommError carrying that code; 0 passes.
void Escape(int Error)
{
    if (Error)
        RaiseCommError(EscapeFailed, Error);
}

}  // namespace

bool TJXSyncComm::GetCTSState() { CheckOpen(); return ModemLine(*FDev, SerialCtsOn); }
bool TJXSyncComm::GetDSRState() { CheckOpen(); return ModemLine(*FDev, SerialDsrOn); }
bool TJXSyncComm::GetRLSDState() { CheckOpen(); return ModemLine(*FDev, SerialRlsdOn); }
bool TJXSyncComm::GetRINGState() { CheckOpen(); return ModemLine(*FDev, SerialRingOn); }

// Both switching the break on and switching it off discard the two queues, so unread input and
// unsent output are lost. If the switch itself fails, the exception leaves the queues alone.
void TJXSyncComm::SetBREAKState(bool State)
{
    CheckOpen();
    Escape(FDev->SetBreak(State));
    FDev->PurgeInput();
    FDev->PurgeOutput();
}

void TJXSyncComm::SetDTRState(bool State) { CheckOpen(); Escape(FDev->SetDtr(State)); }
void TJXSyncComm::SetRTSState(bool State) { CheckOpen(); Escape(FDev->SetRts(State)); }
void TJXSyncComm::SetXOnState(bool State) { CheckOpen(); Escape(FDev->SetXon(State)); }

// --- options ---------------------------------------------------------------------

void TJXSyncCommOptions::GetOptions(const TJXSyncComm& From)
{
    Device = From.Device();
    FlowControl = From.FlowControl();
    Modus = From.Modus();
    SpecialOptions = From.SpecialOptions();
    ThreadedEvents = From.ThreadedEvents();
    // Copies the values into this object's own sub-objects; the component's callbacks stay behind,
    // so later edits to the options do not reach the component.
    From.Parameters().AssignTo(Parameters);
    From.SizesBuffers().AssignTo(SizesBuffers);
    From.SoftwareChars().AssignTo(SoftwareChars);
    From.TimeOuts().AssignTo(TimeOuts);
}

void TJXSyncCommOptions::SetOptions(TJXSyncComm& To) const
{
    // On an open port the first differing value raises and the settings after it are not reached.
    // If these five are all equal, the AssignTo for Parameters still raises, after it has copied
    // its four values.
    To.SetDevice(Device);
    To.SetFlowControl(FlowControl);
    To.SetModus(Modus);
    To.SetSpecialOptions(SpecialOptions);
    To.SetThreadedEvents(ThreadedEvents);
    Parameters.AssignTo(To.Parameters());
    SizesBuffers.AssignTo(To.SizesBuffers());
    SoftwareChars.AssignTo(To.SoftwareChars());
    TimeOuts.AssignTo(To.TimeOuts());
}

}  // namespace JXSyncComm
