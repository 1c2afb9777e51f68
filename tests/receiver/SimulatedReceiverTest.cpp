/*
 * Tests the simulated receiver on its own and through the code that talks to real ones. The
 * fixture connects a ReceiverLink straight to the simulator, and its tests then look at registers,
 * EEPROM cells or the list of requests. A request and its answer are two calls, SetFeature and
 * then GetFeature, and an answer fetched too early is the previous one. The pace tests put in a
 * clock moved by hand, so that busy and settling times are checked to the millisecond without
 * waiting. The last tests run the simulator inside its watcher, which announces it, removes it and
 * keeps its memory in a file.
 */
#include "sim/SimulatedReceiver.h"
#include "VelkorConfig.h"
#include "receiver/ReceiverLink.h"
#include "receiver/RegisterMap.h"
#include "receiver/ThreadedDevice.h"
#include "sim/SimulatorWatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

class SimulatedReceiverTest : public ::testing::Test {
protected:
    void SetUp() override { link.HidDevice = &sim; }

    // A helper that returns a value cannot use the ASSERT macros, which return nothing, so a
    // failed read is recorded as a failure and the test goes on.
    std::uint32_t reg(std::uint8_t r) {
        std::uint32_t v = 0;
        EXPECT_TRUE(link.READ_I2C(r, v)) << int(r);
        return v;
    }
    std::uint8_t cell(std::uint8_t c) {
        std::uint8_t v = 0;
        EXPECT_TRUE(link.READ_EEPROM(c, v)) << int(c);
        return v;
    }
    std::tuple<int, int, int> record() {
        std::uint8_t ir = 0, vol = 0;
        int ch = 0;
        EXPECT_TRUE(link.READ_IR_CH_VL(ir, ch, vol));
        return {ir, ch, vol};
    }

    // The order of the members matters: the link is destroyed first, while the simulator it points
    // to and the log its callback writes to still exist.
    SimulatedReceiver sim;
    QStringList log;
    ReceiverLink link{[this](const QString& m) { log << m; }};
};

TEST_F(SimulatedReceiverTest, IdentifiesItself) {
    std::uint8_t family = 0;
    int version = 0;
    std::uint32_t id = 0;
    ASSERT_TRUE(link.READ_FAMILY(family));
    ASSERT_TRUE(link.READ_VERSION(version));
    ASSERT_TRUE(link.READ_ID(id));
    EXPECT_EQ(family, RECEIVER_FAMILY);
    EXPECT_EQ(version, 0x0109);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(reg(REG_MANF_ID), kManufacturerId);
    EXPECT_NE(reg(REG_CHIP_ID), 0u);
    EXPECT_EQ(sim.VendorName(), QStringLiteral(VELKOR_VENDOR_1));
    EXPECT_EQ(SimulatedReceiver(QStringLiteral("other")).VendorName(), QStringLiteral("other"));
}

TEST_F(SimulatedReceiverTest, WrittenIdIsReadBack) {
    ASSERT_TRUE(link.WRITE_ID(0xCAFEBABE));
    std::uint32_t id = 0;
    ASSERT_TRUE(link.READ_ID(id));
    EXPECT_EQ(id, 0xCAFEBABEu);
    EXPECT_EQ(sim.deviceId, 0xCAFEBABEu);
}

TEST_F(SimulatedReceiverTest, EepromHoldsTheFactoryDefaults) {
    // Pairs of cell and value. A channel takes two cells, low byte first: 242 and 2 make 2 * 256 +
    // 242 = 754, and cells 21 and 22 make 256 + 222 = 478.
    const std::pair<std::uint8_t, std::uint8_t> defaults[] = {
        {16, 8}, {17, 242}, {18, 2}, {19, 76}, {20, 3}, {21, 222}, {22, 1}, {23, 144}, {24, 2}, {25, 210},
        {26, 2}, {27, 12},  {28, 3}, {29, 66}, {30, 3}, {31, 0},   {32, 0}, {33, 0},   {34, 8}, {35, 15},
    };
    for (const auto& [c, v] : defaults)
        EXPECT_EQ(cell(c), v) << int(c);
    EXPECT_EQ(bytesToChannel(cell(EE_CHANNEL_LOW), cell(EE_CHANNEL_HIGH)), 754u);
    EXPECT_EQ(bytesToChannel(cell(21), cell(22)), 478u);
}

TEST_F(SimulatedReceiverTest, EepromWritesStickAndDefaultsRestore) {
    ASSERT_TRUE(link.WRITE_EEPROM(EE_SNR_THRESHOLD, 20));
    EXPECT_EQ(cell(EE_SNR_THRESHOLD), 20);
    // Sets the cells directly and not by request, as factoryDefaults does below, so neither shows
    // in the list of writes checked at the end.
    sim.setEepromChannel(1023);
    EXPECT_EQ(cell(EE_CHANNEL_LOW), 0xFF);
    EXPECT_EQ(cell(EE_CHANNEL_HIGH), 3);
    sim.factoryDefaults();
    EXPECT_EQ(cell(EE_SNR_THRESHOLD), 8);
    // cells past the chip answer as erased and accept nothing
    ASSERT_TRUE(link.WRITE_EEPROM(200, 1));
    EXPECT_EQ(cell(200), 0xFF);
    // The list holds what was asked for, not what was stored, so the write to cell 200 is in it
    // although the cell kept nothing.
    EXPECT_EQ(sim.eepromWrites(), (std::vector<std::pair<int, int>>{{34, 20}, {200, 1}}));
}

TEST_F(SimulatedReceiverTest, StartsOnTheFactoryChannelAndVolume) {
    EXPECT_EQ(reg(REG_CHANNEL), 0x8800u | 754u);
    EXPECT_EQ(volumeOf(reg(REG_AUDIO)), 8);
    EXPECT_EQ(reg(REG_MONO), 0u);
    EXPECT_EQ(record(), std::make_tuple(int(IR_NONE), 754, 8));
}

TEST_F(SimulatedReceiverTest, TheRecordIsTheFirmwaresStoredCopy) {
    // The tuner moves; the record keeps what was last stored in it.
    ASSERT_TRUE(link.WRITE_I2C(REG_CHANNEL, channelWriteValue(478)));
    ASSERT_TRUE(link.WRITE_I2C(REG_AUDIO, withBassBoost(withVolume(reg(REG_AUDIO), 3), 2)));
    EXPECT_EQ(sim.channel(), 478);
    EXPECT_EQ(sim.volume(), 3);
    EXPECT_EQ(bassBoostOf(reg(REG_AUDIO)), 2);
    EXPECT_EQ(record(), std::make_tuple(int(IR_NONE), 754, 8));
    EXPECT_EQ(sim.registerWrites(),
              (std::vector<std::pair<int, int>>{{REG_CHANNEL, 0x8800 | 478}, {REG_AUDIO, 0x0203}}));

    // A record write stores its three fields and leaves the tuner and the EEPROM alone.
    sim.injectIrCode(IR_TIMER);
    EXPECT_EQ(std::get<0>(record()), IR_TIMER);
    const auto eeprom = sim.eeprom;
    ASSERT_TRUE(link.WRITE_IR_CH_VL(IR_NONE, 656, 12));
    EXPECT_EQ(record(), std::make_tuple(int(IR_NONE), 656, 12));
    EXPECT_EQ(reg(REG_CHANNEL), 0x8800u | 478u);
    EXPECT_EQ(volumeOf(reg(REG_AUDIO)), 3);
    EXPECT_EQ(sim.eeprom, eeprom);
}

TEST_F(SimulatedReceiverTest, MeasurementRegistersIgnoreWrites) {
    const std::uint32_t rssi = reg(REG_RSSI);
    // The write is answered as a success, so a caller cannot tell from the result that the value
    // was not taken.
    ASSERT_TRUE(link.WRITE_I2C(REG_RSSI, 0));
    EXPECT_EQ(reg(REG_RSSI), rssi);
}

TEST_F(SimulatedReceiverTest, SignalPeaksOnStationsAndFadesAround) {
    ASSERT_FALSE(sim.band.empty());
    for (const auto& s : sim.band) {
        // Three channels away, which is 150 kHz, the signal has to be strictly weaker. From one
        // channel to the next it may stay equal, so those checks allow equality.
        EXPECT_GT(sim.snrAt(s.channel), sim.snrAt(s.channel + 3)) << s.channel;
        EXPECT_GT(sim.rssiAt(s.channel), sim.rssiAt(s.channel - 3)) << s.channel;
        EXPECT_GE(sim.snrAt(s.channel), sim.snrAt(s.channel + 1)) << s.channel;
        EXPECT_GE(sim.snrAt(s.channel + 1), sim.snrAt(s.channel + 2)) << s.channel;
    }
    // what the registers report follows the tuned channel (set here without the
    // tuner's settling time)
    sim.registers[REG_CHANNEL] = channelWriteValue(754);
    EXPECT_EQ(snrOf(reg(REG_SNR)), sim.snrAt(754));
    EXPECT_EQ(rssiOf(reg(REG_RSSI)), sim.rssiAt(754));
    // Channel 10 is 64.5 MHz. Both values stay under the factory thresholds of 8 and 15, so a seek
    // would not stop there.
    sim.registers[REG_CHANNEL] = channelWriteValue(10);
    EXPECT_LT(snrOf(reg(REG_SNR)), 8);
    EXPECT_LT(rssiOf(reg(REG_RSSI)), 15);
}

TEST_F(SimulatedReceiverTest, DefaultThresholdsFindSeveralStationsExactly) {
    // A seek stops where both values reach the thresholds; with the factory
    // thresholds that happens on station channels only, and not on all of them.
    int found = 0;
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        if (sim.snrAt(ch) < 8 || sim.rssiAt(ch) < 15)
            continue;
        ++found;
        const bool onStation =
            std::any_of(sim.band.begin(), sim.band.end(), [ch](const auto& s) { return s.channel == ch; });
        EXPECT_TRUE(onStation) << ch;
    }
    EXPECT_GE(found, 8);
    EXPECT_LT(found, static_cast<int>(sim.band.size()));
}

// ---- the firmware's pace ----

// A tick that moves only when the test says so.
class SteppedClock : public Clock {
public:
    quint32 tickMs() const override { return tick; }
    QDateTime now() const override { return {}; }
    // Zero is 16 ms away, so the 20 ms ID write crosses it while the 5 ms commands do not. Elapsed
    // time has to be an unsigned difference to survive this: 4 - 0xFFFFFFF0 is 20 in 32 bits.
    quint32 tick = 0xFFFFFFF0; // the counter wraps during the tests
};

struct BusyCase {
    const char* name;
    FeatureReport request;
    quint32 busyMs;
};

void PrintTo(const BusyCase& c, std::ostream* os) {
    *os << c.name;
}

class BusyTest : public ::testing::TestWithParam<BusyCase> {};

// Fetched before the firmware is done, the answer is still the previous one.
TEST_P(BusyTest, TheAnswerIsThereOnlyOnceTheWorkIsDone) {
    const BusyCase& c = GetParam();
    SteppedClock clock;
    SimulatedReceiver sim(QString(), clock);
    // A cell read takes no time, so its answer is ready at once and can stand for the old one in
    // the checks below. The 8 is the factory value of cell 34, which makes this request and its
    // answer look the same.
    const FeatureReport previous{0, 0xE0, 34, 8};
    ASSERT_TRUE(sim.SetFeature(previous));
    FeatureReport answer{};
    ASSERT_TRUE(sim.GetFeature(answer));

    ASSERT_TRUE(sim.SetFeature(c.request));
    // With 0 there is no early moment to test, and busyMs - 1 would wrap to the largest quint32.
    if (c.busyMs > 0) {
        clock.tick += c.busyMs - 1;
        ASSERT_TRUE(sim.GetFeature(answer));
        EXPECT_EQ(answer, (FeatureReport{0, 0xE0, 34, 8})) << "one millisecond early";
        clock.tick += 1;
    }
    ASSERT_TRUE(sim.GetFeature(answer));
    EXPECT_EQ(answer[1], c.request[1]);
}

// Requests start with 0 and the command code, and register values go high byte first. The names
// become parts of the test names, so they must not contain spaces.
INSTANTIATE_TEST_SUITE_P(Commands, BusyTest,
                         ::testing::Values(BusyCase{"RegisterRead", {0, 0xA0, 3}, 5},
                                           BusyCase{"RegisterWrite", {0, 0x0A, 4, 0, 7}, 5},
                                           BusyCase{"EepromWrite", {0, 0x0E, 16, 3}, 5},
                                           BusyCase{"IdWrite", {0, 0xD1, 0, 0, 0, 0, 0, 0, 5}, 20},
                                           BusyCase{"EepromRead", {0, 0xE0, 35}, 0},
                                           BusyCase{"RecordRead", {0, 0xC0}, 0},
                                           BusyCase{"RecordWrite", {0, 0x0C, 0xFF, 2, 0xF2, 8}, 0},
                                           BusyCase{"Identity", {0, 0x1D}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatedTunerTest, TheSignalIsReportedOnceTheTunerHasSettled) {
    SteppedClock clock;
    SimulatedReceiver sim(QString(), clock);
    // With a single station the expected signals are easy to tell apart: 700 is 22 channels away
    // from it, 723 right beside it.
    sim.band = {{722, 32, 25}};
    sim.registers[REG_CHANNEL] = channelWriteValue(700);
    // Reads both signal registers in turn, which moves the clock by 10 ms. The times around its
    // calls have to count that in.
    auto readSignal = [&] {
        FeatureReport answer{};
        EXPECT_TRUE(sim.SetFeature({0, 0xA0, REG_SNR}));
        clock.tick += 5;
        EXPECT_TRUE(sim.GetFeature(answer));
        const int snr = snrOf(answer[3] * 256u + answer[4]);
        EXPECT_TRUE(sim.SetFeature({0, 0xA0, REG_RSSI}));
        EXPECT_TRUE(sim.GetFeature(answer)); // the same millisecond: still busy
        clock.tick += 5;
        EXPECT_TRUE(sim.GetFeature(answer));
        return std::make_pair(snr, rssiOf(answer[3] * 256u + answer[4]));
    };

    ASSERT_TRUE(sim.SetFeature({0, 0x0A, REG_CHANNEL, 0x8A, 0xD2})); // 722
    EXPECT_EQ(sim.channel(), 722);
    clock.tick += 39; // 49 ms after the write once both reads are made
    EXPECT_EQ(readSignal(), std::make_pair(sim.snrAt(700), sim.rssiAt(700)));

    // Retuned before settling: the signal is still the one it came from.
    ASSERT_TRUE(sim.SetFeature({0, 0x0A, REG_CHANNEL, 0x8A, 0xD3})); // 723
    // This retune came 49 ms after the first one. If it did not start the settling time anew, the
    // signal would have left 700 by the time of these reads.
    clock.tick += 40;
    EXPECT_EQ(readSignal(), std::make_pair(sim.snrAt(700), sim.rssiAt(700)));
    // The last reads ended 50 ms after the retune; the next begin at 60 ms and find 723 settled.
    clock.tick += 10;
    EXPECT_EQ(readSignal(), std::make_pair(sim.snrAt(723), sim.rssiAt(723)));
    EXPECT_NE(sim.snrAt(723), sim.snrAt(700));
}

// ---- faults ----

TEST_F(SimulatedReceiverTest, FailuresAreCountedDown) {
    // Each failing call uses up one of its count, so the device recovers by itself: one send fails
    // and the next works, then two fetches fail and the third still brings the answer.
    sim.failSends = 1;
    sim.failFetches = 2;
    FeatureReport r{0, 0x1D};
    EXPECT_FALSE(sim.SetFeature(r));
    EXPECT_TRUE(sim.SetFeature(r));
    FeatureReport an{};
    EXPECT_FALSE(sim.GetFeature(an));
    EXPECT_FALSE(sim.GetFeature(an));
    EXPECT_TRUE(sim.GetFeature(an));
    EXPECT_EQ(an[1], 0x1D);
    EXPECT_EQ(sim.requests.size(), 1u); // a failed send never reached the firmware
}

TEST_F(SimulatedReceiverTest, UnknownCommandIsNotAnswered) {
    FeatureReport an{};
    EXPECT_TRUE(sim.SetFeature(FeatureReport{0, 0x55, 1, 2}));
    EXPECT_FALSE(sim.GetFeature(an));
    EXPECT_EQ(sim.requestsWithCode(0x55).size(), 1u);
}

TEST_F(SimulatedReceiverTest, WrongEchoStillCarriesOutTheCommand) {
    sim.wrongEcho = true;
    // The link reports failure because of the echo, yet the cell has been written. A false result
    // therefore does not mean that nothing changed.
    EXPECT_FALSE(link.WRITE_EEPROM(EE_VOLUME, 3));
    EXPECT_EQ(sim.eeprom[EE_VOLUME], 3);
    EXPECT_EQ(log, QStringList{QStringLiteral("Ошибка записи EEPROM")});
}

TEST_F(SimulatedReceiverTest, BrokenUnpluggedAndRefusingDevices) {
    sim.callsFail = true;
    FeatureReport r{0, 0x1D};
    EXPECT_FALSE(sim.OpenFile());
    EXPECT_FALSE(sim.SetFeature(r));
    EXPECT_FALSE(sim.GetFeature(r));
    EXPECT_FALSE(sim.CloseFile());
    EXPECT_TRUE(sim.requests.empty());
    sim.callsFail = false;

    EXPECT_TRUE(sim.OpenFile());
    EXPECT_TRUE(sim.opened);
    // A failing close still leaves the device closed, so it can be opened again once the fault is
    // gone.
    sim.closeFails = true;
    EXPECT_FALSE(sim.CloseFile());
    EXPECT_FALSE(sim.opened);
    sim.closeFails = false;
    EXPECT_TRUE(sim.OpenFile());
    EXPECT_TRUE(sim.CloseFile());
    EXPECT_FALSE(sim.opened);

    sim.openFails = true;
    EXPECT_FALSE(sim.OpenFile());
    sim.openFails = false;
    sim.unplugged = true;
    EXPECT_FALSE(sim.OpenFile());
    EXPECT_FALSE(sim.SetFeature(r));
    EXPECT_FALSE(sim.GetFeature(r));
    EXPECT_TRUE(sim.requests.empty());
}

TEST_F(SimulatedReceiverTest, RequestsAreKeptInOrder) {
    std::uint8_t v = 0;
    ASSERT_TRUE(link.READ_EEPROM(34, v));
    ASSERT_TRUE(link.WRITE_I2C(4, 5));
    ASSERT_EQ(sim.requests.size(), 2u);
    // Bytes not given are zero, so the comparison covers the whole report. The register value 5 in
    // the next one goes out as 0, 5.
    EXPECT_EQ(sim.requests[0], (FeatureReport{0, 0xE0, 34}));
    EXPECT_EQ(sim.requests[1], (FeatureReport{0, 0x0A, 4, 0, 5}));
    sim.clearRequests();
    EXPECT_TRUE(sim.requests.empty());
}

TEST_F(SimulatedReceiverTest, TheHistoryIsBoundedAndCountsOn) {
    EXPECT_GE(sim.historyLimit, 10000u); // enough for any one test's requests
    sim.historyLimit = 4;
    // Ten writes, to cells 16 to 25, against room for four: the oldest requests are dropped and 22
    // to 25 remain, while the count goes on to 10.
    for (std::uint8_t c = 16; c < 26; ++c)
        ASSERT_TRUE(link.WRITE_EEPROM(c, c));
    EXPECT_EQ(sim.requestCount(), 10u);
    ASSERT_EQ(sim.requests.size(), 4u);
    // The times are dropped together with their requests. Their differences are taken in 32 bits
    // below, so they stay right when the tick wraps.
    ASSERT_EQ(sim.requestTimes.size(), 4u);
    EXPECT_EQ(sim.eepromWrites(), (std::vector<std::pair<int, int>>{{22, 22}, {23, 23}, {24, 24}, {25, 25}}));
    // Each write waits its 5 ms, and the times say so.
    for (std::size_t i = 1; i < sim.requestTimes.size(); ++i)
        EXPECT_GE(static_cast<quint32>(sim.requestTimes[i] - sim.requestTimes[i - 1]), 5u) << i;
    sim.clearRequests();
    EXPECT_EQ(sim.requestCount(), 0u);
    EXPECT_TRUE(sim.requestTimes.empty());
}

// ---- the watcher ----

TEST(SimulatorWatcherTest, AnnouncesOnceFromTheEventLoopAndRemovesOnStop) {
    SimulatorWatcher watcher;
    std::vector<HidDevicePtr> arrivals, removals;
    QObject::connect(&watcher, &HidDeviceWatcher::arrival,
                     [&](const HidDevicePtr& d) { arrivals.push_back(d); });
    QObject::connect(&watcher, &HidDeviceWatcher::removal,
                     [&](const HidDevicePtr& d) { removals.push_back(d); });

    watcher.start();
    EXPECT_TRUE(arrivals.empty()); // never from inside start()
    QCoreApplication::processEvents();
    watcher.start();
    QCoreApplication::processEvents();
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0], watcher.device());
    // Driven through an I/O thread, as a real receiver is.
    auto* threaded = dynamic_cast<ThreadedDevice*>(arrivals[0].get());
    ASSERT_NE(threaded, nullptr);
    // The announced device and the simulator inside it are two objects: device() is what a program
    // talks to, receiver() is where a test looks.
    EXPECT_EQ(threaded->device(), watcher.receiver());
    EXPECT_EQ(arrivals[0]->VendorName(), QStringLiteral(VELKOR_VENDOR_1));

    // Unlike the arrival, the removal is announced from inside the call, so no events need
    // processing before the check.
    watcher.stop();
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0], arrivals[0]);
    watcher.stop();
    EXPECT_EQ(removals.size(), 1u);
}

TEST(SimulatorWatcherTest, StopBeforeTheFirstEnumerationAnnouncesNothing) {
    SimulatorWatcher watcher;
    int events = 0;
    QObject::connect(&watcher, &HidDeviceWatcher::arrival, [&](const HidDevicePtr&) { ++events; });
    QObject::connect(&watcher, &HidDeviceWatcher::removal, [&](const HidDevicePtr&) { ++events; });
    watcher.start();
    // The arrival is still waiting in the event loop here. Stopping has to cancel it, and as
    // nothing was announced, there is no removal either.
    watcher.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

} // namespace

namespace {

// ---- the simulator's memory and the things a person does to a receiver ----

FeatureReport eepromWrite(std::uint8_t cell, std::uint8_t value) {
    return FeatureReport{0, 0x0E, cell, value, 0, 0, 0, 0, 0};
}

TEST(SimulatorMemory, TheEepromAndTheRecordSurviveARestart) {
    QTemporaryDir dir;
    const QString file = dir.filePath("sim.bin");
    {
        // The inner block ends the first watcher before the second one opens the same file, as a
        // restart would.
        SimulatorWatcher first(file);
        SimulatedReceiver& r = *first.receiver();
        ASSERT_TRUE(r.SetFeature(eepromWrite(EE_VOLUME, 3)));
        ASSERT_TRUE(r.SetFeature(eepromWrite(EE_BASS_BOOST, 2)));
        ASSERT_TRUE(r.SetFeature(eepromWrite(EE_MONO, 1)));
        ASSERT_TRUE(r.SetFeature(eepromWrite(presetCell(0), 0x2C)));
        // A record write with code 0xFF, channel 0x01F4, which is 500, high byte first, and volume
        // 3.
        ASSERT_TRUE(r.SetFeature(FeatureReport{0, 0x0C, 0xFF, 0x01, 0xF4, 3, 0, 0, 0}));
    }
    SimulatorWatcher again(file);
    const SimulatedReceiver& r = *again.receiver();
    EXPECT_EQ(r.eeprom[EE_VOLUME], 3);
    EXPECT_EQ(r.eeprom[presetCell(0)], 0x2C);
    EXPECT_EQ(r.recordChannel, 500);
    EXPECT_EQ(r.recordVolume, 3);
    // It powers up from what it kept, as the tuner does from the EEPROM.
    EXPECT_EQ(r.volume(), 3);
    // The 2 and the 1 written to EEPROM cells before the restart show up as bass boost and mono in
    // registers that this test did not write.
    EXPECT_EQ(bassBoostOf(r.registers.at(REG_AUDIO)), 2);
    EXPECT_FALSE(stereoAllowed(r.registers.at(REG_MONO)));
}

TEST(SimulatorMemory, AFileThatIsNoMemoryLeavesTheFactorysReceiver) {
    QTemporaryDir dir;
    const QString file = dir.filePath("sim.bin");
    // Four letters, 200 equal bytes and nothing at all: none of them may change a single cell from
    // the factory's.
    for (const QByteArray& bytes : {QByteArray("junk"), QByteArray(200, 'x'), QByteArray()}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing writes out the buffer, so the watcher finds the bytes in the file.
        f.close();
        SimulatorWatcher w(file);
        EXPECT_EQ(w.receiver()->eeprom, SimulatedReceiver().eeprom);
    }
}

TEST(SimulatorActions, UnplugPlugAndTheRemotesButtonsActAsOnARealReceiver) {
    SimulatorWatcher w;
    int arrivals = 0;
    int removals = 0;
    QObject::connect(&w, &HidDeviceWatcher::arrival, [&] { ++arrivals; });
    QObject::connect(&w, &HidDeviceWatcher::removal, [&] { ++removals; });
    w.start();
    QCoreApplication::processEvents();
    ASSERT_EQ(arrivals, 1);
    ASSERT_TRUE(w.device()->OpenFile());

    w.act(SimulatorWatcher::Action::Unplug);
    EXPECT_EQ(removals, 1);
    FeatureReport read{0, 0xC0, 0, 0, 0, 0, 0, 0, 0};
    // The device object outlives the unplugging and can still be called; it refuses the request.
    EXPECT_FALSE(w.device()->SetFeature(read));
    w.act(SimulatorWatcher::Action::Unplug); // gone already: nothing more leaves
    EXPECT_EQ(removals, 1);

    // Plugging in announces the device before act returns, with no turn of the event loop, unlike
    // start().
    w.act(SimulatorWatcher::Action::Plug);
    EXPECT_EQ(arrivals, 2);
    EXPECT_TRUE(w.device()->SetFeature(read));

    // A button leaves its code in the receiver, where the next one replaces it.
    w.act(SimulatorWatcher::Action::RemotePower);
    EXPECT_EQ(w.receiver()->irCode, IR_POWER);
    w.act(SimulatorWatcher::Action::RemoteTimer);
    EXPECT_EQ(w.receiver()->irCode, IR_TIMER);
}

} // namespace
