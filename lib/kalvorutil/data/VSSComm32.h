#pragma once
// A serial port with a read thread and a write thread that share one stop
// signal, and a debug log of every step. Received bytes and line errors (as
// text) reach OnReceiveData in the user-interface thread in the order they
// came; writes are copied and queued to the write thread. A line that fails
// gives OnRequestHangup; the owner decides whether to call StopComm.
//
// The log is one file for the process, switched on by SetCommsLogFileName and
// off by the next component created. Its lines come from all three threads and
// never interleave.
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/os/Exception.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace VSSComm32 {

enum class TCommPort : uint8_t { Com1, Com2, Com3, Com4 };
enum class TBaudRate : uint8_t {
    ____110, ____300, ____600, ___1200, ___2400, ___4800, ___9600,
    __14400, __19200, __38400, __56000, _128000, _256000
};
enum class TParity : uint8_t { None, Odd, Even, Mark, Space };
enum class TDataBits : uint8_t { _4, _5, _6, _7, _8 };
enum class TStopBits : uint8_t { _1, _1_5, _2 };

// The bytes are valid only during the call.
using TReceiveDataEvent = std::function<void(const char* Buffer, uint16_t BufferLength)>;

class ECommsError : public Exception {
public:
    using Exception::Exception;
};

// The text a line error adds to the received data, e.g. "Comm Event: CE_FRAME,
// EvtMask = 8". Flags are the line-error bits of the platform.
QByteArray LineEventText(uint32_t Flags);

// One line into the log when it is switched on. Raises EInOutError when the
// line cannot be written.
void LogDebugInfo(const QString& Text);
// Prefix + "GetLastError returned: " + the quoted system text of Code.
void LogDebugLastError(int Code, const QString& Prefix);

class TVSSComm32 : public QObject {
public:
    // Switches the log off: a new component starts without one.
    explicit TVSSComm32(QObject* Owner = nullptr);
    ~TVSSComm32() override;

    // Line settings take effect at the next StartComm.
    TCommPort CommPort = TCommPort::Com1;
    TBaudRate BaudRate = TBaudRate::____110;
    TParity Parity = TParity::None;
    TDataBits DataBits = TDataBits::_4;
    TStopBits StopBits = TStopBits::_1;

    TReceiveDataEvent OnReceiveData;
    TNotifyEvent OnRequestHangup;

    bool Connected() const;
    // True once both threads run. Raises ECommsError when already connected,
    // when the port cannot be opened, is no terminal line or a thread cannot
    // be started (the port is closed again then); False when the stop signal
    // cannot be created, and when the driver refuses the line settings (the
    // port is closed again and StartError says which).
    bool StartComm();
    // Why the last StartComm returned False over the line settings; empty otherwise.
    QString StartError;
    // Nothing happens when not connected.
    void StopComm();
    // Queues a copy of the bytes for the write thread; False when no write
    // thread takes it.
    bool WriteCommData(const char* Bytes, uint16_t Count);

    void ReceiveData(const char* Buffer, uint16_t BufferLength);
    void RequestHangup();
    void CloseReadThread();
    void CloseWriteThread();

    // An empty name switches the log off. The file is opened for appending
    // here and closed when the log is switched off; EFCreateError when it
    // cannot be opened.
    static void SetCommsLogFileName(const QString& FileName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace VSSComm32
