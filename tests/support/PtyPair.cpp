/*
 * Plays the far end of a serial line with a pseudo-terminal. The master descriptor carries the
 * test's data and does not block, so the waiting calls repeat the plain ones through WaitUntil. A
 * second descriptor stays open on the terminal side; since all opens of a terminal share its
 * settings, the queries read through it what the component has set.
 */
#include "tests/support/PtyPair.h"

#include "tests/support/TempTree.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    // NOCTTY keeps the pair from becoming the controlling terminal of the test process.
    int Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Master < 0)
        return;
    char Name[128] = {};
    if (::grantpt(Master) != 0 || ::unlockpt(Master) != 0 || ::ptsname_r(Master, Name, sizeof Name) != 0) {
        ::close(Master);
        return;
    }
    // Held open so that the pair lives on between the component's opens: a
    // terminal side that nobody holds makes the far end read as hung up.
    FKeepOpen = ::open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A serial driver at rest has no handshake; a terminal starts with XON/XOFF,
    // which would take bytes 17 and 19 out of the data.
    termios T{};
    if (::tcgetattr(FKeepOpen, &T) == 0) {
        T.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        ::tcsetattr(FKeepOpen, TCSANOW, &T);
    }
    // Set only here, so that after an early return IsValid is false and the path empty.
    FMaster = Master;
    FPath = QString::fromLocal8Bit(Name);
}

PtyPair::~PtyPair()
{
    CloseFarEnd();
    if (FKeepOpen >= 0)
        ::close(FKeepOpen);
}

int PtyPair::WriteSome(const char* Data, int Count)
{
    if (FMaster < 0 || Count <= 0)
        return 0;
    ssize_t N = ::write(FMaster, Data, size_t(Count));
    // A full line is reported as an error on a non-blocking descriptor; it counts as nothing
    // written, and the caller tries again.
    return N < 0 ? 0 : int(N);
}

bool PtyPair::WriteAll(const QByteArray& Data, int TimeoutMs)
{
    int Done = 0;
    return WaitUntil([&] {
        // Goes on behind what was taken so far: if 4096 of 10000 bytes fit, the next try starts at
        // byte 4096.
        Done += WriteSome(Data.constData() + Done, int(Data.size()) - Done);
        return Done == Data.size();
    }, TimeoutMs);
}

QByteArray PtyPair::ReadAvailable()
{
    QByteArray Out;
    if (FMaster < 0)
        return Out;
    char Buf[65536];
    for (;;) {
        ssize_t N = ::read(FMaster, Buf, sizeof Buf);
        // Ends the loop when nothing more waits, and also on an error; what was read until then is
        // returned.
        if (N <= 0)
            break;
        Out.append(Buf, N);
    }
    return Out;
}

QByteArray PtyPair::ReadExactly(int Count, int TimeoutMs)
{
    QByteArray Out;
    WaitUntil([&] {
        // Takes all that waits, so the result can be longer than Count; after a timeout it is
        // shorter.
        Out += ReadAvailable();
        return Out.size() >= Count;
    }, TimeoutMs);
    return Out;
}

void PtyPair::CloseFarEnd()
{
    if (FMaster >= 0)
        ::close(FMaster);
    // Makes a second call, such as the destructor's, do nothing, and turns later reads and writes
    // into empty ones.
    FMaster = -1;
}

bool PtyPair::HardwareFlow() const
{
    termios T{};
    return ::tcgetattr(FKeepOpen, &T) == 0 && (T.c_cflag & CRTSCTS);
}

bool PtyPair::SoftwareFlow() const
{
    termios T{};
    // Both directions must be on; XON/XOFF on one side alone gives false.
    return ::tcgetattr(FKeepOpen, &T) == 0 && (T.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF);
}

void PtyPair::SetHardwareFlow(bool On)
{
    termios T{};
    if (::tcgetattr(FKeepOpen, &T) != 0)
        return;
    if (On)
        T.c_cflag |= CRTSCTS;
    else
        T.c_cflag &= ~tcflag_t(CRTSCTS);
    ::tcsetattr(FKeepOpen, TCSANOW, &T);
}

void PtyPair::SetSoftwareFlow(bool On)
{
    termios T{};
    if (::tcgetattr(FKeepOpen, &T) != 0)
        return;
    // Switching on leaves IXANY as it is; switching off clears it too.
    if (On)
        T.c_iflag |= IXON | IXOFF;
    else
        T.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    ::tcsetattr(FKeepOpen, TCSANOW, &T);
}

bool PtyPair::ParityChecked() const
{
    termios T{};
    return ::tcgetattr(FKeepOpen, &T) == 0 && (T.c_iflag & INPCK);
}

QString PtyPair::SpeedAndStopBits() const
{
    termios T{};
    if (::tcgetattr(FKeepOpen, &T) != 0)
        return {};
    // Stays -1 for a speed not listed, so the text then reads "-1 1"; it is empty when the
    // settings cannot be read.
    int Baud = -1;
    switch (::cfgetospeed(&T)) {
    case B110: Baud = 110; break;
    case B300: Baud = 300; break;
    case B600: Baud = 600; break;
    case B1200: Baud = 1200; break;
    case B2400: Baud = 2400; break;
    case B4800: Baud = 4800; break;
    case B9600: Baud = 9600; break;
    case B19200: Baud = 19200; break;
    case B38400: Baud = 38400; break;
    case B57600: Baud = 57600; break;
    case B115200: Baud = 115200; break;
    case B230400: Baud = 230400; break;
    default: break;
    }
    return QStringLiteral("%1 %2").arg(Baud).arg(T.c_cflag & CSTOPB ? 2 : 1);
}
