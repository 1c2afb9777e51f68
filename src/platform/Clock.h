#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

#include <atomic>

// The clocks the program reads: a millisecond tick that wraps at 32 bits (waits
// are measured as unsigned differences of it) and the local date and time.
// Tests substitute their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual quint32 tickMs() const = 0;
    virtual QDateTime now() const = 0;

    // Spends `ms` of this clock's time for someone who waits on it. True when
    // the clock moved its own tick on by that much (a test's clock that jumps
    // over pauses); false when the waiter has to let real time pass.
    virtual bool skip(quint32 ms) const {
        Q_UNUSED(ms);
        return false;
    }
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

// A manual clock whose pauses take no real time: a wait on it moves the tick on
// by the wait's length at once (the events already pending are still handled).
// Tests whose subject is what happens after a pause, not how long the pause
// really lasts, run on it; everything timed on the same clock (the simulated
// receiver's work, the beeps) sees the same jump.
class JumpingClock : public ManualClock {
public:
    using ManualClock::ManualClock;
    quint32 tickMs() const override { return ManualClock::tickMs() + m_jumped.load(); }
    bool skip(quint32 ms) const override {
        m_jumped.fetch_add(ms);
        return true;
    }
    // The time jumped over so far.
    quint32 jumped() const { return m_jumped.load(); }

private:
    mutable std::atomic<quint32> m_jumped{0};
};
