// A close that arrives while a handler is waiting (a sweep, a fade, the pause
// of the station switch, a red flash) with the real event loop running: the
// handler ends within one step and does its own last steps, then the settings
// are saved, the stop line is written and the loop quits. Nothing reaches the
// receiver after that.
#include "radio/RadioFixture.h"

#include <QCoreApplication>
#include <functional>

namespace {

class CloseDuringWork;

struct CloseCase {
    const char* name;
    std::function<void(CloseDuringWork&)> prepare;
    std::function<void(CloseDuringWork&)> start;
    std::function<void(CloseDuringWork&)> check;
};

class CloseDuringWork : public RadioAppTest, public ::testing::WithParamInterface<CloseCase> {
public:
    using RadioAppTest::radio;
    using RadioAppTest::setRegister;
    using RadioAppTest::sim;
    using RadioAppTest::stations;
};

TEST_P(CloseDuringWork, HandlerEndsFirstThenTheProgramCloses) {
    const CloseCase& c = GetParam();
    attach();
    ta.enableLog();
    // The view's place is saved at the close, as the settings are.
    app().setView(View::Simple);
    c.prepare(*this);

    std::uint64_t requestsAtQuit = 0;
    QString logAtQuit;
    ta.onQuit = [&] {
        requestsAtQuit = sim().requestCount();
        logAtQuit = ta.logText();
        QCoreApplication::quit();
    };
    bool handlerReturned = false;
    bool closedBeforeHandlerReturned = false;
    QTimer::singleShot(0, [&] {
        c.start(*this);
        closedBeforeHandlerReturned = app().closed();
        handlerReturned = true;
    });
    QTimer::singleShot(120, [&] { app().requestClose(Application::CloseReason::User); });
    QCoreApplication::exec();

    EXPECT_TRUE(handlerReturned);
    EXPECT_FALSE(closedBeforeHandlerReturned);
    EXPECT_TRUE(app().closed());
    EXPECT_EQ(ta.quitCalls, 1);
    // Nothing more reaches the receiver or the log once the program has said goodbye.
    TestApp::pump(50);
    EXPECT_EQ(sim().requestCount(), requestsAtQuit);
    EXPECT_TRUE(logAtQuit.endsWith(QStringLiteral("Программа остановлена.\n"))) << logAtQuit.toStdString();
    EXPECT_EQ(ta.logText(), logAtQuit);
    const QString ini = ta.iniText();
    EXPECT_TRUE(ini.contains("TOP_S=0\nLEFT_S=0\n")) << ini.toStdString();
    // The presets read at the attach went into the station table.
    EXPECT_TRUE(ini.contains("FREQ_0=844\n")) << ini.toStdString();
    c.check(*this);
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
     [](CloseDuringWork& t) {
         t.setRegister(REG_CHANNEL, 0x8800 | 100);
         t.setRegister(REG_AUDIO, 0x0208);
         t.radio().setVolumeDetached(8);
         // Thresholds no channel reaches: the sweep would run to the band's end.
         t.radio().setThresholdText(Radio::Threshold::Snr, "200");
         t.radio().setThresholdText(Radio::Threshold::Rssi, "200");
     },
     [](CloseDuringWork& t) { t.radio().seekUp(); },
     [](CloseDuringWork& t) {
         const std::vector<int> tuned = tunedChannels(t.sim());
         ASSERT_FALSE(tuned.empty());
         EXPECT_LT(tuned.size(), 50u); // a few steps, not the rest of the band
         // The sweep's own last steps: channel stored, volume back.
         const auto cells = t.sim().eepromWrites();
         ASSERT_GE(cells.size(), 2u);
         EXPECT_EQ(cells[cells.size() - 2], std::make_pair(17, tuned.back() & 0xFF));
         EXPECT_EQ(cells.back(), std::make_pair(18, tuned.back() >> 8));
         EXPECT_EQ(t.sim().volume(), 8);
         EXPECT_FALSE(t.radio().seeking());
     }},
    {"MuteFade",
     [](CloseDuringWork& t) {
         t.setRegister(REG_AUDIO, 0x020F);
         t.radio().setVolumeDetached(15);
     },
     [](CloseDuringWork& t) { t.radio().volumeMute(); },
     [](CloseDuringWork& t) {
         // The fade went straight to where it was heading.
         EXPECT_EQ(t.sim().volume(), 0);
         EXPECT_EQ(t.radio().volume(), 0);
         EXPECT_TRUE(t.radio().audioControlsEnabled());
     }},
    {"StationSwitchPause", [](CloseDuringWork&) {},
     [](CloseDuringWork& t) { t.stations().changeChannelDown(); },
     [](CloseDuringWork& t) { EXPECT_TRUE(t.stations().switchEnabled()); }},
    {"PresetFlash", [](CloseDuringWork& t) { t.sim().answerless = true; },
     [](CloseDuringWork& t) { t.stations().presetsRead(); }, [](CloseDuringWork&) {}},
};

INSTANTIATE_TEST_SUITE_P(Handlers, CloseDuringWork, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
