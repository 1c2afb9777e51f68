#pragma once

#include "platform/Clock.h"

#include <QtGlobal>

// Waits the given number of milliseconds of `clock`'s tick while the event loop
// keeps running. The thread sleeps in the event loop until an event arrives or
// the deadline passes; it never spins. The elapsed time is the unsigned 32-bit
// difference of the tick, so a wrap of the counter neither lengthens nor
// shortens the wait. It keeps waiting this way also after the application
// has been told to quit, when nested event loops no longer run. On a clock that
// jumps (`Clock::skip`) the pause takes no real time: the events already
// pending are handled once and the clock is moved on.
void WaitMs(quint32 ms, const Clock& clock = SystemClock::instance());
