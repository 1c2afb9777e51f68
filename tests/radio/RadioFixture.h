#pragma once

#include "support/TestApp.h"

#include "platform/Clock.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"
#include "support/Spells.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>

// Notes, on the program's clock, each moment a group's tint is set (one of the
// radio's groups, or the presets): tests read how long a tint stood from these
// ticks, not from timers of their own.
class TintTimeline {
public:
    explicit TintTimeline(StationBook& book, const Clock& clock = SystemClock::instance()) {
        QObject::connect(&book, &StationBook::presetsTintChanged, &m_context,
                         [this, &clock](Tint tint) { changes.emplace_back(clock.tickMs(), tint); });
    }
    TintTimeline(Radio& radio, Radio::Group group, const Clock& clock) {
        QObject::connect(&radio, &Radio::tintChanged, &m_context,
                         [this, &radio, group, &clock](Radio::Group g) {
                             if (g == group)
                                 changes.emplace_back(clock.tickMs(), radio.tint(g));
                         });
    }

    // (tick, tint) of every change, in order.
    std::vector<std::pair<quint32, Tint>> changes;

    // How long `tint` stood the first time it was set; -1 if it never was or never left.
    qint64 firstSpell(Tint tint) const { return ::firstSpell(changes, tint); }

private:
    QObject m_context;
};

// The program without a window, with the simulated receiver attached and the
// poller held back, so a test sees exactly the requests of the handler it runs.
class RadioTest : public ::testing::Test {
protected:
    // Long enough that no tick falls into a test, short enough to stay a timer.
    static constexpr int kQuietMs = 600000;

    // How the program's pauses pass: in real time, or jumped over on the
    // program's clock (the simulated receiver follows the same clock).
    enum class Pauses { Real, Jump };

    explicit RadioTest(Pauses pauses = Pauses::Real) : ta({}, false) {
        if (pauses == Pauses::Jump)
            ta.clock = &m_jumpingClock;
        ta.create();
    }

    void SetUp() override { quietPoller(); }

    void attach() {
        ta.plug();
        ASSERT_TRUE(radio().connected());
        quietPoller();
        ta.sim->clearRequests();
    }

    // The poller keeps its long interval; handlers may still switch it on.
    void quietPoller() {
        radio().setUpdateStateInterval(kQuietMs);
        radio().pollTimer()->stop();
        radio().pollTimer()->setInterval(kQuietMs);
    }

    SimulatedReceiver& sim() { return *ta.sim; }
    Application& app() { return ta.app(); }
    Radio& radio() { return ta.radio(); }
    StationBook& stations() { return ta.stations(); }
    const Clock& clock() { return app().services().clock(); }

    void setRegister(std::uint8_t reg, std::uint16_t value) { sim().registers[reg] = value; }
    std::uint16_t reg(std::uint8_t r) { return sim().registers[r]; }
    // Channels written to register 3, in order.
    std::vector<int> tunedChannels() {
        std::vector<int> out;
        for (const auto& [r, v] : sim().registerWrites())
            if (r == REG_CHANNEL)
                out.push_back(v & 0x3FF);
        return out;
    }
    // Volumes written to register 4, in order.
    std::vector<int> volumesWritten() {
        std::vector<int> out;
        for (const auto& [r, v] : sim().registerWrites())
            if (r == REG_AUDIO)
                out.push_back(v & 0x0F);
        return out;
    }
    // The receiver's stored channel and volume in the IR-CH-VL record.
    void setRecord(int channel, int volume) {
        sim().recordChannel = static_cast<std::uint16_t>(channel);
        sim().recordVolume = static_cast<std::uint8_t>(volume);
    }

    // (IR code, channel, volume) of every record write, in order.
    std::vector<std::tuple<int, int, int>> recordWrites() const {
        std::vector<std::tuple<int, int, int>> out;
        for (const FeatureReport& r : ta.sim->requestsWithCode(0x0C))
            out.emplace_back(r[2], r[3] << 8 | r[4], r[5]);
        return out;
    }

    using Writes = std::vector<std::pair<int, int>>;

private:
    JumpingClock m_jumpingClock; // outlives the program built on it

protected:
    TestApp ta;
};
