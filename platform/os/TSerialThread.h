#pragma once
// A worker thread of the serial components. It runs one body, is asked to
// end through a flag the body looks at, and is awaited with a bound; it is
// never killed, so a body always releases what it holds.
#include "platform/os/TSerialDevice.h"

#include <atomic>
#include <functional>
#include <thread>

// Priorities above the starting thread's, as far as the system grants them to
// the user: an ordinary user usually keeps the normal one.
enum class TSerialPriority : unsigned char { Normal, Higher, Highest, TimeCritical };

class TSerialThread {
public:
    TSerialThread() = default;
    ~TSerialThread();  // asks the body to end and waits for it
    TSerialThread(const TSerialThread&) = delete;
    TSerialThread& operator=(const TSerialThread&) = delete;

    // Throws std::system_error when the system has no thread to give.
    void Start(std::function<void()> Body, TSerialPriority Priority);
    // True once the body has ended (then the thread is gone); TimeoutMs < 0
    // waits without limit.
    bool Wait(int TimeoutMs);
    void RequestInterruption() { FInterrupt = true; }
    bool InterruptionRequested() const { return FInterrupt; }

private:
    std::thread FThread;
    std::atomic<bool> FInterrupt{false};
    TSerialSignal FEnded;  // set as the body's last step
};
