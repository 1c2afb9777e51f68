#pragma once

#include "support/RadioRig.h"
#include "receiver/Commands.h"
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

// What the radio's tests share, whatever the radio is built into: the poller
// held back, and the requests the simulated receiver saw, read back.
class RadioTestBase : public ::testing::Test {
protected:
    // Long enough that no tick falls into a test, short enough to stay a timer.
    static constexpr int kQuietMs = 600000;

    // How the program's pauses pass: in real time, or jumped over on the
    // program's clock (the simulated receiver follows the same clock).
    enum class Pauses { Real, Jump };

    virtual SimulatedReceiver& sim() = 0;
    virtual const SimulatedReceiver& sim() const = 0;
    virtual Radio& radio() = 0;
    virtual const Clock& clock() = 0;
    // Plugs the simulated receiver in, as its arrival.
    virtual void plug() = 0;

    // The receiver plugged in and attached, the poller quiet and the record
    // of requests empty.
    void attach() {
        plug();
        ASSERT_TRUE(radio().connected());
        quietPoller();
        sim().clearRequests();
    }

    // The poller keeps its long interval; handlers may still switch it on.
    void quietPoller() {
        radio().setUpdateStateInterval(kQuietMs);
        pollTimerOf(radio()).stop();
        pollTimerOf(radio()).setInterval(kQuietMs);
    }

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
        for (const FeatureReport& r : sim().requestsWithCode(command::WriteRecord))
            out.emplace_back(r[2], r[3] << 8 | r[4], r[5]);
        return out;
    }

    using Writes = std::vector<std::pair<int, int>>;

    JumpingClock m_jumpingClock; // outlives the radio built on it
};

// The radio alone (RadioRig): its services, the simulated receiver and the
// link, with the poller held back, so a test sees exactly the requests of the
// handler it runs.
class RadioTest : public RadioTestBase {
protected:
    explicit RadioTest(Pauses pauses = Pauses::Real)
        : rig(pauses == Pauses::Jump ? &m_jumpingClock : nullptr) {}

    void SetUp() override { quietPoller(); }

    void plug() override { rig.plug(); }

    SimulatedReceiver& sim() override { return *rig.sim; }
    const SimulatedReceiver& sim() const override { return *rig.sim; }
    Radio& radio() override { return rig.radio; }
    const Clock& clock() override { return rig.services.clock(); }

    RadioRig rig;
};

// The radio inside the whole program without a window, for what the program
// does around it: the station book following the tune, the tray hint, the
// power-off, the close, the arrival and removal sequences.
class RadioAppTest : public RadioTestBase {
protected:
    explicit RadioAppTest(Pauses pauses = Pauses::Real) : ta({}, false) {
        if (pauses == Pauses::Jump)
            ta.clock = &m_jumpingClock;
        ta.create();
    }

    void SetUp() override { quietPoller(); }

    void plug() override { ta.plug(); }

    SimulatedReceiver& sim() override { return *ta.sim; }
    const SimulatedReceiver& sim() const override { return *ta.sim; }
    Application& app() { return ta.app(); }
    Radio& radio() override { return ta.radio(); }
    StationBook& stations() { return ta.stations(); }
    PowerOffTimer& powerOff() { return app().powerOff(); }
    const Clock& clock() override { return app().services().clock(); }

    TestApp ta;
};
