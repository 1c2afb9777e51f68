#pragma once

#include "support/TestApp.h"

#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "receiver/RegisterMap.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

// The program without a window on a clock whose date and time the test sets,
// with the poller held back and the schedule's own timer stopped, so that a
// test runs each check itself.
class ScheduleFixture : public ::testing::Test {
protected:
    static constexpr int kQuietMs = 600000;

    explicit ScheduleFixture(const QByteArray& ini = {}) : ta({}, false) {
        // Monday, 14 December 2026, 07:00:03: "14.12.2026 2 07:00:03".
        setNow(QDateTime(QDate(2026, 12, 14), QTime(7, 0, 3)));
        if (!ini.isEmpty())
            TestApp::writeIni(ta.dir(), ini);
        ta.clock = &clock;
        ta.create();
        quiet();
    }

    void quiet() {
        radio().setUpdateStateInterval(kQuietMs);
        pollTimerOf(radio()).stop();
        pollTimerOf(radio()).setInterval(kQuietMs);
        app().scheduleTimer()->stop();
    }

    void attach() {
        ta.plug();
        ASSERT_TRUE(radio().connected());
        quiet();
        ta.sim->clearRequests();
    }

    void setNow(const QDateTime& t) { clock.setNow(t); }
    void later(int seconds) { clock.setNow(clock.now().addSecs(seconds)); }

    QString schedulePath() const { return ta.dir() + "/Velkor.shd"; }
    void writeSchedule(const QString& text) { writeScheduleBytes(toCp1251(text)); }
    void writeScheduleBytes(const QByteArray& bytes) {
        QFile f(schedulePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Each write is a later edit, as a person's is, even when two fall
        // within one tick of the file system's clock.
        m_edited = m_edited.addSecs(1);
        ASSERT_TRUE(f.setFileTime(m_edited, QFileDevice::FileModificationTime));
    }
    QDateTime m_edited = QDateTime::currentDateTimeUtc();

    Application& app() { return ta.app(); }
    Radio& radio() { return ta.radio(); }
    VolumeRamp& ramp() { return app().schedule().ramp(); }
    SimulatedReceiver& sim() { return *ta.sim; }

    // Volumes the receiver was sent, in order.
    std::vector<int> volumeWrites() const {
        std::vector<int> out;
        for (const auto& [r, v] : ta.sim->registerWrites())
            if (r == REG_AUDIO)
                out.push_back(v & 0x0F);
        return out;
    }
    std::vector<int> channelWrites() const {
        std::vector<int> out;
        for (const auto& [r, v] : ta.sim->registerWrites())
            if (r == REG_CHANNEL)
                out.push_back(v & 0x3FF);
        return out;
    }

    ManualClock clock;
    TestApp ta;
};
