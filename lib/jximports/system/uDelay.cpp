/*
 * Spins on the steady clock, so setting the system time does not change the wait.
 */
#include "lib/jximports/system/uDelay.h"

#include <chrono>

void Delay(unsigned Count)
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(Count / 1000);
    while (std::chrono::steady_clock::now() < Until) {
    }
}
