#include "platform/Clock.h"

SystemClock::SystemClock() {
    m_timer.start();
}

quint32 SystemClock::tickMs() const {
    // Milliseconds since the monotonic clock's reference (boot on most systems),
    // cut to 32 bits so that waits see the same wrap a tick counter has.
    const qint64 ms = m_timer.msecsSinceReference() + m_timer.elapsed();
    return static_cast<quint32>(static_cast<quint64>(ms));
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

const SystemClock& SystemClock::instance() {
    static const SystemClock clock;
    return clock;
}

// The tick runs with the system tick, from the same instants: a pause measured
// on this clock is as long on the system clock, which a simulated receiver
// times its own work with.
ManualClock::ManualClock(quint32 tickStart)
    : m_start(tickStart), m_origin(SystemClock::instance().tickMs()), m_now(QDateTime::currentDateTime()) {}

quint32 ManualClock::tickMs() const {
    return m_start + (SystemClock::instance().tickMs() - m_origin);
}

void ManualClock::setTickStart(quint32 start) {
    m_start = start;
    m_origin = SystemClock::instance().tickMs();
}
