#pragma once
// One serial line, for the serial components. A device is opened for reading
// and writing by this process alone, switched to raw bytes (the components'
// peers send binary data, never lines of text) and driven with waits that a
// TSerialSignal ends at once, so a thread blocked on the line stops the moment
// it is told to.
//
// Every call returns the system's error number (0: done) instead of throwing;
// the components turn it into their own texts.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <cstdint>
#include <memory>

// The port names "COM1" .. "COM4" and the device each stands for. One table
// for the whole process; tests point it at pseudo-terminals.
QString SerialDevicePath(const QString& PortName);
void SetSerialDevicePath(const QString& PortName, const QString& DevicePath);
void ResetSerialDevicePaths();  // back to /dev/ttyS0 .. /dev/ttyS3

// A wake-up that any number of waits on the line watch. It stays set until
// reset, like a manual-reset event.
class TSerialSignal {
public:
    TSerialSignal();
    ~TSerialSignal();
    TSerialSignal(const TSerialSignal&) = delete;
    TSerialSignal& operator=(const TSerialSignal&) = delete;

    bool IsValid() const { return FHandle >= 0; }
    int Error() const { return FError; }  // why it is not valid
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until this or Other is set; false after TimeoutMs (< 0: no limit).
    bool WaitAny(const TSerialSignal* Other, int TimeoutMs) const;
    int Handle() const { return FHandle; }

private:
    int FHandle = -1;
    int FError = 0;
};

// The queue of blocks a write thread takes. Closed while no thread takes
// blocks: a block put then is refused, and nobody keeps it.
class TSerialQueue {
public:
    bool Put(const QByteArray& Block);  // false when closed
    bool Take(QByteArray& Block);       // false when empty
    void SetClosed(bool Value);         // closing drops what waits
    // Set by every Put; the taker resets it before it looks.
    TSerialSignal Pending;

private:
    std::mutex FLock;
    std::deque<QByteArray> FBlocks;
    bool FClosed = true;
};

enum class TSerialParity : uint8_t { None, Odd, Even, Mark, Space };
enum class TSerialStopBits : uint8_t { One, OneAndHalf, Two };
// Keep leaves the driver's handshake as it is.
enum class TSerialFlow : uint8_t { Keep, None, RtsCts, DsrDtr, XonXoff };

struct TSerialLine {
    int BaudRate = 9600;
    int ByteSize = 8;  // 5 to 8 on this system
    TSerialParity Parity = TSerialParity::None;
    TSerialStopBits StopBits = TSerialStopBits::One;
    TSerialFlow Flow = TSerialFlow::Keep;
    int XonChar = -1;   // the character that resumes sending; < 0 keeps the driver's
    int XoffChar = -1;  // the character that pauses sending; < 0 keeps the driver's
    int ParityCheck = -1;  // 1: received parity is checked, 0: not, < 0: as the driver had it
};

// When a read returns. IntervalMs: the longest gap between two bytes once the
// first has come (0: no gap limit). TotalMs: the longest whole read (< 0: no
// limit). Immediate: take what is waiting and return at once. IdleMs: a read
// that has no byte yet returns empty after this long (0: it waits on), so a
// reading thread can look at the line's error counters on a silent line.
struct TSerialTimeouts {
    int IntervalMs = 0;
    int TotalMs = -1;
    bool Immediate = false;
    int IdleMs = 0;
};

enum class TSerialStatus : uint8_t {
    Done,      // the read or write ran to its end (a read may hold fewer bytes)
    Stopped,   // the stop signal was set
    Hangup,    // the far end is gone; the line gives nothing more
    Failed,    // Error holds the system's error number
};

struct TSerialIo {
    TSerialStatus Status = TSerialStatus::Done;
    int Count = 0;   // bytes moved before the call returned
    int Error = 0;
};

// Line errors in the original platform's flag bits, so the components report
// them unchanged.
enum : uint32_t {
    SerialErrRxOver = 0x0001,
    SerialErrOverrun = 0x0002,
    SerialErrParity = 0x0004,
    SerialErrFrame = 0x0008,
    SerialErrBreak = 0x0010,
};

// Line events in the original platform's mask bits.
enum : uint32_t {
    SerialEvRxChar = 0x0001,
    SerialEvRxFlag = 0x0002,
    SerialEvTxEmpty = 0x0004,
    SerialEvCts = 0x0008,
    SerialEvDsr = 0x0010,
    SerialEvRlsd = 0x0020,
    SerialEvBreak = 0x0040,
    SerialEvErr = 0x0080,
    SerialEvRing = 0x0100,
};

// Modem lines in the original platform's status bits.
enum : uint32_t {
    SerialCtsOn = 0x0010,
    SerialDsrOn = 0x0020,
    SerialRingOn = 0x0040,
    SerialRlsdOn = 0x0080,
};

// What a wait for line events has seen so far; one per waiting thread.
struct TSerialEventState {
    uint64_t ArrivedSeen = 0;
    uint64_t WrittenSeen = 0;
    uint32_t ModemSeen = 0;
    bool ModemKnown = false;
};

struct TSerialEventWait {
    TSerialStatus Status = TSerialStatus::Done;
    uint32_t Occurred = 0;  // SerialEv* bits
    int Error = 0;
};

// Test seam: a pseudo-terminal keeps no line error counters and forces eight
// data bits without parity, so tests stand in for the driver here. When set,
// ErrorCounts gives the frame, overrun, parity, break and buffer-overrun
// counts in place of the driver's, and LineSet sees every control flag word
// (termios c_cflag) handed to the driver.
struct TSerialDriverHooks {
    std::function<bool(int Counts[5])> ErrorCounts;
    std::function<void(unsigned long CFlag)> LineSet;
};
TSerialDriverHooks& SerialDriverHooks();

// What opening a port for use came to (TSerialDevice::OpenLine).
enum class TSerialOpen { Ok, OpenFailed, NoCharacterDevice, SpeedUnsupported, LineRefused };

class TSerialDevice {
public:
    TSerialDevice();
    ~TSerialDevice();  // closes
    TSerialDevice(const TSerialDevice&) = delete;
    TSerialDevice& operator=(const TSerialDevice&) = delete;

    static bool BaudRateSupported(int BaudRate);

    // Opens an existing device for this process alone and switches a terminal
    // line to raw bytes. A device that another holder has open gives EBUSY.
    int Open(const QString& Path);
    bool IsOpen() const { return FHandle >= 0; }
    // A terminal line, so that line settings and waits mean something.
    bool IsCharacterDevice() const;
    void Close();

    // The line's speed, byte size, parity and stop bits; the handshake
    // changes only when Line.Flow asks for it. EINVAL for a speed or
    // byte size this system lacks; nothing is changed then.
    int SetLine(const TSerialLine& Line);
    // The components' start: open the device, make sure it is a terminal
    // line whose speed this system has, and set the line. A line setting the
    // driver refuses (a byte size it lacks) is LineRefused: the line would
    // otherwise run with settings nobody chose. On any failure the device is
    // closed again; Error is the system's code for OpenFailed and
    // LineRefused and EINVAL (22) for SpeedUnsupported.
    TSerialOpen OpenLine(const QString& Path, const TSerialLine& Line, int& Error);
    // The handshake the driver now uses (DSR/DTR has no counterpart: None).
    TSerialFlow Flow() const;

    // Reads up to Max bytes. The bytes read before a stop or hang-up are in Buf
    // and counted.
    TSerialIo Read(char* Buf, int Max, const TSerialTimeouts& Timeouts, const TSerialSignal* Stop);
    // Writes all Count bytes, waiting while the driver's queue is full;
    // TotalMs < 0 waits without limit, otherwise Done comes back with the part written.
    TSerialIo Write(const char* Data, int Count, const TSerialSignal* Stop, int TotalMs = -1);

    int PurgeInput();
    int PurgeOutput();
    int InQueue(int& Count) const;
    int OutQueue(int& Count) const;

    int ModemStatus(uint32_t& Lines) const;  // Serial*On bits
    int SetDtr(bool On);
    int SetRts(bool On);
    int SetBreak(bool On);
    int SetXon(bool On);  // true: send as though XON came, false: as though XOFF came

    // Line errors since the last call (SerialErr* bits); 0 where the driver
    // keeps no counts.
    int TakeLineErrors(uint32_t& Flags);

    // Waits until an event of Mask happens (reported in Occurred), Stop is set
    // or the far end hangs up.
    TSerialEventWait WaitEvents(uint32_t Mask, TSerialEventState& State, const TSerialSignal* Stop);

private:
    struct Counts;
    int ReadCounts(Counts& C) const;
    uint32_t EventsSince(uint32_t Mask, TSerialEventState& State, int& Error);

    int FHandle = -1;
    bool FLocked = false;
    std::unique_ptr<Counts> FErrorBase;
    // Bytes taken from the input and bytes handed to the output, so that a
    // waiting thread can tell a new byte from one still waiting unread.
    std::atomic<uint64_t> FConsumed{0};
    std::atomic<uint64_t> FWritten{0};
};
