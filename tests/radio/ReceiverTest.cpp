// The receiver's operations by meaning: each sends exactly its requests, in
// order, and reads back what it stands for.
#include "radio/Receiver.h"
#include "receiver/Commands.h"
#include "sim/SimulatedReceiver.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using Requests = std::vector<FeatureReport>;

// Puts the receiver's operations on a real link whose device is the simulator, so the requests
// compared are the ones that passed through the link.
class ReceiverTest : public ::testing::Test {
protected:
    // Fixed record contents give the record operations known bytes: code 0xFF, channel 754
    // (0x02F2) and volume 8. The update case then expects 0xFF, 0x02, 0xF2 unchanged and only the
    // volume turned to 3.
    void SetUp() override {
        link.HidDevice = &sim;
        sim.irCode = 0xFF;
        sim.recordChannel = 754;
        sim.recordVolume = 8;
    }
    // Returns a copy, so a list taken earlier does not change with later requests.
    Requests sent() const { return {sim.requests.begin(), sim.requests.end()}; }

    // The order of these members matters: the link uses the simulator and writes to the log, and
    // the receiver uses the link. Members are destroyed in reverse order, so each outlives what
    // depends on it.
    SimulatedReceiver sim;
    QStringList log;
    ReceiverLink link{[this](const QString& m) { log << m; }};
    Receiver receiver{link};
};

struct OperationCase {
    const char* name;
    std::function<bool(Receiver&)> run;
    Requests requests;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.name;
}

class OperationTest : public ReceiverTest, public ::testing::WithParamInterface<OperationCase> {};

// Compares the whole list, so an extra, missing or reordered request fails the case. The log must
// stay empty too: an operation that succeeds reports nothing.
TEST_P(OperationTest, SendsExactlyItsRequests) {
    const OperationCase& c = GetParam();
    EXPECT_TRUE(c.run(receiver));
    EXPECT_EQ(sent(), c.requests);
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
}

// Targets for the reads in the table below, whose values are not checked there. They stand at
// namespace scope so the lambdas can use them without a capture.
std::uint32_t u32;
int number;

// Registers: 0 manufacturer, 1 chip, 3 channel, 4 audio, 18 RSSI, 31 SNR.
// EEPROM: 16 volume, 17-18 channel, 19-30 presets, 31 bass, 32 mono, 33 spare,
// 34 SNR threshold, 35 RSSI threshold.
const OperationCase kOperations[] = {
    {"FirmwareVersion", [](Receiver& r) { return r.readFirmwareVersion(number); }, {{0, command::ReadInfo}}},
    {"DeviceId", [](Receiver& r) { return r.readDeviceId(u32); }, {{0, command::ReadInfo}}},
    {"WriteDeviceId",
     [](Receiver& r) { return r.writeDeviceId(0x12345678); },
     {{0, command::WriteId, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}}},
    {"ManufacturerId", [](Receiver& r) { return r.readManufacturerId(u32); }, {{0, command::ReadI2c, 0}}},
    {"ChipId", [](Receiver& r) { return r.readChipId(u32); }, {{0, command::ReadI2c, 1}}},
    {"TunedChannel", [](Receiver& r) { return r.readTunedChannel(u32); }, {{0, command::ReadI2c, 3}}},
    // 754 = 0x2F2, with bits 15 and 11 set
    {"Tune", [](Receiver& r) { return r.tune(754); }, {{0, command::WriteI2c, 3, 0x8A, 0xF2}}},
    {"Audio", [](Receiver& r) { return r.readAudio(u32); }, {{0, command::ReadI2c, 4}}},
    {"VolumeKeepsTheOtherSettings",
     [](Receiver& r) { return r.writeVolume(0xABC3, 5); },
     {{0, command::WriteI2c, 4, 0xAB, 0xC5}}},
    {"Snr", [](Receiver& r) { return r.readSnr(number); }, {{0, command::ReadI2c, 31}}},
    {"Rssi", [](Receiver& r) { return r.readRssi(number); }, {{0, command::ReadI2c, 18}}},
    {"ReadPreset",
     [](Receiver& r) { return r.readPreset(2, u32); },
     {{0, command::ReadEeprom, 23}, {0, command::ReadEeprom, 24}}},
    {"WritePreset",
     [](Receiver& r) { return r.writePreset(5, 754); },
     {{0, command::WriteEeprom, 29, 0xF2}, {0, command::WriteEeprom, 30, 0x02}}},
    {"StoreVolume", [](Receiver& r) { return r.store(KeptByte::volume(), 0); }, {{0, command::WriteEeprom, 16, 0}}},
    {"StoreChannelHigh",
     [](Receiver& r) { return r.store(KeptByte::channelHigh(), 2); },
     {{0, command::WriteEeprom, 18, 2}}},
    {"StorePresetLow",
     [](Receiver& r) { return r.store(KeptByte::presetLow(0), 0x4C); },
     {{0, command::WriteEeprom, 19, 0x4C}}},
    {"StoreRssiThreshold",
     [](Receiver& r) { return r.store(KeptByte::rssiThreshold(), 15); },
     {{0, command::WriteEeprom, 35, 15}}},
    {"ReadSettingsCell",
     [](Receiver& r) {
         // This read fills a single byte, so the shared 32-bit target above does not fit.
         std::uint8_t value = 0;
         return r.readSettingsCell(33, value);
     },
     {{0, command::ReadEeprom, 33}}},
    {"WriteSettingsCell", [](Receiver& r) { return r.writeSettingsCell(32, 1); }, {{0, command::WriteEeprom, 32, 1}}},
    {"UpdateRecordKeepsTheRest",
     [](Receiver& r) { return r.updateRecord([](ReceiverLink::Record& record) { record.volume = 3; }); },
     {{0, command::ReadRecord}, {0, command::WriteRecord, 0xFF, 0x02, 0xF2, 3}}},
    {"WriteRecordWithoutReading",
     [](Receiver& r) { return r.writeRecord({0, 754, 0}); },
     {{0, command::WriteRecord, 0, 0x02, 0xF2, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Operations, OperationTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiverTest, ReadsGiveWhatTheyStandFor) {
    // Preset n takes cells 19 + 2n and 20 + 2n, low byte first. Preset 2 is therefore cells 23 and
    // 24, and 0xF2 with 0x02 makes 0x02F2, which is 754.
    sim.eeprom[23] = 0xF2;
    sim.eeprom[24] = 0x02;
    std::uint32_t preset = 0;
    ASSERT_TRUE(receiver.readPreset(2, preset));
    EXPECT_EQ(preset, 754u);

    // Tuning sets bits 15 and 11 beside the channel number; reading back must give the bare
    // channel, without them.
    ASSERT_TRUE(receiver.tune(sim.band.front().channel));
    std::uint32_t tuned = 0;
    ASSERT_TRUE(receiver.readTunedChannel(tuned));
    EXPECT_EQ(tuned, static_cast<std::uint32_t>(sim.band.front().channel));

    std::uint32_t audio = 0;
    // The volume write needs the register's present value, because it replaces only the low four
    // bits: 0xABC3 with volume 5 becomes 0xABC5. Passing a stale value would overwrite the other
    // audio settings.
    ASSERT_TRUE(receiver.readAudio(audio));
    ASSERT_TRUE(receiver.writeVolume(audio, 11));
    EXPECT_EQ(sim.volume(), 11);

    std::uint32_t manufacturer = 0;
    ASSERT_TRUE(receiver.readManufacturerId(manufacturer));
    EXPECT_EQ(manufacturer, kManufacturerId);
    int version = 0;
    // Version and device id come from the same kind of request and differ only in the part of the
    // answer they take, so both are checked against the simulator's own values.
    ASSERT_TRUE(receiver.readFirmwareVersion(version));
    EXPECT_EQ(version, int{sim.firmwareVersion});
    std::uint32_t id = 0;
    ASSERT_TRUE(receiver.readDeviceId(id));
    EXPECT_EQ(id, sim.deviceId);
}

// A preset is two cells: when the first fails, the second is not asked for,
// and a caller keeps what it had.
TEST_F(ReceiverTest, APresetStopsAtItsFirstFailedCell) {
    // Enough failures in a row for the read to give up even if the link asks again.
    sim.failFetches = 9;
    std::uint32_t preset = 99;
    EXPECT_FALSE(receiver.readPreset(0, preset));
    // The starting value 99 shows that a failed read leaves the caller's variable untouched, with
    // no half-read channel in it.
    EXPECT_EQ(preset, 99u);
    ASSERT_FALSE(sent().empty());
    // The number of tries is left open; what counts is that each one names cell 19 and none goes
    // on to cell 20.
    for (const FeatureReport& r : sent())
        EXPECT_EQ(r, (FeatureReport{0, command::ReadEeprom, 19}));

    // Fetches must work again and the old reads must be gone, so that what follows tests only the
    // refused write.
    sim.failFetches = 0;
    sim.clearRequests();
    sim.refusedCells = {19};
    EXPECT_FALSE(receiver.writePreset(0, 754));
    ASSERT_FALSE(sent().empty());
    // 0xF2 is the low byte of 754; the high byte 0x02 must not be sent once the low one has been
    // refused.
    for (const FeatureReport& r : sent())
        EXPECT_EQ(r, (FeatureReport{0, command::WriteEeprom, 19, 0xF2}));
    // A fresh simulator supplies the untouched value of the second cell, so the test does not
    // depend on what that default is.
    EXPECT_EQ(sim.eeprom[20], SimulatedReceiver().eeprom[20]);
}

} // namespace
