#include "platform/os/TSerialThread.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Lowers the calling thread's nice value by Steps where the system allows it;
// refused requests leave it as it is.
void RaisePriority(TSerialPriority Priority)
{
    int Steps = int(Priority);
    if (Steps == 0)
        return;
    pid_t Tid = ::gettid();
    errno = 0;
    int Nice = ::getpriority(PRIO_PROCESS, id_t(Tid));
    if (errno != 0)
        return;
    for (int Want = Nice - Steps; Want < Nice; ++Want)
        if (::setpriority(PRIO_PROCESS, id_t(Tid), Want) == 0)
            return;
}

}  // namespace

TSerialThread::~TSerialThread()
{
    RequestInterruption();
    Wait(-1);
}

void TSerialThread::Start(std::function<void()> Body, TSerialPriority Priority)
{
    FEnded.Reset();
    FInterrupt = false;
    FThread = std::thread([this, Body = std::move(Body), Priority] {
        RaisePriority(Priority);
        try {
            Body();
        } catch (...) {
            // A body reports its failures itself; nothing may end the process.
        }
        FEnded.Set();
    });
}

bool TSerialThread::Wait(int TimeoutMs)
{
    if (!FThread.joinable())
        return true;
    // The join is what orders the body's last writes before ours.
    if (TimeoutMs >= 0 && !FEnded.WaitAny(nullptr, TimeoutMs))
        return false;
    FThread.join();
    return true;
}
