#pragma once

#include "support/TestApp.h"

#include "factory/FactoryTest.h"
#include "platform/Clock.h"
#include "receiver/RegisterMap.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "VelkorConfig.h"

inline QString factoryWord() {
    return QString::fromUtf8(VELKOR_TEST_WORD_1) + QString::fromUtf8(VELKOR_TEST_WORD_2) +
           QString::fromUtf8(VELKOR_TEST_WORD_3);
}

// A request as a short word: "identity", "ee16=8", "reg0?", "id=0x00000001".
inline std::string describe(const FeatureReport& r) {
    char text[32];
    switch (r[1]) {
    case 0x1D:
        return "identity";
    case 0x0E:
        std::snprintf(text, sizeof text, "ee%d=%d", r[2], r[3]);
        return text;
    case 0xE0:
        std::snprintf(text, sizeof text, "ee%d?", r[2]);
        return text;
    case 0xA0:
        std::snprintf(text, sizeof text, "reg%d?", r[2]);
        return text;
    case 0xD1:
        std::snprintf(text, sizeof text, "id=0x%02X%02X%02X%02X", r[5], r[6], r[7], r[8]);
        return text;
    default:
        std::snprintf(text, sizeof text, "code%02X", r[1]);
        return text;
    }
}

using Script = std::vector<std::string>;

// The receiver as it should be written, in this order: the six settings, then
// the channel and the six presets.
inline Script settingWrites() {
    return {"ee16=8", "ee31=0", "ee32=0", "ee33=0", "ee34=8", "ee35=15"};
}
inline Script channelAndPresetWrites() {
    return {"ee17=242", "ee18=2",   "ee19=76", "ee20=3",  "ee21=222", "ee22=1",  "ee23=144",
            "ee24=2",   "ee25=210", "ee26=2",  "ee27=12", "ee28=3",   "ee29=66", "ee30=3"};
}
inline Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The program in the production-line mode, without a window, on its own clock
// (so that the record's date is known), with the poller held back.
class FactoryTestBase : public ::testing::Test {
protected:
    explicit FactoryTestBase(QStringList arguments = {factoryWord()}) : ta(std::move(arguments), false) {}

    void SetUp() override {
        clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)));
        ta.clock = &clock;
        ta.create();
        quietPoller();
    }

    void attach() {
        ta.plug();
        ASSERT_TRUE(ta.radio().connected());
        quietPoller();
        ta.sim->clearRequests();
    }

    void quietPoller() {
        ta.radio().setUpdateStateInterval(600000);
        pollTimerOf(ta.radio()).stop();
        pollTimerOf(ta.radio()).setInterval(600000);
    }

    // Every request the receiver got since the last clearRequests().
    Script requests() const {
        Script out;
        for (const FeatureReport& r : ta.sim->requests)
            out.push_back(describe(r));
        return out;
    }

    QString recordPath() const { return ta.dir() + "/Velkor_test.csv"; }
    QByteArray recordBytes() const {
        QFile f(recordPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The record's lines after the header.
    QStringList recordLines() const {
        QStringList lines = QString::fromUtf8(recordBytes()).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    FactoryTest& factory() { return ta.app().factory(); }
    SimulatedReceiver& sim() { return *ta.sim; }

    JumpingClock clock;
    TestApp ta;
};
