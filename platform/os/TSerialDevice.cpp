/*
 * Opens a Linux terminal line as a raw, exclusively held serial port and moves bytes, control
 * lines and events through it. Failures come back as errno values, with 0 for success, or as a
 * status in a result struct. The descriptor is non-blocking: Read and Write try the transfer first
 * and wait in WaitLine when the driver has nothing to give or take, where a TSerialSignal can end
 * the wait. Both also count their bytes, and EventsSince compares these totals with the caller's
 * TSerialEventState to tell what is new. Open takes a device path, which SerialDevicePath gives
 * for a port name.
 */
#include "platform/os/TSerialDevice.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <map>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

QMutex PathsLock;

// Device paths set at run time, keyed by the upper-case port name. The function takes no lock
// itself, so callers hold PathsLock for as long as they use the table.
std::map<QString, QString>& Paths()
{
    static std::map<QString, QString> Table;
    return Table;
}

QString DefaultPath(const QString& PortName)
{
    static const std::map<QString, QString> Defaults = {
        {QStringLiteral("COM1"), QStringLiteral("/dev/ttyS0")},
        {QStringLiteral("COM2"), QStringLiteral("/dev/ttyS1")},
        {QStringLiteral("COM3"), QStringLiteral("/dev/ttyS2")},
        {QStringLiteral("COM4"), QStringLiteral("/dev/ttyS3")},
    };
    auto It = Defaults.find(PortName.toUpper());
    // An unknown name comes back unchanged, so a device path can be passed in place of a port
    // name.
    return It == Defaults.end() ? PortName : It->second;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until Deadline, for poll: -1 without a deadline.
int Remaining(bool HasDeadline, Clock::time_point Deadline)
{
    if (!HasDeadline)
        return -1;
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
    // A passed deadline gives 0, since a negative value would make poll wait for ever. Fractions
    // are cut off, so less than a millisecond left also counts as 0.
    return Left < 0 ? 0 : int(Left);
}

// The shorter of two poll time-outs, where a negative one means no limit: -1 and 50 give 50, 20
// and 50 give 20, and two negative ones stay negative.
int MinTimeout(int A, int B)
{
    if (A < 0)
        return B;
    if (B < 0)
        return A;
    return A < B ? A : B;
}

enum class TWake : uint8_t { Ready, Stopped, Hangup, TimedOut, Failed };

// Waits until the line can be read (or written), the stop signal is set or
// TimeoutMs passes. EINTR restarts with the time that is left.
// HangupFirst: a line that has hung up counts as hung up even where it still
// reports itself readable (a hung-up terminal does so for ever).
TWake WaitLine(int Handle, short Events, const TSerialSignal* Stop, int TimeoutMs, int& Error,
               bool HangupFirst = false)
{
    bool HasDeadline = TimeoutMs >= 0;
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(HasDeadline ? TimeoutMs : 0);
    for (;;) {
        // Without a stop signal the second entry is not passed to poll. If the signal has no
        // descriptor its handle is -1, which poll ignores, so the wait still works but cannot be
        // stopped.
        pollfd Fds[2] = {{Handle, Events, 0}, {Stop ? Stop->Handle() : -1, POLLIN, 0}};
        int Rc = ::poll(Fds, Stop ? 2 : 1, Remaining(HasDeadline, Deadline));
        if (Rc < 0) {
            if (errno == EINTR)
                continue;
            Error = errno;
            return TWake::Failed;
        }
        // Checked before the line, so a set stop signal wins even when bytes are ready as well.
        if (Stop && (Fds[1].revents & POLLIN))
            return TWake::Stopped;
        if (Rc == 0)
            return TWake::TimedOut;
        if (Fds[0].revents & POLLNVAL) {
            Error = EBADF;
            return TWake::Failed;
        }
        if (HangupFirst && (Fds[0].revents & (POLLHUP | POLLERR)))
            return TWake::Hangup;
        // By default readiness comes before the hang-up, so that Read can still fetch bytes which
        // arrived before the line went down.
        if (Fds[0].revents & Events)
            return TWake::Ready;
        if (Fds[0].revents & (POLLHUP | POLLERR))
            return TWake::Hangup;
    }
}

// Raw bytes: no line editing, echo, signals, character translation or
// XON/XOFF. A serial port of the original platform had none of them unless
// a component asked for software flow control (SetLine); a terminal line
// starts with XON/XOFF, which would take bytes 17 and 19 out of the data.
// The hardware handshake stays as the driver has it.
int MakeRaw(int Handle)
{
    termios T{};
    if (::tcgetattr(Handle, &T) != 0)
        return errno;
    T.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                           IUCLC | IMAXBEL);
    T.c_oflag &= ~tcflag_t(OPOST);
    T.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    T.c_cflag |= CREAD;
    // With at least one byte demanded, a non-blocking read of an empty queue fails with EAGAIN.
    // With VMIN at 0 it could return 0 instead, which Read takes for a hang-up.
    T.c_cc[VMIN] = 1;
    T.c_cc[VTIME] = 0;
    return ::tcsetattr(Handle, TCSANOW, &T) == 0 ? 0 : errno;
}

// The errors a terminal gives once its device is gone or hung up; Read and Write report them as a
// hang-up and not as a failure.
bool IsHangupError(int Error)
{
    return Error == EIO || Error == ENXIO || Error == ENODEV;
}

}  // namespace

QString SerialDevicePath(const QString& PortName)
{
    QMutexLocker Lock(&PathsLock);
    auto It = Paths().find(PortName.toUpper());
    // A path set by SetSerialDevicePath goes before the built-in default.
    return It == Paths().end() ? DefaultPath(PortName) : It->second;
}

void SetSerialDevicePath(const QString& PortName, const QString& DevicePath)
{
    QMutexLocker Lock(&PathsLock);
    Paths()[PortName.toUpper()] = DevicePath;
}

void ResetSerialDevicePaths()
{
    QMutexLocker Lock(&PathsLock);
    Paths().clear();
}

// --- TSerialSignal ---------------------------------------------------------

TSerialSignal::TSerialSignal()
{
    // Non-blocking, so that Reset on a signal that is not set returns at once instead of waiting
    // for a Set.
    FHandle = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FHandle < 0)
        FError = errno;
}

TSerialSignal::~TSerialSignal()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// The signal stays set until Reset, however many waits see it, so one Set can end the waits of
// several threads.
void TSerialSignal::Set()
{
    if (FHandle < 0)
        return;
    uint64_t One = 1;
    // A full counter is still set, so a failed write changes nothing.
    [[maybe_unused]] auto Rc = ::write(FHandle, &One, sizeof One);
}

void TSerialSignal::Reset()
{
    if (FHandle < 0)
        return;
    uint64_t Value = 0;
    // One read takes the whole counter back to 0, however often Set was called. On a clear signal
    // it fails, which changes nothing.
    [[maybe_unused]] auto Rc = ::read(FHandle, &Value, sizeof Value);
}

bool TSerialSignal::IsSet() const
{
    if (FHandle < 0)
        return false;
    pollfd Fd{FHandle, POLLIN, 0};
    // A poll with time-out 0 only looks; reading the counter here would clear the signal.
    return ::poll(&Fd, 1, 0) > 0 && (Fd.revents & POLLIN);
}

// True when this signal or Other is set; neither is cleared, so the caller asks IsSet which one it
// was. A time-out and a failed poll both give false. A negative TimeoutMs waits without limit.
bool TSerialSignal::WaitAny(const TSerialSignal* Other, int TimeoutMs) const
{
    bool HasDeadline = TimeoutMs >= 0;
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(HasDeadline ? TimeoutMs : 0);
    for (;;) {
        pollfd Fds[2] = {{FHandle, POLLIN, 0}, {Other ? Other->Handle() : -1, POLLIN, 0}};
        int Rc = ::poll(Fds, Other ? 2 : 1, Remaining(HasDeadline, Deadline));
        if (Rc < 0 && errno == EINTR)
            continue;
        return Rc > 0;
    }
}

// --- TSerialQueue ----------------------------------------------------------

bool TSerialQueue::Put(const QByteArray& Block)
{
    {
        std::lock_guard<std::mutex> G(FLock);
        if (FClosed)
            return false;
        FBlocks.push_back(Block);
    }
    // Set only after the block is in the list, so a woken thread finds it. Take does not clear the
    // signal: a consumer resets Pending before it empties the queue, because a reset afterwards
    // could wipe out the signal of a block put in meanwhile.
    Pending.Set();
    return true;
}

bool TSerialQueue::Take(QByteArray& Block)
{
    std::lock_guard<std::mutex> G(FLock);
    if (FBlocks.empty())
        return false;
    Block = std::move(FBlocks.front());
    FBlocks.pop_front();
    return true;
}

void TSerialQueue::SetClosed(bool Value)
{
    std::lock_guard<std::mutex> G(FLock);
    FClosed = Value;
    // Blocks are dropped on opening as well as on closing, so nothing left from an earlier use is
    // taken after a reopening.
    FBlocks.clear();
}

// --- TSerialDevice ---------------------------------------------------------

struct TSerialDevice::Counts {
    int Frame = 0, Overrun = 0, Parity = 0, Brk = 0, BufOverrun = 0;
};

TSerialDevice::TSerialDevice() = default;

TSerialDevice::~TSerialDevice()
{
    Close();
}

// Lists the same speeds as SpeedCode. A speed added to only one of them is refused either by
// OpenLine or by SetLine.
bool TSerialDevice::BaudRateSupported(int BaudRate)
{
    switch (BaudRate) {
    case 110: case 300: case 600: case 1200: case 2400: case 4800: case 9600:
    case 19200: case 38400: case 57600: case 115200: case 230400:
        return true;
    default:
        return false;
    }
}

// Gives 0 or an errno value. A line already open is closed first, and after a failure the object
// holds no line.
int TSerialDevice::Open(const QString& Path)
{
    Close();
    QByteArray Name = QFile::encodeName(Path);
    // O_NONBLOCK keeps the open from waiting for a carrier and gives Read and Write the EAGAIN
    // their loops rely on. O_NOCTTY keeps the line from becoming the controlling terminal, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    int Handle = ::open(Name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Handle < 0)
        return errno;
    // The line is ours alone, as a port opened without sharing was. TIOCEXCL
    // keeps out later opens of the terminal; the lock also keeps out a second
    // holder that TIOCEXCL lets through (the administrator).
    if (::flock(Handle, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close can change errno. A lock held elsewhere is reported as EBUSY, the
        // same error that open gives for a terminal marked with TIOCEXCL, so callers see one code
        // for a line in use.
        int Error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(Handle);
        return Error;
    }
    // Stored before the terminal is set up, so that Close can undo the mark and the descriptor if
    // MakeRaw fails.
    FHandle = Handle;
    // Anything that is not a terminal stays open without these settings; OpenLine is the one that
    // turns it away.
    if (::isatty(Handle)) {
        FLocked = ::ioctl(Handle, TIOCEXCL) == 0;
        if (int Error = MakeRaw(Handle)) {
            Close();
            return Error;
        }
    }
    // The totals count from this open. A TSerialEventState kept from an earlier one may hold
    // higher marks, which would hide new bytes until the totals pass them, so each open needs a
    // fresh state.
    FConsumed = 0;
    FWritten = 0;
    FErrorBase.reset();
    Counts Base;
    // The driver's counters may already hold errors from before this open; the base hides those.
    // Where they cannot be read there is no base, and line errors and breaks are then not
    // reported.
    if (ReadCounts(Base) == 0)
        FErrorBase = std::make_unique<Counts>(Base);
    return 0;
}

// Asks for a terminal, which is narrower than the name: a device such as /dev/null gives false.
bool TSerialDevice::IsCharacterDevice() const
{
    return FHandle >= 0 && ::isatty(FHandle);
}

void TSerialDevice::Close()
{
    if (FHandle < 0)
        return;
    // The exclusive mark belongs to the terminal, not to this descriptor, and
    // would keep out the next open of the same line.
    if (FLocked)
        ::ioctl(FHandle, TIOCNXCL);
    ::close(FHandle);
    FHandle = -1;
    FLocked = false;
}

namespace {

bool SpeedCode(int BaudRate, speed_t& Code)
{
    switch (BaudRate) {
    case 110: Code = B110; return true;
    case 300: Code = B300; return true;
    case 600: Code = B600; return true;
    case 1200: Code = B1200; return true;
    case 2400: Code = B2400; return true;
    case 4800: Code = B4800; return true;
    case 9600: Code = B9600; return true;
    case 19200: Code = B19200; return true;
    case 38400: Code = B38400; return true;
    case 57600: Code = B57600; return true;
    case 115200: Code = B115200; return true;
    case 230400: Code = B230400; return true;
    default: return false;
    }
}

bool SizeCode(int ByteSize, tcflag_t& Code)
{
    switch (ByteSize) {
    case 5: Code = CS5; return true;
    case 6: Code = CS6; return true;
    case 7: Code = CS7; return true;
    case 8: Code = CS8; return true;
    default: return false;
    }
}

}  // namespace

// The result names the step that failed, and Error holds the errno value for it; for
// NoCharacterDevice Error stays 0. In each failing case the line is closed again.
TSerialOpen TSerialDevice::OpenLine(const QString& Path, const TSerialLine& Line, int& Error)
{
    Error = Open(Path);
    if (Error)
        return TSerialOpen::OpenFailed;
    if (!IsCharacterDevice()) {
        Close();
        return TSerialOpen::NoCharacterDevice;
    }
    if (!BaudRateSupported(Line.BaudRate)) {
        Close();
        Error = EINVAL;
        return TSerialOpen::SpeedUnsupported;
    }
    Error = SetLine(Line);
    if (Error) {
        Close();
        return TSerialOpen::LineRefused;
    }
    return TSerialOpen::Ok;
}

int TSerialDevice::SetLine(const TSerialLine& Line)
{
    speed_t Speed;
    tcflag_t Size;
    // Both codes are checked before the terminal is touched, so a refused speed or byte size
    // leaves the line as it was.
    if (!SpeedCode(Line.BaudRate, Speed) || !SizeCode(Line.ByteSize, Size))
        return EINVAL;
    // Starts from the current settings and changes only the fields below, so the raw mode set by
    // Open is kept.
    termios T{};
    if (::tcgetattr(FHandle, &T) != 0)
        return errno;
    T.c_cflag = (T.c_cflag & ~tcflag_t(CSIZE)) | Size;
    // All three bits are cleared first because the cases only add. CMSPAR makes the parity bit
    // constant, and PARODD then chooses mark over space.
    T.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
    switch (Line.Parity) {
    case TSerialParity::None: break;
    case TSerialParity::Odd: T.c_cflag |= PARENB | PARODD; break;
    case TSerialParity::Even: T.c_cflag |= PARENB; break;
    case TSerialParity::Mark: T.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case TSerialParity::Space: T.c_cflag |= PARENB | CMSPAR; break;
    }
    // One and a half stop bits exist only with five data bits, where the
    // driver sends them for the two-stop-bit setting.
    if (Line.StopBits == TSerialStopBits::One)
        T.c_cflag &= ~tcflag_t(CSTOPB);
    else
        T.c_cflag |= CSTOPB;

    // Keep leaves the handshake as it stands. DSR/DTR has no termios flag here, so it turns off
    // the other two kinds just as None does.
    switch (Line.Flow) {
    case TSerialFlow::Keep: break;
    case TSerialFlow::None:
    case TSerialFlow::DsrDtr:
        T.c_cflag &= ~tcflag_t(CRTSCTS);
        T.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        break;
    case TSerialFlow::RtsCts:
        T.c_cflag |= CRTSCTS;
        T.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        break;
    case TSerialFlow::XonXoff:
        T.c_cflag &= ~tcflag_t(CRTSCTS);
        T.c_iflag |= IXON | IXOFF;
        break;
    }
    // Three states: above 0 switches the check of incoming parity on, 0 switches it off, and a
    // negative value leaves it alone. The XON and XOFF characters below likewise stay when
    // negative.
    if (Line.ParityCheck > 0)
        T.c_iflag |= INPCK;
    else if (Line.ParityCheck == 0)
        T.c_iflag &= ~tcflag_t(INPCK);
    if (Line.XonChar >= 0)
        T.c_cc[VSTART] = cc_t(Line.XonChar);
    if (Line.XoffChar >= 0)
        T.c_cc[VSTOP] = cc_t(Line.XoffChar);
    ::cfsetispeed(&T, Speed);
    ::cfsetospeed(&T, Speed);
    // The hook sees the flags about to be requested, before the driver can refuse them.
    if (const auto& See = SerialDriverHooks().LineSet)
        See(static_cast<unsigned long>(T.c_cflag));
    // TCSANOW does not wait for queued output, so bytes still in the queue may go out with the new
    // settings.
    if (::tcsetattr(FHandle, TCSANOW, &T) != 0)
        return errno;
    return 0;
}

// Reads the handshake back from the terminal. RTS/CTS is tested first, and XON/XOFF counts only
// when on in both directions. DSR/DTR cannot be told from None, which is also the answer when
// there is no line or it cannot be read.
TSerialFlow TSerialDevice::Flow() const
{
    termios T{};
    if (FHandle < 0 || ::tcgetattr(FHandle, &T) != 0)
        return TSerialFlow::None;
    if (T.c_cflag & CRTSCTS)
        return TSerialFlow::RtsCts;
    if ((T.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF))
        return TSerialFlow::XonXoff;
    return TSerialFlow::None;
}

// Collects bytes until Max are there or a limit ends the wait; R.Count tells how many came,
// whatever the status. The stop signal is looked at only when the driver has no byte ready, so
// waiting input is taken first.
TSerialIo TSerialDevice::Read(char* Buf, int Max, const TSerialTimeouts& Timeouts, const TSerialSignal* Stop)
{
    TSerialIo R;
    if (FHandle < 0) {
        R.Status = TSerialStatus::Failed;
        R.Error = EBADF;
        return R;
    }
    bool HasTotal = Timeouts.TotalMs >= 0;
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(HasTotal ? Timeouts.TotalMs : 0);
    Clock::time_point IdleEnd = Clock::now() + std::chrono::milliseconds(Timeouts.IdleMs);
    while (R.Count < Max) {
        ssize_t N = ::read(FHandle, Buf + R.Count, size_t(Max - R.Count));
        if (N > 0) {
            R.Count += int(N);
            // Keeps consumed plus waiting bytes constant across a read, which EventsSince needs to
            // recognise new ones.
            FConsumed += uint64_t(N);
            continue;
        }
        if (N == 0) {
            R.Status = TSerialStatus::Hangup;
            return R;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            R.Error = errno;
            R.Status = IsHangupError(errno) ? TSerialStatus::Hangup : TSerialStatus::Failed;
            return R;
        }
        if (Timeouts.Immediate)
            return R;
        int Wait = Remaining(HasTotal, Deadline);
        // Limits the gap between bytes and starts anew with each wait, but only after the first
        // byte. With 900 ms of the total left and an interval of 20, the wait is 20 ms; if nothing
        // follows, the bytes so far are returned.
        if (R.Count > 0 && Timeouts.IntervalMs > 0)
            Wait = MinTimeout(Wait, Timeouts.IntervalMs);
        // The idle limit covers only the time to the first byte and runs from the start of the
        // call. With no total and an idle limit of 500, the first wait is about 500 ms.
        if (R.Count == 0 && Timeouts.IdleMs > 0) {
            int Idle = Remaining(true, IdleEnd);
            if (Idle == 0)
                return R;
            Wait = MinTimeout(Wait, Idle);
        }
        if (HasTotal && Wait == 0)
            return R;
        switch (WaitLine(FHandle, POLLIN, Stop, Wait, R.Error)) {
        case TWake::Ready: break;
        case TWake::TimedOut: return R;
        case TWake::Stopped: R.Status = TSerialStatus::Stopped; return R;
        case TWake::Hangup: R.Status = TSerialStatus::Hangup; return R;
        case TWake::Failed: R.Status = TSerialStatus::Failed; return R;
        }
    }
    return R;
}

// Done when the driver has accepted all bytes, which does not mean they have left the line. On an
// early end R.Count tells how many were accepted, so the caller can go on from Data plus that
// count.
TSerialIo TSerialDevice::Write(const char* Data, int Count, const TSerialSignal* Stop, int TotalMs)
{
    TSerialIo R;
    if (FHandle < 0) {
        R.Status = TSerialStatus::Failed;
        R.Error = EBADF;
        return R;
    }
    bool HasTotal = TotalMs >= 0;
    Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(HasTotal ? TotalMs : 0);
    while (R.Count < Count) {
        ssize_t N = ::write(FHandle, Data + R.Count, size_t(Count - R.Count));
        if (N > 0) {
            R.Count += int(N);
            FWritten += uint64_t(N);
            continue;
        }
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0 && errno != EAGAIN) {
            R.Error = errno;
            R.Status = IsHangupError(errno) ? TSerialStatus::Hangup : TSerialStatus::Failed;
            return R;
        }
        int Wait = Remaining(HasTotal, Deadline);
        if (HasTotal && Wait == 0)
            return R;
        switch (WaitLine(FHandle, POLLOUT, Stop, Wait, R.Error)) {
        case TWake::Ready: break;
        case TWake::TimedOut: return R;
        case TWake::Stopped: R.Status = TSerialStatus::Stopped; return R;
        case TWake::Hangup: R.Status = TSerialStatus::Hangup; return R;
        case TWake::Failed: R.Status = TSerialStatus::Failed; return R;
        }
    }
    return R;
}

int TSerialDevice::PurgeInput()
{
    int Waiting = 0;
    // Discarded bytes count as consumed, or the arrival sum would fall back. With 100 consumed and
    // 20 waiting, EventsSince may have seen 120; after the purge 5 new bytes make 125 and are
    // announced, while 105 would stay hidden.
    if (InQueue(Waiting) == 0)
        FConsumed += uint64_t(Waiting);
    return ::tcflush(FHandle, TCIFLUSH) == 0 ? 0 : errno;
}

// Leaves FWritten as it is, so a purge that empties the queue can still bring the SerialEvTxEmpty
// event for the bytes written before it.
int TSerialDevice::PurgeOutput()
{
    return ::tcflush(FHandle, TCOFLUSH) == 0 ? 0 : errno;
}

int TSerialDevice::InQueue(int& Count) const
{
    // Set first, so a caller that ignores the result, as WaitEvents does, finds an empty queue
    // after a failure.
    Count = 0;
    return ::ioctl(FHandle, FIONREAD, &Count) == 0 ? 0 : errno;
}

int TSerialDevice::OutQueue(int& Count) const
{
    Count = 0;
    return ::ioctl(FHandle, TIOCOUTQ, &Count) == 0 ? 0 : errno;
}

int TSerialDevice::ModemStatus(uint32_t& Lines) const
{
    Lines = 0;
    int Bits = 0;
    if (::ioctl(FHandle, TIOCMGET, &Bits) != 0)
        return errno;
    if (Bits & TIOCM_CTS)
        Lines |= SerialCtsOn;
    if (Bits & TIOCM_DSR)
        Lines |= SerialDsrOn;
    if (Bits & TIOCM_RI)
        Lines |= SerialRingOn;
    if (Bits & TIOCM_CD)
        Lines |= SerialRlsdOn;
    return 0;
}

namespace {

int ModemLine(int Handle, int Bit, bool On)
{
    // These two requests set or clear only the given bit, so DTR and RTS can be switched without
    // reading and rewriting the other lines.
    return ::ioctl(Handle, On ? TIOCMBIS : TIOCMBIC, &Bit) == 0 ? 0 : errno;
}

}  // namespace

int TSerialDevice::SetDtr(bool On)
{
    return ModemLine(FHandle, TIOCM_DTR, On);
}

int TSerialDevice::SetRts(bool On)
{
    return ModemLine(FHandle, TIOCM_RTS, On);
}

// The break lasts until a call with false ends it; nothing here times it.
int TSerialDevice::SetBreak(bool On)
{
    return ::ioctl(FHandle, On ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : errno;
}

int TSerialDevice::SetXon(bool On)
{
    // Resumes or suspends this side's own output; no XON or XOFF character is sent to the other
    // device.
    return ::tcflow(FHandle, On ? TCOON : TCOOFF) == 0 ? 0 : errno;
}

// One set of hooks for the whole process, empty until filled. LineSet only watches, while
// ErrorCounts takes the place of the driver's counters.
TSerialDriverHooks& SerialDriverHooks()
{
    static TSerialDriverHooks Hooks;
    return Hooks;
}

int TSerialDevice::ReadCounts(Counts& C) const
{
    if (const auto& Stand = SerialDriverHooks().ErrorCounts) {
        int N[5] = {};
        if (!Stand(N))
            return EINVAL;
        C.Frame = N[0];
        C.Overrun = N[1];
        C.Parity = N[2];
        C.Brk = N[3];
        C.BufOverrun = N[4];
        return 0;
    }
    serial_icounter_struct Ic{};
    if (::ioctl(FHandle, TIOCGICOUNT, &Ic) != 0)
        return errno;
    C.Frame = Ic.frame;
    C.Overrun = Ic.overrun;
    C.Parity = Ic.parity;
    C.Brk = Ic.brk;
    C.BufOverrun = Ic.buf_overrun;
    return 0;
}

// Reports which kinds of error came since the last call, or since Open, and then moves the base,
// so each is reported once. If the counters cannot be read, the base stays and the errors show up
// in a later call.
int TSerialDevice::TakeLineErrors(uint32_t& Flags)
{
    Flags = 0;
    if (!FErrorBase)
        return 0;
    Counts Now;
    if (int Error = ReadCounts(Now))
        return Error;
    // Compared for difference and not for growth, so a counter that wraps around still shows the
    // error.
    if (Now.Frame != FErrorBase->Frame)
        Flags |= SerialErrFrame;
    if (Now.Overrun != FErrorBase->Overrun)
        Flags |= SerialErrOverrun;
    if (Now.Parity != FErrorBase->Parity)
        Flags |= SerialErrParity;
    if (Now.Brk != FErrorBase->Brk)
        Flags |= SerialErrBreak;
    if (Now.BufOverrun != FErrorBase->BufOverrun)
        Flags |= SerialErrRxOver;
    *FErrorBase = Now;
    return 0;
}

uint32_t TSerialDevice::EventsSince(uint32_t Mask, TSerialEventState& State, int& Error)
{
    uint32_t Occurred = 0;
    if (Mask & SerialEvRxChar) {
        // Consumed first: a read that runs meanwhile can only make the sum
        // too small for a moment, never announce a byte that did not come.
        uint64_t Consumed = FConsumed;
        int Waiting = 0;
        if (InQueue(Waiting) == 0) {
            uint64_t Arrived = Consumed + uint64_t(Waiting);
            // With 10 consumed and 5 waiting the sum is 15; if 12 were seen, the event is due and
            // 15 is noted. Reading those 5 gives 15 plus 0, which brings no second event.
            if (Arrived > State.ArrivedSeen) {
                Occurred |= SerialEvRxChar;
                State.ArrivedSeen = Arrived;
            }
        }
    }
    if (Mask & SerialEvTxEmpty) {
        uint64_t Written = FWritten;
        int Queued = 0;
        // Needs bytes written since the last such event, so a queue that simply stays empty is
        // reported once and not on each look.
        if (Written > State.WrittenSeen && OutQueue(Queued) == 0 && Queued == 0) {
            Occurred |= SerialEvTxEmpty;
            State.WrittenSeen = Written;
        }
    }
    if (Mask & (SerialEvCts | SerialEvDsr | SerialEvRlsd | SerialEvRing)) {
        uint32_t Lines = 0;
        if (ModemStatus(Lines) == 0) {
            // The first look only records the lines, because without an earlier state no change
            // can be told.
            if (State.ModemKnown) {
                uint32_t Changed = Lines ^ State.ModemSeen;
                if (Changed & SerialCtsOn)
                    Occurred |= SerialEvCts;
                if (Changed & SerialDsrOn)
                    Occurred |= SerialEvDsr;
                if (Changed & SerialRlsdOn)
                    Occurred |= SerialEvRlsd;
                // The ring indicator is reported when the ring ends.
                if ((Changed & SerialRingOn) && !(Lines & SerialRingOn))
                    Occurred |= SerialEvRing;
            }
            State.ModemSeen = Lines;
            State.ModemKnown = true;
        }
    }
    if ((Mask & (SerialEvErr | SerialEvBreak)) && FErrorBase) {
        // The base is only compared here, not moved. The event therefore comes again on each look
        // until TakeLineErrors is called, and a caller that skips that call gets no real wait from
        // WaitEvents.
        Counts Now;
        if (ReadCounts(Now) == 0) {
            bool Errors = Now.Frame != FErrorBase->Frame || Now.Overrun != FErrorBase->Overrun
                || Now.Parity != FErrorBase->Parity || Now.BufOverrun != FErrorBase->BufOverrun;
            if (Errors)
                Occurred |= SerialEvErr & Mask;
            if (Now.Brk != FErrorBase->Brk)
                Occurred |= SerialEvBreak & Mask;
        }
    }
    Error = 0;
    return Occurred;
}

// Waits without a time limit until an event in Mask occurs, the stop signal is set, or the line
// hangs up or fails. State carries what was already reported from one call to the next.
TSerialEventWait TSerialDevice::WaitEvents(uint32_t Mask, TSerialEventState& State, const TSerialSignal* Stop)
{
    // Changes of the modem lines, line errors and an emptied output queue give
    // no wake-up a poll could watch, so waits for them look again every tick.
    constexpr int TickMs = 50;
    TSerialEventWait R;
    if (FHandle < 0) {
        R.Status = TSerialStatus::Failed;
        R.Error = EBADF;
        return R;
    }
    bool NeedsTick = Mask & (SerialEvTxEmpty | SerialEvCts | SerialEvDsr | SerialEvRlsd | SerialEvRing);
    // Without a base EventsSince cannot report errors or breaks, so looking again for them would
    // be useless.
    if ((Mask & (SerialEvErr | SerialEvBreak)) && FErrorBase)
        NeedsTick = true;
    for (;;) {
        R.Occurred = EventsSince(Mask, State, R.Error);
        if (R.Occurred)
            return R;
        // Bytes already waiting keep the line readable; then only a tick can
        // show that more came.
        int Waiting = 0;
        InQueue(Waiting);
        // With bytes waiting, POLLIN would end each poll at once and the loop would spin. For
        // SerialEvRxChar alone, an empty queue waits on POLLIN without limit, while 3 bytes
        // already reported make it look every 50 ms.
        bool WatchInput = (Mask & SerialEvRxChar) && Waiting == 0;
        int Timeout = (NeedsTick || ((Mask & SerialEvRxChar) && Waiting > 0)) ? TickMs : -1;
        // Even with no events asked for, poll reports a hang-up. Hang-up goes first here because a
        // hung-up line that still looks readable would otherwise keep the loop running without an
        // event.
        switch (WaitLine(FHandle, WatchInput ? POLLIN : 0, Stop, Timeout, R.Error, true)) {
        case TWake::Ready:
        case TWake::TimedOut:
            break;
        case TWake::Stopped: R.Status = TSerialStatus::Stopped; return R;
        case TWake::Hangup: R.Status = TSerialStatus::Hangup; return R;
        case TWake::Failed: R.Status = TSerialStatus::Failed; return R;
        }
    }
}
