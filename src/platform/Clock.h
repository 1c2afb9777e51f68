#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

// The clocks the program reads: a millisecond tick that wraps at 32 bits (waits
// are measured as unsigned differences of it) and the local date and time.
// Tests substitute their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual quint32 tickMs() const = 0;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    SystemClock();
    quint32 tickMs() const override;
    QDateTime now() const override;

    // The one shared instance for production wiring; it has no state worth owning.
    static const SystemClock& instance();

private:
    QElapsedTimer m_timer;
};

// A clock whose tick starts at a chosen value and then follows real time, and
// whose date and time are whatever the test sets. Used to exercise the wrap of
// the tick counter and the stamps.
class ManualClock : public Clock {
public:
    explicit ManualClock(quint32 tickStart = 0);
    quint32 tickMs() const override;
    QDateTime now() const override { return m_now; }

    void setTickStart(quint32 start);
    void setNow(const QDateTime& now) { m_now = now; }

private:
    quint32 m_start;
    quint32 m_origin; // the system tick at m_start
    QDateTime m_now;
};
