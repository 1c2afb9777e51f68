// A close that arrives while a handler is waiting (a sweep, a fade, the pause
// of the station switch, a red flash) with the real event loop running: the
// handler ends within one step and does its own last steps, then the settings
// are saved, the stop line is written and the loop quits. Nothing reaches the
// receiver after that.
#include "radio/RadioFixture.h"

#include "ui/SpinButton.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <functional>

namespace {

struct CloseCase {
    const char* name;
    std::function<void(RadioTest&, TMain&, SimulatedReceiver&)> prepare;
    std::function<void(TMain&)> start;
    std::function<void(TMain&, SimulatedReceiver&)> check;
};

class CloseDuringWork : public RadioTest, public ::testing::WithParamInterface<CloseCase> {
public:
    using RadioTest::setRegister;
};

TEST_P(CloseDuringWork, HandlerEndsFirstThenTheProgramCloses) {
    const CloseCase& c = GetParam();
    attach();
    tw.enableLog();
    c.prepare(*this, w(), sim());

    std::uint64_t requestsAtQuit = 0;
    QString logAtQuit;
    tw.onQuit = [&] {
        requestsAtQuit = sim().requestCount();
        logAtQuit = tw.logText();
        QCoreApplication::quit();
    };
    bool handlerReturned = false;
    bool closedBeforeHandlerReturned = false;
    QTimer::singleShot(0, [&] {
        c.start(w());
        closedBeforeHandlerReturned = w().closed();
        handlerReturned = true;
    });
    QTimer::singleShot(120, [&] { w().close(); });
    QCoreApplication::exec();

    EXPECT_TRUE(handlerReturned);
    EXPECT_FALSE(closedBeforeHandlerReturned);
    EXPECT_TRUE(w().closed());
    EXPECT_EQ(tw.quitCalls, 1);
    // Nothing more reaches the receiver or the log once the program has said goodbye.
    TestWindow::pump(50);
    EXPECT_EQ(sim().requestCount(), requestsAtQuit);
    EXPECT_TRUE(logAtQuit.endsWith(QStringLiteral("Программа остановлена.\n"))) << logAtQuit.toStdString();
    EXPECT_EQ(tw.logText(), logAtQuit);
    EXPECT_TRUE(tw.iniText().contains("TOP_S=100\nLEFT_S=100\n"));
    c.check(w(), sim());
}

// Channels written to register 3, in order.
std::vector<int> tunedChannels(const SimulatedReceiver& sim) {
    std::vector<int> out;
    for (const auto& [r, v] : sim.registerWrites())
        if (r == REG_CHANNEL)
            out.push_back(v & 0x3FF);
    return out;
}

const CloseCase kCases[] = {
    {"Sweep",
     [](RadioTest& t, TMain& w, SimulatedReceiver&) {
         static_cast<CloseDuringWork&>(t).setRegister(REG_CHANNEL, 0x8800 | 100);
         static_cast<CloseDuringWork&>(t).setRegister(REG_AUDIO, 0x0208);
         const QSignalBlocker quiet(w.VOLUME);
         w.VOLUME->setValue(8);
         // Thresholds no channel reaches: the sweep would run to the band's end.
         w.SNR->setText("200");
         w.RSSI->setText("200");
     },
     [](TMain& w) { w.SEEK_UP(nullptr); },
     [](TMain& w, SimulatedReceiver& sim) {
         const std::vector<int> tuned = tunedChannels(sim);
         ASSERT_FALSE(tuned.empty());
         EXPECT_LT(tuned.size(), 50u); // a few steps, not the rest of the band
         // The sweep's own last steps: channel stored, volume back.
         const auto cells = sim.eepromWrites();
         ASSERT_GE(cells.size(), 2u);
         EXPECT_EQ(cells[cells.size() - 2], std::make_pair(17, tuned.back() & 0xFF));
         EXPECT_EQ(cells.back(), std::make_pair(18, tuned.back() >> 8));
         EXPECT_EQ(sim.volume(), 8);
         EXPECT_TRUE(w.SEEK_STOP->isHidden());
     }},
    {"MuteFade",
     [](RadioTest& t, TMain& w, SimulatedReceiver&) {
         static_cast<CloseDuringWork&>(t).setRegister(REG_AUDIO, 0x020F);
         const QSignalBlocker quiet(w.VOLUME);
         w.VOLUME->setValue(15);
     },
     [](TMain& w) { w.VOLUME__MUTE(nullptr); },
     [](TMain& w, SimulatedReceiver& sim) {
         // The fade went straight to where it was heading.
         EXPECT_EQ(sim.volume(), 0);
         EXPECT_EQ(w.VOLUME->value(), 0);
     }},
    {"StationSwitchPause", [](RadioTest&, TMain&, SimulatedReceiver&) {},
     [](TMain& w) { w.ChangeChannelDown(nullptr); },
     [](TMain& w, SimulatedReceiver&) { EXPECT_TRUE(w.ChangeChannel->isEnabled()); }},
    {"PresetFlash", [](RadioTest&, TMain&, SimulatedReceiver& sim) { sim.answerless = true; },
     [](TMain& w) { w.CHANNEL__USB__READ(nullptr); }, [](TMain&, SimulatedReceiver&) {}},
};

INSTANTIATE_TEST_SUITE_P(Handlers, CloseDuringWork, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
