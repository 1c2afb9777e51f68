// The code a real receiver goes through (HidApiDevice on its I/O thread, the
// command layer on top), run against hidapi's C functions as faked in
// tests/support: simulated receivers behind HID devices that exist only in the
// test.
#include "FakeHidFixture.h"
#include "receiver/RegisterMap.h"
#include "support/RadioTimers.h"

#include <QCoreApplication>
#include <functional>
#include <optional>

namespace {

// Every command, as the receiver gets it off the wire: report ID 0 in the
// request, its eight bytes as data. The answers come back through hidapi's
// report-ID byte and are read from the right places.
struct CommandCase {
    const char* name;
    std::function<std::optional<QString>(ReceiverLink&)> run; // the result as text; nullopt: failed
    Bytes wire;
    const char* result;
};

template <typename T> std::optional<QString> shown(bool ok, T value, int base = 10) {
    return ok ? std::optional<QString>(QString::number(value, base)) : std::nullopt;
}

const CommandCase kCommands[] = {
    {"READ_FAMILY",
     [](ReceiverLink& l) {
         std::uint8_t v = 0;
         const bool ok = l.READ_FAMILY(v);
         return shown(ok, v, 16);
     },
     {0x1D, 0, 0, 0, 0, 0, 0, 0},
     "2f"},
    {"READ_VERSION",
     [](ReceiverLink& l) {
         int v = 0;
         const bool ok = l.READ_VERSION(v);
         return shown(ok, v, 16);
     },
     {0x1D, 0, 0, 0, 0, 0, 0, 0},
     "109"},
    {"READ_ID",
     [](ReceiverLink& l) {
         std::uint32_t v = 0;
         const bool ok = l.READ_ID(v);
         return shown(ok, v);
     },
     {0x1D, 0, 0, 0, 0, 0, 0, 0},
     "1"},
    {"WRITE_ID",
     [](ReceiverLink& l) { return shown(l.WRITE_ID(0x0A0B0C0D), 0); },
     {0xD1, 0, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D},
     "0"},
    {"READ_EEPROM",
     [](ReceiverLink& l) {
         std::uint8_t v = 0;
         const bool ok = l.READ_EEPROM(EE_SNR_THRESHOLD, v);
         return shown(ok, v);
     },
     {0xE0, 34, 0, 0, 0, 0, 0, 0},
     "8"},
    {"WRITE_EEPROM",
     [](ReceiverLink& l) { return shown(l.WRITE_EEPROM(EE_CHANNEL_LOW, 0xF3), 0); },
     {0x0E, 17, 0xF3, 0, 0, 0, 0, 0},
     "0"},
    {"READ_I2C",
     [](ReceiverLink& l) {
         std::uint32_t v = 0;
         const bool ok = l.READ_I2C(REG_CHANNEL, v);
         return shown(ok, v, 16);
     },
     {0xA0, 3, 0, 0, 0, 0, 0, 0},
     "8af2"},
    {"WRITE_I2C",
     [](ReceiverLink& l) { return shown(l.WRITE_I2C(REG_CHANNEL, 0x8AF3), 0); },
     {0x0A, 3, 0x8A, 0xF3, 0, 0, 0, 0},
     "0"},
    {"READ_IR_CH_VL",
     [](ReceiverLink& l) {
         std::uint8_t ir = 0;
         int channel = 0;
         std::uint8_t volume = 0;
         const bool ok = l.READ_IR_CH_VL(ir, channel, volume);
         return ok ? std::optional<QString>(
                         QStringLiteral("%1 %2 %3").arg(ir, 0, 16).arg(channel).arg(volume))
                   : std::nullopt;
     },
     {0xC0, 0, 0, 0, 0, 0, 0, 0},
     "ff 754 8"},
    {"WRITE_IR_CH_VL",
     [](ReceiverLink& l) { return shown(l.WRITE_IR_CH_VL(IR_NONE, 755, 8), 0); },
     {0x0C, 0xFF, 0x02, 0xF3, 8, 0, 0, 0},
     "0"},
};

TEST_F(FakeHidTest, EveryCommandReachesTheReceiverByteForByte) {
    const auto device = openDevice();
    // hidapi is set up on the I/O thread while a device uses it.
    EXPECT_EQ(fakehid::initDepth(), 1);
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        fakehid::change([&] { node->seen.clear(); });
        log.clear();
        ReceiverLink link = linkTo(*device);
        const std::optional<QString> result = c.run(link);
        ASSERT_TRUE(result.has_value()) << log.join('|').toStdString();
        EXPECT_EQ(*result, QString::fromLatin1(c.result));
        EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
        const std::vector<fakehid::Seen> wire = seen();
        ASSERT_EQ(wire.size(), 1u);
        EXPECT_EQ(wire[0].reportId, 0);
        EXPECT_EQ(wire[0].data, c.wire);
    }
}

// hidapi counts the report ID in what a read returns: nine for the receiver's
// whole report. Anything shorter, and a read that fails, is no answer.
struct ReadCase {
    const char* name;
    int dataBytes; // what the receiver hands over; -1: the read fails
    bool answered;
};

class FakeHidReadTest : public FakeHidTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FakeHidReadTest, OnlyAWholeReportIsAnAnswer) {
    const ReadCase& c = GetParam();
    const auto device = openDevice();
    fakehid::change([&] {
        if (c.dataBytes < 0) {
            node->receiver->failFetches = 1;
        } else {
            node->shortReads = 1;
            node->shortLength = c.dataBytes;
        }
    });
    ASSERT_TRUE(device->SetFeature({0, 0xA0, REG_CHANNEL, 0, 0, 0, 0, 0, 0}));
    TestApp::pump(2 * SimulatedReceiver::kRegisterBusyMs);
    FeatureReport answer{};
    EXPECT_EQ(device->GetFeature(answer), c.answered);
    if (c.answered)
        EXPECT_EQ(answer, (FeatureReport{0, 0xA0, REG_CHANNEL, 0x8A, 0xF2, 0, 0, 0, 0}));
    else
        EXPECT_EQ(answer, FeatureReport{});
    // The next read is whole again.
    EXPECT_TRUE(device->GetFeature(answer));
    EXPECT_EQ(answer[4], 0xF2);
}

INSTANTIATE_TEST_SUITE_P(Reads, FakeHidReadTest,
                         ::testing::Values(ReadCase{"Whole", 8, true}, ReadCase{"SevenBytes", 7, false},
                                           ReadCase{"ThreeBytes", 3, false}, ReadCase{"OnlyTheId", 0, false},
                                           ReadCase{"Failed", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// At the command layer, an attempt whose three reads were short or failed
// costs the read line, and the next attempt gets the answer.
TEST_F(FakeHidTest, ShortOrFailedReadsCountAsFailedFetches) {
    const auto device = openDevice();
    for (const bool shortReads : {true, false}) {
        SCOPED_TRACE(shortReads ? "short" : "failed");
        fakehid::change([&] {
            if (shortReads)
                node->shortReads = 3;
            else
                node->receiver->failFetches = 3;
        });
        log.clear();
        ReceiverLink link = linkTo(*device);
        std::uint32_t value = 0;
        EXPECT_TRUE(link.READ_I2C(REG_CHANNEL, value));
        EXPECT_EQ(value, 0x8AF2u);
        EXPECT_EQ(log, QStringList{kReceive});
    }
}

// A call past its bound fails; calls made while the receiver is still stuck
// in it fail at once and never go out; once it answers, it is usable again.
TEST_F(FakeHidTest, ACallPastItsBoundFailsAndTheReceiverIsUsableAfterwards) {
    const auto device = openDevice(100);
    fakehid::change([&] {
        node->stallMs = 400;
        node->stallCalls = 1;
    });
    ReceiverLink link = linkTo(*device);
    std::uint32_t value = 0;
    EXPECT_FALSE(link.READ_I2C(REG_CHANNEL, value));
    EXPECT_EQ(log, (QStringList{kSend, kSend, kSend, QStringLiteral("Ошибка чтения I2C")}));

    ASSERT_TRUE(TestApp::pumpUntil([] { return fakehid::callsInFlight() == 0; }));
    log.clear();
    EXPECT_TRUE(link.READ_I2C(REG_AUDIO, value));
    EXPECT_EQ(volumeOf(value), 8);
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
    // The stalled request reached the receiver late; the two given up while
    // queued never did.
    const std::vector<fakehid::Seen> wire = seen();
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[0].data[1], REG_CHANNEL);
    EXPECT_EQ(wire[1].data[1], REG_AUDIO);
}

// The node goes away in the middle of a seek: the calls on it fail, the
// removal is an ordinary one, the seek ends, and the receiver plugged in
// again attaches.
TEST_F(FakeHidTest, ANodeThatVanishesDuringASeekIsAnOrdinaryRemoval) {
    TestApp ta;
    ta.enableLog();
    auto device = std::make_shared<HidApiDevice>(path, kVendor1);
    ta.watcher.plug(device);
    ASSERT_TRUE(TestApp::pumpUntil([&] {
        return ta.radio().connected() &&
               ta.radio().thresholdText(Radio::Threshold::Rssi) != QLatin1String("0");
    }));
    pollTimerOf(ta.radio()).stop();
    ASSERT_TRUE(TestApp::pumpUntil([] { return fakehid::callsInFlight() == 0; }));

    // After the fifth step the node is gone; udev would tell the watcher so.
    int steps = 0;
    const std::string nodePath = path.toStdString();
    fakehid::change([&] {
        node->seen.clear();
        node->onRequest = [&, nodePath](const FeatureReport& r) {
            if (r[1] != 0x0A || r[2] != REG_CHANNEL || ++steps != 5)
                return;
            fakehid::unplug(nodePath);
            QMetaObject::invokeMethod(
                qApp, [&] { ta.watcher.unplug(device); }, Qt::QueuedConnection);
        };
    });
    ta.radio().seekUp();

    EXPECT_FALSE(ta.radio().seeking());
    EXPECT_FALSE(ta.radio().connected());
    EXPECT_EQ(steps, 5);
    EXPECT_TRUE(ta.logText().contains(kRemoved)) << ta.logText().toStdString();
    // No step reached the receiver after it had gone.
    int channelWrites = 0;
    fakehid::change([&] {
        node->onRequest = nullptr;
        for (const fakehid::Seen& s : node->seen)
            channelWrites += s.data[0] == 0x0A && s.data[1] == REG_CHANNEL;
    });
    EXPECT_EQ(channelWrites, 5);

    node = fakehid::plug(nodePath, wide(kVendor1));
    ta.watcher.plug(std::make_shared<HidApiDevice>(path, kVendor1));
    ASSERT_TRUE(TestApp::pumpUntil([&] { return ta.radio().connected(); }));
}

} // namespace
