// The band scan on the simulated receiver.
#include "radio/RadioFixture.h"

#include "receiver/ThreadedDevice.h"
#include "scan/BandScan.h"

#include <QFile>
#include <QTimer>
#include <functional>

namespace {

// The sweep's settle pauses are jumped over, except where a late receiver's
// real delays meet them.
class BandScanTest : public RadioAppTest {
protected:
    explicit BandScanTest(Pauses pauses = Pauses::Jump) : RadioAppTest(pauses) {}

    BandScan& scan() { return app().bandScan(); }
    ScriptedDialogs& dialogs() { return ta.dialogs; }

    // Receiver at `channel` with volume 8 (bass bits set, so the restore shows
    // they are kept) and the factory thresholds SNR 8, RSSI 15.
    void startAt(int channel) {
        attach();
        setRegister(REG_CHANNEL, static_cast<std::uint16_t>(0x8800 | channel));
        setRegister(REG_AUDIO, 0x0208);
        radio().setVolumeDetached(8);
        radio().setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
        radio().setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));
        sim().clearRequests();
    }

    // Runs `action` once the sweep has measured `points` channels; it reaches
    // the program during the next pause, as a click or a removal would.
    void atPoint(int points, std::function<void()> action) {
        QObject::connect(&scan(), &BandScan::pointAdded, &m_context,
                         [points, action = std::move(action)](const ScanPoint&, int done) {
                             if (done == points)
                                 QTimer::singleShot(0, action);
                         });
    }

    std::vector<int> peakChannels() {
        std::vector<int> out;
        for (const ScanPoint& p : scan().peaks())
            out.push_back(p.channel);
        return out;
    }

    // The sound went down to a quarter first and came back to 8 with the bass
    // bits; the receiver is on `channel` again and nothing was stored.
    void expectPutBack(int channel) {
        const Writes regs = sim().registerWrites();
        ASSERT_GE(regs.size(), 2u);
        EXPECT_EQ(regs.front(), std::make_pair(4, 0x0202));
        EXPECT_EQ(regs.back(), std::make_pair(4, 0x0208));
        EXPECT_EQ(sim().volume(), 8);
        EXPECT_EQ(radio().volume(), 8);
        EXPECT_EQ(sim().channel(), channel);
        EXPECT_EQ(tunedChannels().back(), channel);
        EXPECT_TRUE(sim().eepromWrites().empty());
        EXPECT_TRUE(recordWrites().empty());
        EXPECT_FALSE(radio().sweeping());
        EXPECT_FALSE(scan().running());
    }

    QObject m_context;
};

TEST_F(BandScanTest, FindsTheStationsOfTheBandAndPutsEverythingBack) {
    startAt(500);
    // 600 is too weak for the RSSI threshold; 834 and 844 are neighbours apart.
    ASSERT_TRUE(scan().run(590, 850, BandScan::kStep100kHz));

    EXPECT_EQ(scan().end(), BandScan::End::Done);
    EXPECT_EQ(scan().total(), 131);
    ASSERT_EQ(scan().sweep().size(), 131u);
    EXPECT_EQ(scan().sweep().front().channel, 590);
    EXPECT_EQ(scan().sweep().back().channel, 850);
    EXPECT_EQ(peakChannels(), (std::vector<int>{656, 722, 754, 780, 834, 844}));
    // Each channel's signal is the one the receiver has for it, settled.
    for (const ScanPoint& p : scan().sweep()) {
        ASSERT_EQ(p.snr, sim().snrAt(p.channel)) << p.channel;
        ASSERT_EQ(p.rssi, sim().rssiAt(p.channel)) << p.channel;
    }
    expectPutBack(500);
    EXPECT_TRUE(pollTimerOf(radio()).isActive());
    EXPECT_EQ(scan().msLeft(), 0u);
}

TEST_F(BandScanTest, AtFiftyKilohertzOneStationOverTwoChannelsCountsOnce) {
    sim().band = {{500, 30, 25}, {501, 30, 25}, {510, 20, 20}};
    startAt(100);
    ASSERT_TRUE(scan().run(496, 514, BandScan::kStep50kHz));
    ASSERT_EQ(scan().sweep().size(), 19u);
    EXPECT_EQ(scan().sweep()[1].channel, 497);
    EXPECT_EQ(peakChannels(), (std::vector<int>{500, 510}));
}

// Each channel's SNR is read only once the tuner has settled on it: from the
// channel's tune request to its SNR read at least the seek's settle time passes.
TEST_F(BandScanTest, EachChannelIsReadAfterTheSettleTime) {
    startAt(100);
    ASSERT_TRUE(scan().run(700, 720, BandScan::kStep100kHz));
    quint32 tunedAt = 0;
    bool tuned = false;
    int checked = 0;
    for (std::size_t i = 0; i < sim().requests.size(); ++i) {
        const FeatureReport& r = sim().requests[i];
        if (r[1] == 0x0A && r[2] == REG_CHANNEL) {
            tunedAt = sim().requestTimes[i];
            tuned = true;
        } else if (r[1] == 0xA0 && r[2] == REG_SNR && tuned) {
            EXPECT_GE(sim().requestTimes[i] - tunedAt, Radio::kSettleMs);
            ++checked;
            tuned = false;
        }
    }
    EXPECT_EQ(checked, 11);
}

// A receiver that answers late, as a busy I/O thread, a loaded machine or a
// slow USB device makes it: the sweep still reads every channel settled and
// finds the stations it finds without the delay.
struct LateCase {
    const char* name;
    int stallMs;
    // Only each tune request is late (the reads are not): the settle time must
    // not start before the request has reached the receiver.
    bool onlyTheTune;
};

class LateReceiverTest : public BandScanTest, public ::testing::WithParamInterface<LateCase> {
protected:
    LateReceiverTest() : BandScanTest(Pauses::Real) {}
};

TEST_P(LateReceiverTest, GivesTheSameStationsAsAPromptOne) {
    // 722, 754 and 780 lie in the range, with their weaker neighbours.
    constexpr int kFrom = 716;
    constexpr int kTo = 784;
    startAt(500);
    ASSERT_TRUE(scan().run(kFrom, kTo, BandScan::kStep100kHz));
    const std::vector<int> prompt = peakChannels();
    ASSERT_EQ(prompt, (std::vector<int>{722, 754, 780}));
    ta.unplug();
    sim().unplugged = false;

    // Through the I/O thread, as the program drives a receiver.
    const LateCase& c = GetParam();
    auto device = std::make_shared<ThreadedDevice>(ta.sim);
    ta.watcher.plug(device);
    TestApp::pump();
    ASSERT_TRUE(radio().connected());
    quietPoller();
    if (c.onlyTheTune) {
        // After each point the next call is the next channel's tune request.
        QObject::connect(&scan(), &BandScan::pointAdded, &m_context,
                         [this, ms = c.stallMs] { sim().stall(ms, 1); });
    } else {
        sim().stall(c.stallMs);
    }
    ASSERT_TRUE(scan().run(kFrom, kTo, BandScan::kStep100kHz));
    sim().stall(0);
    QObject::disconnect(&scan(), nullptr, &m_context, nullptr);

    EXPECT_EQ(scan().end(), BandScan::End::Done);
    EXPECT_GT(sim().stalledCalls(), 30);
    EXPECT_EQ(peakChannels(), prompt);
    ASSERT_EQ(scan().sweep().size(), std::size_t{(kTo - kFrom) / 2 + 1});
    for (const ScanPoint& p : scan().sweep()) {
        EXPECT_EQ(p.snr, sim().snrAt(p.channel)) << p.channel;
        EXPECT_EQ(p.rssi, sim().rssiAt(p.channel)) << p.channel;
    }
    EXPECT_EQ(sim().channel(), 500);
    ta.watcher.unplug(device);
    TestApp::pump();
}

INSTANTIATE_TEST_SUITE_P(Delays, LateReceiverTest,
                         ::testing::Values(LateCase{"EveryCall20ms", 20, false},
                                           LateCase{"EachTuneRequest40ms", 40, true}),
                         [](const ::testing::TestParamInfo<LateCase>& info) { return info.param.name; });

// What a person (or the desktop) does to the radio while a sweep runs on a
// slow receiver, whose commands keep the event loop running most of the time.
struct DuringSweepCase {
    const char* name;
    std::function<void(Radio&, StationBook&)> act;
    friend void PrintTo(const DuringSweepCase& c, std::ostream* os) { *os << c.name; }
};

class DuringSweepTest : public BandScanTest, public ::testing::WithParamInterface<DuringSweepCase> {
protected:
    DuringSweepTest() : BandScanTest(Pauses::Real) {}

    // The receiver on `channel` again, through the I/O thread as the program
    // drives it, every call late by `stallMs`.
    void slowReceiverAt(int channel, int stallMs) {
        startAt(channel);
        ta.unplug();
        sim().unplugged = false;
        m_device = std::make_shared<ThreadedDevice>(ta.sim);
        ta.watcher.plug(m_device);
        TestApp::pump();
        ASSERT_TRUE(radio().connected());
        quietPoller();
        radio().setVolumeDetached(8);
        sim().clearRequests();
        sim().stall(stallMs);
    }

    void TearDown() override {
        sim().stall(0);
        if (m_device)
            ta.watcher.unplug(m_device);
        TestApp::pump();
    }

    HidDevicePtr m_device;
};

// The sweep keeps the tuner and the sound: what would tune or change the
// volume is refused while it runs, the window is told why, and the sweep ends
// as it would have alone: every channel measured, nothing put back that the
// user chose.
TEST_P(DuringSweepTest, IsRefusedAndTheSweepEndsUnspoilt) {
    constexpr int kFrom = 716;
    constexpr int kTo = 730;
    slowReceiverAt(500, 15);
    ASSERT_FALSE(HasFatalFailure());
    Application::ReceiverState during = Application::ReceiverState::Missing;
    QString why;
    int acted = 0;
    atPoint(2, [this, &during, &why, &acted] {
        during = app().receiverState();
        why = app().receiverStateText();
        GetParam().act(radio(), stations());
        acted = static_cast<int>(scan().sweep().size());
    });
    ASSERT_TRUE(scan().run(kFrom, kTo, BandScan::kStep100kHz));
    sim().stall(0);

    EXPECT_GT(acted, 0);
    EXPECT_EQ(scan().end(), BandScan::End::Done) << scan().status().toStdString();
    EXPECT_EQ(peakChannels(), (std::vector<int>{722}));
    ASSERT_EQ(scan().sweep().size(), std::size_t{(kTo - kFrom) / 2 + 1});
    for (const ScanPoint& p : scan().sweep()) {
        EXPECT_EQ(p.snr, sim().snrAt(p.channel)) << p.channel;
        EXPECT_EQ(p.rssi, sim().rssiAt(p.channel)) << p.channel;
    }
    EXPECT_EQ(during, Application::ReceiverState::Scanning);
    EXPECT_EQ(why, Radio::scanHoldText());
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Attached);
    EXPECT_EQ(sim().channel(), 500);
    EXPECT_EQ(sim().volume(), 8);
    EXPECT_EQ(radio().volume(), 8);
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_TRUE(recordWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Input, DuringSweepTest,
    ::testing::Values(DuringSweepCase{"FrequencyStep", [](Radio& r, StationBook&) { r.changeFreqUp(); }},
                      DuringSweepCase{"Slider", [](Radio& r, StationBook&) { r.setChannel(600); }},
                      DuringSweepCase{"Tune", [](Radio& r, StationBook&) { r.tuneToChannel(600); }},
                      DuringSweepCase{"StationSwitch", [](Radio&, StationBook& b) { b.changeChannelDown(); }},
                      DuringSweepCase{"Preset", [](Radio&, StationBook& b) { b.chooseStation(1); }},
                      DuringSweepCase{"Seek", [](Radio& r, StationBook&) { r.seekUp(); }},
                      DuringSweepCase{"Volume", [](Radio& r, StationBook&) { r.setVolume(12); }},
                      DuringSweepCase{"Mute", [](Radio& r, StationBook&) { r.volumeMute(); }},
                      DuringSweepCase{"BassBoost", [](Radio& r, StationBook&) { r.chooseBassBoost(3); }}),
    [](const ::testing::TestParamInfo<DuringSweepCase>& info) { return info.param.name; });

// The command line's verbs wait for the sweep's end and then run, in order.
TEST_F(DuringSweepTest, TheCommandLinesVerbsRunAfterTheSweep) {
    slowReceiverAt(500, 15);
    ASSERT_FALSE(HasFatalFailure());
    atPoint(2, [this] {
        app().remote().run(
            {ControlVerb{ControlVerb::Kind::Tune, 600}, ControlVerb{ControlVerb::Kind::Tune, 640}});
    });
    ASSERT_TRUE(scan().run(716, 730, BandScan::kStep100kHz));
    EXPECT_EQ(scan().end(), BandScan::End::Done) << scan().status().toStdString();
    EXPECT_EQ(app().remote().waiting(), 2u);
    EXPECT_EQ(sim().channel(), 500);
    sim().stall(0);
    EXPECT_TRUE(TestApp::pumpUntil([this] { return app().remote().waiting() == 0 && !radio().busy(); }));
    EXPECT_EQ(sim().channel(), 640);
    EXPECT_EQ(tunedChannels().back(), 640);
}

// A command from elsewhere in the program that still reaches the receiver in
// the middle of one of the sweep's is what ended it, and is said so: the
// receiver did answer.
TEST_F(DuringSweepTest, ACommandFromElsewhereEndsItAndIsNamed) {
    slowReceiverAt(500, 15);
    ASSERT_FALSE(HasFatalFailure());
    // Sent while the sweep's commands wait for their answers, until one of
    // them fails for it (not every moment of a command is spoilt by another).
    int sent = 0;
    std::function<void()> ask = [this, &ask, &sent] {
        if (!scan().running())
            return;
        if (radio().commandUnderWay()) {
            int version = 0;
            radio().receiver().readFirmwareVersion(version);
            ++sent;
        }
        QTimer::singleShot(1, &m_context, ask);
    };
    atPoint(2, [&ask] { ask(); });
    ASSERT_TRUE(scan().run(716, 730, BandScan::kStep100kHz));
    EXPECT_GT(sent, 0);
    EXPECT_EQ(scan().end(), BandScan::End::Crossed);
    EXPECT_TRUE(scan().status().contains(QStringLiteral("другую команду"))) << scan().status().toStdString();
    EXPECT_FALSE(scan().status().contains(QStringLiteral("не ответил")));
    EXPECT_TRUE(radio().answering());
    EXPECT_EQ(sim().channel(), 500);
}

TEST_F(BandScanTest, AStopMidSweepPutsTheSoundAndTheChannelBack) {
    startAt(754);
    atPoint(5, [this] { scan().stop(); });
    int finishedCount = 0;
    QObject::connect(&scan(), &BandScan::finished, &m_context, [&finishedCount] { ++finishedCount; });
    ASSERT_TRUE(scan().run(0, 880, BandScan::kStep100kHz));

    EXPECT_EQ(scan().end(), BandScan::End::Stopped);
    // The stop arrives while the sixth channel settles; that one is still measured.
    EXPECT_LE(scan().sweep().size(), 6u);
    EXPECT_GE(scan().sweep().size(), 5u);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_TRUE(scan().status().contains(QStringLiteral("остановлено")));
    expectPutBack(754);
    EXPECT_TRUE(pollTimerOf(radio()).isActive());
    // The seek works again afterwards.
    radio().seekUp();
    EXPECT_EQ(sim().channel(), 780);
}

TEST_F(BandScanTest, AnUnplugMidSweepEndsItAndSaysSo) {
    startAt(754);
    atPoint(5, [this] { ta.unplug(); });
    ASSERT_TRUE(scan().run(0, 880, BandScan::kStep100kHz));

    EXPECT_EQ(scan().end(), BandScan::End::Unplugged);
    EXPECT_FALSE(scan().running());
    EXPECT_FALSE(radio().connected());
    EXPECT_FALSE(radio().sweeping());
    EXPECT_LE(scan().sweep().size(), 6u);
    EXPECT_TRUE(scan().status().contains(QStringLiteral("приёмник отключён")))
        << scan().status().toStdString();
    EXPECT_EQ(radio().volume(), 8);

    // A receiver plugged in again can be scanned.
    sim().unplugged = false;
    ta.plug();
    ASSERT_TRUE(radio().connected());
    quietPoller();
    EXPECT_TRUE(scan().run(750, 758, BandScan::kStep100kHz));
    EXPECT_EQ(scan().end(), BandScan::End::Done);
    EXPECT_EQ(peakChannels(), (std::vector<int>{754}));
}

TEST_F(BandScanTest, ACloseMidSweepEndsItAndTheProgramCloses) {
    startAt(754);
    atPoint(5, [this] { app().requestClose(Application::CloseReason::User); });
    ASSERT_TRUE(scan().run(0, 880, BandScan::kStep100kHz));

    EXPECT_EQ(scan().end(), BandScan::End::Closing);
    EXPECT_EQ(scan().sweep().size(), 5u);
    EXPECT_FALSE(scan().running());
    // The receiver keeps playing what the user listened to.
    EXPECT_EQ(sim().channel(), 754);
    EXPECT_EQ(sim().volume(), 8);
    EXPECT_TRUE(TestApp::pumpUntil([this] { return app().closed(); }));
    EXPECT_EQ(ta.quitCalls, 1);
    // A closing program starts no new sweep.
    sim().clearRequests();
    EXPECT_FALSE(scan().run(0, 880, BandScan::kStep100kHz));
    EXPECT_EQ(sim().requestCount(), 0u);
}

TEST_F(BandScanTest, WithoutAReceiverItSaysSoAndSendsNothing) {
    EXPECT_FALSE(scan().run(0, 880, BandScan::kStep100kHz));
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("нужен подключённый приёмник")));
    EXPECT_EQ(sim().requestCount(), 0u);
    EXPECT_FALSE(scan().running());
}

// The receiver's presets (844, 478, 656, 722, 780 and 834 from the factory)
// are part of the table: a station found on one of them is not added again.
TEST_F(BandScanTest, FoundStationsGoIntoTheFreeEntriesBesideThePresets) {
    startAt(754);
    ASSERT_TRUE(scan().run(650, 790, BandScan::kStep100kHz));
    ASSERT_EQ(peakChannels(), (std::vector<int>{656, 722, 754, 780}));
    ASSERT_EQ(stations().freq(3), 722);
    for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i)
        stations().setEntry(i, QStringLiteral("S%1").arg(i), 10 + i);
    stations().setEntry(10, QStringLiteral("Есть"), 722);
    stations().setEntry(20, QStringLiteral("x"), static_cast<std::int32_t>(kEmptyStation));
    stations().setEntry(25, QStringLiteral("y"), static_cast<std::int32_t>(kEmptyStation));
    dialogs().messages.clear();

    scan().addStations({656, 722, 754, 780});

    EXPECT_EQ(stations().freq(20), 754);
    EXPECT_FALSE(isUsedStation(stations().freq(25)));
    EXPECT_EQ(stations().freq(10), 722);
    EXPECT_EQ(stations().name(10), QStringLiteral("Есть"));
    ASSERT_EQ(dialogs().messages.size(), 1);
    const QString text = dialogs().messages[0];
    EXPECT_TRUE(text.contains(QStringLiteral("Добавлено станций: 1."))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Уже в списке: %1 (Радиостанция USB 3), %2 (Радиостанция USB 4), "
                                     "%3 (Радиостанция USB 5).")
                          .arg(channelToText(656), channelToText(722), channelToText(780))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("полон"))) << text.toStdString();
    // Kept in the settings file at once.
    EXPECT_TRUE(ta.iniText().contains(QStringLiteral("FREQ_20=754\n"))) << ta.iniText().toStdString();
}

// Each found channel ends in exactly one of: added, held by a preset, held by
// an own entry, no room; the table never holds a channel twice because of it.
TEST_F(BandScanTest, AddingSkipsPresetAndOwnChannelsAndSaysWhatDidNotFit) {
    startAt(754);
    for (int i = StationBook::FirstOwn; i < StationBook::Count - 1; ++i)
        stations().setEntry(i, QStringLiteral("S%1").arg(i), 10 + i);
    stations().setEntry(6, QStringLiteral("Есть"), 540);
    dialogs().messages.clear();

    // 656: preset 3; 540: own entry 6; 100 fits into entry 29; 178 finds no room.
    scan().addStations({656, 540, 100, 178});

    EXPECT_EQ(stations().freq(29), 100);
    EXPECT_EQ(stations().name(29), QStringLiteral("%1 МГц").arg(channelToText(100)));
    for (int ch : {656, 540, 100}) {
        int holders = 0;
        for (int i = 0; i < StationBook::Count; ++i)
            holders += stations().freq(i) == ch ? 1 : 0;
        EXPECT_EQ(holders, 1) << ch;
    }
    ASSERT_EQ(dialogs().messages.size(), 1);
    const QString text = dialogs().messages[0];
    EXPECT_TRUE(text.contains(QStringLiteral("Добавлено станций: 1."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Уже в списке: %1 (Радиостанция USB 3), %2 (Есть).")
                                  .arg(channelToText(656), channelToText(540))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("полон): ") + channelToText(178))) << text.toStdString();

    // Only channels the table holds already: nothing added, nothing saved.
    dialogs().messages.clear();
    int saved = 0;
    QObject::connect(&scan(), &BandScan::stationsAdded, &m_context, [&saved] { ++saved; });
    scan().addStations({844, 834});
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("Добавлено станций: 0.")));
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("Радиостанция USB 1")));
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("Радиостанция USB 6")));
}

TEST_F(BandScanTest, TheSweepIsSavedAsCsvAndAnUnwritableFileIsSaid) {
    startAt(754);
    ASSERT_TRUE(scan().run(876, 880, BandScan::kStep100kHz));
    const QString path = ta.dir() + "/scan.csv";
    dialogs().fileNames.push_back(path);
    scan().saveCsv();
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('\n').toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected =
        QByteArray("Channel,MHz,SNR,RSSI\r\n") + "876,107.80," + QByteArray::number(sim().snrAt(876)) + ',' +
        QByteArray::number(sim().rssiAt(876)) + "\r\n878,107.90," + QByteArray::number(sim().snrAt(878)) +
        ',' + QByteArray::number(sim().rssiAt(878)) + "\r\n880,108.00," +
        QByteArray::number(sim().snrAt(880)) + ',' + QByteArray::number(sim().rssiAt(880)) + "\r\n";
    EXPECT_EQ(f.readAll(), expected);

    // A cancel writes nothing; a folder that does not exist is said.
    dialogs().fileNames.push_back(QString());
    scan().saveCsv();
    EXPECT_TRUE(dialogs().messages.isEmpty());
    const QString bad = ta.dir() + "/missing/scan.csv";
    dialogs().fileNames.push_back(bad);
    scan().saveCsv();
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].contains(bad));
}

} // namespace
