#include "platform/WaitMs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void WaitMs(quint32 ms, const Clock& clock) {
    const quint32 start = clock.tickMs();
    for (;;) {
        // Unsigned difference: correct across the wrap of the 32-bit tick.
        const quint32 elapsed = clock.tickMs() - start;
        if (elapsed >= ms)
            return;
        const quint32 remaining = ms - elapsed;

        if (clock.skip(remaining)) {
            // A clock that jumps: what is pending is handled, then the time is over.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
            continue;
        }

        if (!QCoreApplication::instance()) {
            // No event loop to keep alive: a plain sleep is the honest wait.
            QThread::msleep(remaining);
            continue;
        }

        // Sleep in a local event loop until the deadline; every event that
        // arrives meanwhile is dispatched. The clock is asked again afterwards,
        // since the timer and the tick need not agree to the millisecond and a
        // nested wait may have kept us here longer.
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        bool due = false;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&loop, &due] {
            due = true;
            loop.quit();
        });
        timer.start(static_cast<int>(qMin<quint32>(remaining, 0x7FFFFFFF)));
        if (loop.exec() == 0 || due)
            continue;
        // Once the application has been told to quit, a nested event loop
        // returns at once without waiting. Wait for events directly then, so
        // the closing work still gets its time without burning the processor.
        while (!due)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
