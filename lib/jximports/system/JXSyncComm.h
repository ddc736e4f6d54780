#pragma once
// A serial port that reads and writes in the caller's thread and keeps one
// thread of its own: it waits for line events and reports each to the
// user-interface thread, waiting there until the handlers ran. In
// asynchronous mode arriving bytes are read and handed to ReceiveData.
//
// Only the event types that occurred are reported: reporting every watched
// type made OnCTS, OnRING and ReceiveData fire when nothing had happened.
//
// All settings are frozen while the port is open: their setters raise
// "Device already assigned" (a sub-object keeps the new value nevertheless,
// for the next start).
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/os/Exception.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class TSerialDevice;

namespace JXSyncComm {

enum TJXSCCommPort : uint8_t { poCom1, poCom2, poCom3, poCom4 };
enum TJXSCFlowCtrl : uint8_t { fcNone, fcHardwareRTSCTS, fcSlaveControlDSRDTR, fcSoftwareXONXOFF, fcDefault };
enum TJXSCSyncMode : uint8_t { smAsynchron, smSynchron };
enum TJXSCSpecialOption : uint8_t { soParityCheck, soDsrSensitivity, soIgnoreXOff, soErrorChar, soNullStrip };
enum TJXSCEventFlag : uint8_t { evBreak, evCTS, evDSR, evError, evRING, evRLSD, evRxChar, evRxFlag, evTxEmpty };
enum TJXSCBaudRate : uint8_t {
    br___110, br___300, br___600, br__1200, br__2400, br__4800, br__9600,
    br_14400, br_19200, br_38400, br_56000, br128000, br256000
};
enum TJXSCDataBits : uint8_t { db4, db5, db6, db7, db8 };
enum TJXSCStopBits : uint8_t { sb1, sb1_5, sb2 };
enum TJXSCParity : uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TJXSCBuffSize : uint8_t { bs_0_5k, bs_1k, bs_1_5k, bs_2k, bs_4k, bs_8k, bs_Fk };

// A set of one of the enumerations above, one bit per value.
template <typename E>
class TJXSCSet {
public:
    constexpr TJXSCSet() = default;
    constexpr TJXSCSet(std::initializer_list<E> Values)
    {
        for (E V : Values)
            FBits |= Bit(V);
    }
    constexpr bool Contains(E V) const { return FBits & Bit(V); }
    constexpr void Include(E V) { FBits |= Bit(V); }
    constexpr void Exclude(E V) { FBits &= ~Bit(V); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr uint16_t Bits() const { return FBits; }
    friend constexpr bool operator==(TJXSCSet A, TJXSCSet B) { return A.FBits == B.FBits; }

private:
    static constexpr uint16_t Bit(E V) { return uint16_t(1u << unsigned(V)); }
    uint16_t FBits = 0;
};
using TJXSCSpecialOptions = TJXSCSet<TJXSCSpecialOption>;
using TJXSCEventMask = TJXSCSet<TJXSCEventFlag>;

// All nine events.
TJXSCEventMask AllEvents();
// The platform's event bits of the events in Mask.
uint32_t EventBits(TJXSCEventMask Mask);
uint32_t EventBit(TJXSCEventFlag Flag);
int BaudRateValue(TJXSCBaudRate Value);
int BuffBytes(TJXSCBuffSize Value);
QString PortName(TJXSCCommPort Value);  // "COM1" .. "COM4"

class ECommError : public Exception {
public:
    ECommError(const QString& Msg, int Code);
    int ErrorCode;
};

// Raises ECommError with Msg + " (Error: %d)"; -1 stands for no system code.
[[noreturn]] void RaiseCommError(const QString& Msg, int Code);

struct TComStat {
    int InQue = 0;
    int OutQue = 0;
};

using TJXSCChange = std::function<void()>;
using TJXSCCommErrorEvent = std::function<void(QObject* Sender, int Errors)>;
using TJXSCCommFlagsEvent = std::function<void(QObject* Sender, bool State)>;
using TJXSCReceiveDataEvent = std::function<void(QObject* Sender, const QByteArray& Data)>;

class TJXSCParameters {
public:
    TJXSCBaudRate BaudRate() const { return FBaudRate; }
    TJXSCDataBits DataBits() const { return FDataBits; }
    TJXSCStopBits StopBits() const { return FStopBits; }
    TJXSCParity Parity() const { return FParity; }
    void SetBaudRate(TJXSCBaudRate Value);
    void SetDataBits(TJXSCDataBits Value);
    void SetStopBits(TJXSCStopBits Value);
    void SetParity(TJXSCParity Value);
    void AssignTo(TJXSCParameters& Dest) const;
    TJXSCChange OnChange;

private:
    void Changed();
    TJXSCBaudRate FBaudRate = br__9600;
    TJXSCDataBits FDataBits = db8;
    TJXSCStopBits FStopBits = sb1;
    TJXSCParity FParity = paNone;
};

class TJXSCSizesBuffers {
public:
    TJXSCBuffSize ReadBuffSize() const { return FRead; }
    TJXSCBuffSize WriteBuffSize() const { return FWrite; }
    void SetBuffSize(int Index, TJXSCBuffSize Value);  // 1: read, 2: write
    void SetReadBuffSize(TJXSCBuffSize Value) { SetBuffSize(1, Value); }
    void SetWriteBuffSize(TJXSCBuffSize Value) { SetBuffSize(2, Value); }
    void AssignTo(TJXSCSizesBuffers& Dest) const;
    TJXSCChange OnChange;

private:
    TJXSCBuffSize FRead = bs_2k;
    TJXSCBuffSize FWrite = bs_2k;
};

class TJXSCSoftwareChars {
public:
    char XOnChar() const { return FXOn; }
    char XOffChar() const { return FXOff; }
    void SetXOnChar(char Value);
    void SetXOffChar(char Value);
    void AssignTo(TJXSCSoftwareChars& Dest) const;
    TJXSCChange OnChange;

private:
    char FXOn = 17;
    char FXOff = 19;
};

// Milliseconds.
class TJXSCTimeOuts {
public:
    int ReadAsynchron() const { return FReadAsynchron; }
    int ReadSynchron() const { return FReadSynchron; }
    int WriteTotal() const { return FWriteTotal; }
    // 1: ReadAsynchron, 2: ReadSynchron (stored without telling the owner), 3: WriteTotal
    void SetTimeOut(int Index, int Value);
    void SetReadAsynchron(int Value) { SetTimeOut(1, Value); }
    void SetReadSynchron(int Value) { SetTimeOut(2, Value); }
    void SetWriteTotal(int Value) { SetTimeOut(3, Value); }
    void AssignTo(TJXSCTimeOuts& Dest) const;
    TJXSCChange OnChange;

private:
    int FReadAsynchron = 250;
    int FReadSynchron = 250;
    int FWriteTotal = 1000;
};

class TJXSCEventThread;

class TJXSyncComm : public QObject {
public:
    explicit TJXSyncComm(QObject* Owner = nullptr);
    ~TJXSyncComm() override;  // stops the port

    TJXSCCommPort Device() const { return FDevice; }
    TJXSCFlowCtrl FlowControl() const { return FFlowControl; }
    TJXSCSyncMode Modus() const { return FModus; }
    TJXSCSpecialOptions SpecialOptions() const { return FSpecialOptions; }
    TJXSCEventMask ThreadedEvents() const { return FThreadedEvents; }
    // Each raises "Device already assigned" while open; an unchanged value is ignored.
    void SetDevice(TJXSCCommPort Value);
    void SetFlowControl(TJXSCFlowCtrl Value);
    void SetModus(TJXSCSyncMode Value);
    void SetSpecialOptions(TJXSCSpecialOptions Value);
    void SetThreadedEvents(TJXSCEventMask Value);
    TJXSCParameters& Parameters() { return FParameters; }
    TJXSCSizesBuffers& SizesBuffers() { return FSizesBuffers; }
    TJXSCSoftwareChars& SoftwareChars() { return FSoftwareChars; }
    TJXSCTimeOuts& TimeOuts() { return FTimeOuts; }
    const TJXSCParameters& Parameters() const { return FParameters; }
    const TJXSCSizesBuffers& SizesBuffers() const { return FSizesBuffers; }
    const TJXSCSoftwareChars& SoftwareChars() const { return FSoftwareChars; }
    const TJXSCTimeOuts& TimeOuts() const { return FTimeOuts; }

    TNotifyEvent OnBreak, OnRxFlag, OnTxEmpty;
    TJXSCCommErrorEvent OnError;
    TJXSCCommFlagsEvent OnCTS, OnDSR, OnRLSD, OnRING;
    TJXSCReceiveDataEvent ReceiveData;

    bool StartComm();
    void StopComm();  // nothing while closed
    bool Active() const;
    void SetActive(bool Value);

    // Bytes written: Data's length when every byte went out, else 0.
    int WriteComm(const QByteArray& Data);
    // At most the read buffer's size, within the time-outs of the mode.
    void ReadComm(int Count, QByteArray& Data);
    int InQueCount();
    int OutQueCount();
    void PurgeInQue();
    void PurgeOutQue();
    bool GetCTSState();
    bool GetDSRState();
    bool GetRLSDState();
    bool GetRINGState();
    void SetBREAKState(bool State);
    void SetDTRState(bool State);
    void SetRTSState(bool State);
    void SetXOnState(bool State);

protected:
    virtual void CreateHandle();
    virtual void DestroyHandle();
    virtual void UpdateDataControlBlock();
    virtual void DoOnCommEvent(const TComStat& ComStat, int Errors, TJXSCEventFlag Flag);

private:
    friend class TJXSCEventThread;
    void DoOnEvent(uint32_t Occurred, uint32_t Mask);
    void CheckOpen();
    void CheckClosed();
    void ParameterChanged();

    TJXSCCommPort FDevice = poCom2;
    TJXSCFlowCtrl FFlowControl = fcDefault;
    TJXSCSyncMode FModus = smAsynchron;
    TJXSCSpecialOptions FSpecialOptions;
    TJXSCEventMask FThreadedEvents = AllEvents();
    TJXSCParameters FParameters;
    TJXSCSizesBuffers FSizesBuffers;
    TJXSCSoftwareChars FSoftwareChars;
    TJXSCTimeOuts FTimeOuts;
    std::unique_ptr<TSerialDevice> FDev;
    std::unique_ptr<TJXSCEventThread> FThread;
};

// A complete set of a component's settings, to copy from and to components.
class TJXSyncCommOptions {
public:
    explicit TJXSyncCommOptions(TJXSyncComm* Component = nullptr) : FComponent(Component) {}
    TJXSyncComm* Component() const { return FComponent; }

    TJXSCCommPort Device = poCom2;
    TJXSCFlowCtrl FlowControl = fcDefault;
    TJXSCSyncMode Modus = smAsynchron;
    TJXSCSpecialOptions SpecialOptions;
    TJXSCEventMask ThreadedEvents = AllEvents();
    TJXSCParameters Parameters;
    TJXSCSizesBuffers SizesBuffers;
    TJXSCSoftwareChars SoftwareChars;
    TJXSCTimeOuts TimeOuts;

    void GetOptions(const TJXSyncComm& From);
    // Through the component's setters, so it raises while the port is open.
    void SetOptions(TJXSyncComm& To) const;

private:
    TJXSyncComm* FComponent;
};

}  // namespace JXSyncComm
