// The window in front of a slow or silent receiver: it shows that a command
// was taken, never a channel the receiver was not read at, presets that are
// still being read as such, and a receiver that is there but silent as one.
#include "support/TestWindow.h"

#include "receiver/Commands.h"
#include "receiver/RegisterMap.h"
#include "receiver/ThreadedDevice.h"
#include "support/RadioTimers.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr int kChannel = 300; // 79,0 MHz
constexpr int kChannelMhz = 79;

// Looks at the window every few milliseconds, as a user would, while the
// event loop runs (inside the program's waits too).
class WindowProbe {
public:
    explicit WindowProbe(std::function<void()> look) : m_look(std::move(look)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_look(); });
        m_timer.start(10);
    }

private:
    std::function<void()> m_look;
    QTimer m_timer;
};

// What the digits showed while the receiver stood as ready: their megahertz,
// or -1 for dashes.
std::set<int> shownMegahertz(TestWindow& tw, std::set<int>& shown) {
    auto* mhz = ctl<SevenSegmentDigits>(tw, "FREQ_M");
    if (tw.app().receiverReady() && mhz->isVisibleTo(tw.w.get()))
        shown.insert(mhz->dashed() ? -1 : mhz->value());
    return shown;
}

// A slow receiver's attach: the digits stand for a channel only once it has
// been read, never the 64,0 they start from.
TEST(SlowReceiver, TheDigitsShowNoChannelBeforeTheReceiverWasReadAt) {
    TestWindow tw;
    tw.sim->registers[REG_CHANNEL] = static_cast<std::uint16_t>(0x8800 | kChannel);
    std::set<int> shown;
    // Right where the window takes the state up, and now and then after it.
    QObject::connect(&tw.app(), &Application::receiverStateChanged, &tw.app(),
                     [&] { shownMegahertz(tw, shown); });
    const WindowProbe probe([&] { shownMegahertz(tw, shown); });
    tw.sim->stall(20);
    tw.watcher.plug(std::make_shared<ThreadedDevice>(tw.sim));
    ASSERT_TRUE(TestApp::pumpUntil(
        [&] { return !ctl<SevenSegmentDigits>(tw, "FREQ_M")->dashed() && tw.radio().connected(); }));
    tw.sim->stall(0);
    shownMegahertz(tw, shown);
    EXPECT_EQ(shown.count(64), 0u);
    EXPECT_TRUE(shown.count(kChannelMhz));
    for (int mhz : shown)
        EXPECT_TRUE(mhz == -1 || mhz == kChannelMhz) << mhz;
}

// A step that waits on the receiver shows that it was taken, with the busy
// pointer over the window, until it is done.
TEST(SlowReceiver, AStepThatWaitsOnTheReceiverShowsItIsUnderWay) {
    TestWindow tw;
    tw.sim->registers[REG_CHANNEL] = static_cast<std::uint16_t>(0x8800 | kChannel);
    auto device = std::make_shared<ThreadedDevice>(tw.sim);
    tw.watcher.plug(device);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return tw.radio().connected(); }));
    tw.radio().setUpdateStateInterval(600000);
    pollTimerOf(tw.radio()).stop();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !tw.radio().commandUnderWay(); }));
    tw.radio().pollTick();
    pollTimerOf(tw.radio()).stop();
    ASSERT_FALSE(tw.w->cursor().shape() == Qt::BusyCursor);

    bool busySeen = false;
    const WindowProbe probe([&] { busySeen = busySeen || tw.w->cursor().shape() == Qt::BusyCursor; });
    // Every call takes a while: the step's commands keep it busy for well over
    // the moment after which the window shows it.
    tw.sim->stall(40);
    emit ctl<SpinButton>(tw, "ChangeFreq")->upClicked();
    tw.sim->stall(0);

    EXPECT_TRUE(busySeen);
    EXPECT_NE(tw.w->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(tw.sim->channel(), kChannel + 1);
    EXPECT_EQ(ctl<SevenSegmentDigits>(tw, "FREQ_10K")->value(), 5); // 79,05
}

// Presets that are still to be read say so; once read they show their channels.
TEST(SlowReceiver, PresetsNotReadYetSayTheyAreBeingRead) {
    TestWindow tw;
    // The third preset's first read goes unanswered, and so does all after it.
    tw.sim->onRequest = [&tw, done = false](const FeatureReport& r) mutable {
        if (!done && r[1] == command::ReadEeprom && r[2] == presetCell(2)) {
            done = true;
            tw.sim->failFetches = 1000;
        }
    };
    tw.plug();
    ASSERT_TRUE(tw.radio().connected());
    pollTimerOf(tw.radio()).stop();
    tw.radio().setUpdateStateInterval(600000);
    for (int k = 0; k < 6; ++k) {
        auto* edit = presetEdit(tw, k);
        EXPECT_EQ(edit->text().isEmpty(), k >= 2) << k;
        EXPECT_EQ(edit->placeholderText(), k >= 2 ? QStringLiteral("чтение…") : QString()) << k;
    }

    tw.sim->failFetches = 0;
    auto* retry = tw.stations().findChild<QTimer*>(QStringLiteral("presetRetry"));
    ASSERT_NE(retry, nullptr);
    retry->start(1);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !tw.stations().presetPending(5); }));
    for (int k = 0; k < 6; ++k) {
        auto* edit = presetEdit(tw, k);
        EXPECT_EQ(edit->text(), tw.stations().presetText(k)) << k;
        EXPECT_FALSE(edit->text().isEmpty()) << k;
        EXPECT_EQ(edit->placeholderText(), QString()) << k;
    }
}

// A receiver whose attach gets no answer is there, silent: not "missing",
// which would send the user to the cable, and the hint says what may help.
TEST(SlowReceiver, ASilentReceiverIsShownAsNotAnswering) {
    TestWindow tw;
    tw.sim->answerless = true;
    tw.plug();
    auto* state = ctl<QLabel>(tw, "RECEIVER_STATE");
    EXPECT_TRUE(state->isVisibleTo(tw.w.get()));
    EXPECT_EQ(state->text(), QStringLiteral("Приёмник не отвечает"));
    EXPECT_TRUE(state->toolTip().contains(QStringLiteral("вставить снова")))
        << state->toolTip().toStdString();
}

} // namespace
