/*
 * Wraps a QTimer so that being switched on (FOn) is kept apart from ticking; changes of interval
 * or state pass through Apply, which starts the inner timer only above 0 ms.
 */
#include "lib/jximports/controls/IntervalTimer.h"

TIntervalTimer::TIntervalTimer(QObject* Parent) : QObject(Parent)
{
    connect(&FTimer, &QTimer::timeout, this, &TIntervalTimer::timeout);
}

void TIntervalTimer::setInterval(int Milliseconds)
{
    FTimer.setInterval(Milliseconds);
    Apply();
}

void TIntervalTimer::start()
{
    FOn = true;
    Apply();
}

void TIntervalTimer::start(int Milliseconds)
{
    // Set before setInterval, whose Apply then starts the timer.
    FOn = true;
    setInterval(Milliseconds);
}

void TIntervalTimer::stop()
{
    FOn = false;
    FTimer.stop();
}

void TIntervalTimer::Apply()
{
    if (FOn && FTimer.interval() > 0)
        FTimer.start();
    else
        FTimer.stop();
}
