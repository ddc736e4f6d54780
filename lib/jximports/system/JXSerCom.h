#pragma once
// A serial port with a read thread and a write thread. Everything that arrives,
// and every line error as text, reaches OnReceiveData in the user-interface
// thread in the order the read thread received it; writes are copied and
// queued to the write thread, so WriteData never blocks. A line that fails
// gives OnRequestHangup once; the owner decides whether to call StopComm.
//
// StopComm wakes both threads at once and waits for their end. Destroying a
// connected component stops it first, so no hand-over outlives the component.
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/os/Exception.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace JXSerCom {

enum TJXSCBuff : uint8_t { bs_0_5k, bs_1k, bs_1_5k, bs_2k, bs_4k, bs_8k, bs_Fk };
enum TJXSCPort : uint8_t { poCom1, poCom2, poCom3, poCom4 };
enum TJXSCBaudRate : uint8_t {
    br___110, br___300, br___600, br__1200, br__2400, br__4800, br__9600,
    br_14400, br_19200, br_38400, br_56000, br128000, br256000
};
enum TJXSCDataBits : uint8_t { db4, db5, db6, db7, db8 };
enum TJXSCStopBits : uint8_t { sb1, sb1_5, sb2 };
enum TJXSCParity : uint8_t { paNone, paOdd, paEven, paMark, paSpace };

// The read buffer of every read thread started from now on, in bytes. One
// value for the process: BuffSize of any component sets it.
extern std::atomic<int> cDataSize;

int BuffBytes(TJXSCBuff Value);          // bs_8k is 8182, as the library always had it
int BaudRateValue(TJXSCBaudRate Value);
QString PortName(TJXSCPort Value);       // "COM1" .. "COM4"

// The text a line error adds to the received data, e.g. "CommEvent: CE_FRAME,
// EvMask: 8". Flags are the line-error bits of the platform.
QByteArray LineEventText(uint32_t Flags);

using TReceiveDataEvent = std::function<void(const QByteArray& Data)>;

class ECommsError : public Exception {
public:
    using Exception::Exception;
};

class TJXSerCom : public QObject {
public:
    explicit TJXSerCom(QObject* Owner = nullptr);
    ~TJXSerCom() override;

    TJXSCBuff BuffSize() const { return FBuffSize; }
    // Only while not connected: stores the value and sets cDataSize.
    void SetBuffSize(TJXSCBuff Value);
    // Line settings take effect at the next StartComm.
    TJXSCPort CommPort = poCom1;
    TJXSCBaudRate BaudRate = br__9600;
    TJXSCDataBits DataBits = db8;
    TJXSCStopBits StopBits = sb1;
    TJXSCParity Parity = paNone;

    TReceiveDataEvent OnReceiveData;
    TNotifyEvent OnRequestHangup;

    bool Connected() const;
    // True once both threads run. Raises ECommsError when already connected,
    // when the port cannot be opened or is no terminal line; returns False
    // (with the port closed again) when a thread cannot be started.
    bool StartComm();
    // Raises ECommsError when not connected.
    void StopComm();
    // Queues a copy of Data for the write thread; False when no write thread
    // takes it (not connected, or its thread has ended after a line failure).
    bool WriteData(const QByteArray& Data);

    // Called in the user-interface thread with what the read thread handed over.
    void ReceiveData(const QByteArray& Data);
    void RequestHangup();
    void CloseReadThread();
    void CloseWriteThread();

private:
    struct Impl;
    TJXSCBuff FBuffSize = bs_2k;
    std::unique_ptr<Impl> d;
};

}  // namespace JXSerCom
