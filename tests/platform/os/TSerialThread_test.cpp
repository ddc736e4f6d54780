// The serial components' worker thread.
#include "platform/os/TSerialThread.h"

#include "platform/os/TSerialDevice.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SerialThread, AWaitWithABoundReportsABodyStillRunningAndAnEndedOneJoins)
{
    // Go and Ran are declared before the thread because its body uses them by reference, and they
    // must outlive it.
    TSerialSignal Go;
    std::atomic<bool> Ran{false};
    TSerialThread T;
    T.Start([&] {
        // Waits without a bound, so the body cannot end before Go is set.
        Go.WaitAny(nullptr, -1);
        Ran = true;
    }, TSerialPriority::Highest);
    EXPECT_FALSE(T.Wait(20)) << "the body waits for its signal";
    Go.Set();
    ASSERT_TRUE(T.Wait(5000));
    EXPECT_TRUE(Ran);
    EXPECT_TRUE(T.Wait(0)) << "an ended thread stays ended";
}

TEST(SerialThread, TheInterruptionFlagReachesTheBodyAndABodyThatThrowsEndsOnlyItself)
{
    TSerialThread Looping;
    Looping.Start([&] {
        TSerialSignal Never;
        // The flag is polled between short waits, so a request is noticed at the next turn of the
        // loop.
        while (!Looping.InterruptionRequested())
            Never.WaitAny(nullptr, 5);
    }, TSerialPriority::Normal);
    Looping.RequestInterruption();
    EXPECT_TRUE(Looping.Wait(5000));

    TSerialThread Throwing;
    // An exception leaving a thread's function would terminate the whole process, so it has to be
    // caught inside the thread.
    Throwing.Start([] { throw std::runtime_error("body failed"); }, TSerialPriority::TimeCritical);
    EXPECT_TRUE(Throwing.Wait(5000));
}

}  // namespace
