/*
 * Tests the receiver link's commands against simulated devices: a command sends a request report,
 * waits, fetches an answer and compares its echo, trying up to three sends with up to three
 * fetches after each. One table crosses the commands with ways of failing and checks call counts
 * and log lines. Another pins the request bytes, the decoding and the echo rules with canned
 * answers. The remaining tests cover the state commands share through the link, its two report
 * buffers and its device pointer, including what happens when a timer runs during a wait.
 */
#include "receiver/ReceiverLink.h"
#include "sim/SimulatedReceiver.h"

#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The link's texts are UTF-8 byte strings while the log collects QStrings, so both are converted
// once here for comparison.
const QString kSend = QString::fromUtf8(kSendFailed);
const QString kReceive = QString::fromUtf8(kReceiveFailed);

// Bytes not listed stay zero, so comparing with a report built here also checks that the tail of a
// request is empty. The index is not checked, so the list must not be longer than the report. Ints
// are taken to spare the tables a cast per byte; each is cut to its low 8 bits.
FeatureReport report(std::initializer_list<int> bytes) {
    FeatureReport r{};
    int i = 0;
    for (int b : bytes)
        r[i++] = static_cast<std::uint8_t>(b);
    return r;
}

// Forwards to another device and counts every call, failed or not.
class CountingDevice : public HidFeatureDevice {
public:
    explicit CountingDevice(HidFeatureDevice& inner) : m_inner(inner) {}
    QString VendorName() const noexcept override { return m_inner.VendorName(); }
    bool OpenFile() noexcept override { return m_inner.OpenFile(); }
    bool CloseFile() noexcept override { return m_inner.CloseFile(); }
    // The count goes up before the hook runs, so during the first send the hook already sees sets
    // equal to 1. The hook also runs before the inner device gets the report, hence even for a
    // send that then fails.
    bool SetFeature(const FeatureReport& r) noexcept override {
        ++sets;
        if (onSet)
            onSet(r);
        return m_inner.SetFeature(r);
    }
    bool GetFeature(FeatureReport& r) noexcept override {
        ++gets;
        return m_inner.GetFeature(r);
    }
    int sets = 0;
    int gets = 0;
    // May stay empty. A hook must not send through the link directly, as it runs inside a send;
    // the tests here post a zero timer instead, which fires in the wait that follows.
    std::function<void(const FeatureReport&)> onSet;

private:
    // Held by reference, so the wrapped device has to outlive this one; the tests declare it
    // first.
    HidFeatureDevice& m_inner;
};

// Answers every request with one fixed report and remembers what was sent.
class FixedAnswerDevice : public HidFeatureDevice {
public:
    explicit FixedAnswerDevice(FeatureReport answer) : m_answer(answer) {}
    QString VendorName() const noexcept override { return {}; }
    bool OpenFile() noexcept override { return true; }
    bool CloseFile() noexcept override { return true; }
    bool SetFeature(const FeatureReport& r) noexcept override {
        sent.push_back(r);
        return true;
    }
    // The answer does not depend on the request or on how often it is fetched, so a command's
    // success rests on its echo check alone.
    bool GetFeature(FeatureReport& r) noexcept override {
        r = m_answer;
        return true;
    }
    std::vector<FeatureReport> sent;

private:
    FeatureReport m_answer;
};

// The log is declared before the link because the link's callback appends to it: it is built first
// and destroyed last. The callback captures this, so a fixture must not be copied or moved.
struct LinkFixture {
    QStringList log;
    ReceiverLink link{[this](const QString& m) { log << m; }};
};

// ---- every command through every way of failing ----

struct Command {
    const char* name;
    std::function<bool(ReceiverLink&)> run;
    // The line logged once, after the last attempt has failed.
    const char* failure;
};

// Read results go into throwaway locals, since this table is about attempts and logging; decoded
// values are checked by the exchange table further down.
const Command kCommands[] = {
    {"READ_FAMILY",
     [](ReceiverLink& l) {
         std::uint8_t f = 0;
         return l.READ_FAMILY(f);
     },
     "Ошибка чтения FAMILY!"},
    {"READ_VERSION",
     [](ReceiverLink& l) {
         int v = 0;
         return l.READ_VERSION(v);
     },
     "Ошибка чтения номера версии прошивки"},
    {"READ_ID",
     [](ReceiverLink& l) {
         std::uint32_t id = 0;
         return l.READ_ID(id);
     },
     "Ошибка чтения ID устройства"},
    {"WRITE_ID", [](ReceiverLink& l) { return l.WRITE_ID(7); }, "Ошибка записи ID устройства"},
    {"READ_EEPROM",
     [](ReceiverLink& l) {
         std::uint8_t v = 0;
         return l.READ_EEPROM(34, v);
     },
     "Ошибка чтения EEPROM"},
    {"WRITE_EEPROM", [](ReceiverLink& l) { return l.WRITE_EEPROM(34, 9); }, "Ошибка записи EEPROM"},
    {"READ_I2C",
     [](ReceiverLink& l) {
         std::uint32_t v = 0;
         return l.READ_I2C(3, v);
     },
     "Ошибка чтения I2C"},
    {"WRITE_I2C", [](ReceiverLink& l) { return l.WRITE_I2C(4, 0x0005); }, "Ошибка записи I2C"},
    {"READ_IR_CH_VL",
     [](ReceiverLink& l) {
         std::uint8_t ir = 0, vol = 0;
         int ch = 0;
         return l.READ_IR_CH_VL(ir, ch, vol);
     },
     "Ошибка чтения IR-CH-VL"},
    {"WRITE_IR_CH_VL", [](ReceiverLink& l) { return l.WRITE_IR_CH_VL(0xFF, 600, 3); },
     "Ошибка записи IR-CH-VL"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of a dump of the struct's bytes.
void PrintTo(const Command& c, std::ostream* os) {
    *os << c.name;
}

enum Line { S, R, C }; // send line, receive line, the command's own line

// One way of failing and its full trace. The counts are calls that reached the device, failed ones
// included, and the lines are in the order logged. A case with attached false leaves the link
// without a device, so both counts stay zero although three sends are logged as failed.
struct Fault {
    const char* name;
    std::function<void(SimulatedReceiver&, CountingDevice&)> arrange;
    bool attached;
    int sets;
    int gets;
    std::vector<Line> lines;
    bool ok;
};

// A receive line is logged once per attempt, when all three of its fetches have failed.
// ThreeFetchesFail: the first send uses up the three failures and logs one R, the second send's
// first fetch succeeds, giving 2 sets, 4 gets and success. TwoFetchesFail recovers within the
// first attempt and logs nothing. A wrong echo costs an attempt without a line of its own, so
// WrongEcho shows 3 sets, 3 gets and just the command's line.
const Fault kFaults[] = {
    {"Healthy", [](auto&, auto&) {}, true, 1, 1, {}, true},
    {"NoDevice", [](auto&, auto&) {}, false, 0, 0, {S, S, S, C}, false},
    {"AllSendsFail", [](SimulatedReceiver& s, auto&) { s.failSends = 3; }, true, 3, 0, {S, S, S, C}, false},
    {"TwoSendsFail", [](SimulatedReceiver& s, auto&) { s.failSends = 2; }, true, 3, 1, {S, S}, true},
    {"TwoFetchesFail", [](SimulatedReceiver& s, auto&) { s.failFetches = 2; }, true, 1, 3, {}, true},
    {"ThreeFetchesFail", [](SimulatedReceiver& s, auto&) { s.failFetches = 3; }, true, 2, 4, {R}, true},
    {"AllFetchesFail",
     [](SimulatedReceiver& s, auto&) { s.failFetches = 9; },
     true,
     3,
     9,
     {R, R, R, C},
     false},
    {"Answerless", [](SimulatedReceiver& s, auto&) { s.answerless = true; }, true, 3, 9, {R, R, R, C}, false},
    {"WrongEcho", [](SimulatedReceiver& s, auto&) { s.wrongEcho = true; }, true, 3, 3, {C}, false},
    {"Unplugged", [](SimulatedReceiver& s, auto&) { s.unplugged = true; }, true, 3, 0, {S, S, S, C}, false},
    {"EveryCallFails",
     [](SimulatedReceiver& s, auto&) { s.callsFail = true; },
     true,
     3,
     0,
     {S, S, S, C},
     false},
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class AttemptLoopTest : public ::testing::TestWithParam<std::tuple<Command, Fault>> {};

TEST_P(AttemptLoopTest, LogsAndCountsAsDocumented) {
    const auto& [command, fault] = GetParam();
    SimulatedReceiver sim;
    CountingDevice device(sim);
    fault.arrange(sim, device);
    LinkFixture f;
    // The counting device is attached, not the simulator itself, so that calls the simulator
    // rejects are counted too.
    f.link.HidDevice = fault.attached ? &device : nullptr;

    EXPECT_EQ(command.run(f.link), fault.ok);
    EXPECT_EQ(device.sets, fault.sets);
    EXPECT_EQ(device.gets, fault.gets);
    QStringList expected;
    for (Line l : fault.lines)
        expected << (l == S ? kSend : l == R ? kReceive : QString::fromUtf8(command.failure));
    // Comparing whole lists checks order and number together: an extra line fails the test just as
    // a missing one does.
    EXPECT_EQ(f.log, expected);
}

// The cross product of 10 commands and 11 faults makes 110 tests, so a new command or fault is
// covered in full by adding one table row.
INSTANTIATE_TEST_SUITE_P(AllCommands, AttemptLoopTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, which rules out spaces in the
                             // tables' names. An example is READ_FAMILY_Healthy.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// With no device every attempt fails and has something to report, so an unguarded call of the null
// log function would show up here.
TEST(ReceiverLinkTest, WithoutLogFunctionFailuresStayQuiet) {
    ReceiverLink link(nullptr);
    std::uint8_t family = 0;
    EXPECT_FALSE(link.READ_FAMILY(family));
}

// ---- request bytes, answer bytes, echo rules ----

struct Exchange {
    const char* name;
    // Returned for every fetch of the case, so a wrong echo stays wrong through all three
    // attempts.
    FeatureReport answer;
    // Runs the command and returns its result and what its outputs became.
    std::function<std::pair<bool, std::string>(ReceiverLink&)> run;
    FeatureReport request;
    bool ok;
    // Outputs as decimal text, joined by commas, so that commands with different output types fit
    // one table.
    std::string outputs;
};

void PrintTo(const Exchange& e, std::ostream* os) {
    *os << e.name;
}

// Each reader starts its outputs at a marker value, so the text shows whether the command wrote to
// them. Here 0x55 is 85, which is what FamilyWrongEchoUntouched expects back.
std::pair<bool, std::string> readFamily(ReceiverLink& l) {
    std::uint8_t f = 0x55;
    const bool ok = l.READ_FAMILY(f);
    return {ok, std::to_string(f)};
}
std::pair<bool, std::string> readVersion(ReceiverLink& l) {
    int v = -1;
    const bool ok = l.READ_VERSION(v);
    return {ok, std::to_string(v)};
}
// The marker 0xDEAD reads as 57005 when the output was left alone.
std::pair<bool, std::string> readId(ReceiverLink& l) {
    std::uint32_t id = 0xDEAD;
    const bool ok = l.READ_ID(id);
    return {ok, std::to_string(id)};
}
// Unlike the family read, this one stores the value byte even when the echo is wrong: an answer
// for cell 0x23 carrying 8 gives false and 8, not the marker's 85.
std::pair<bool, std::string> readEeprom34(ReceiverLink& l) {
    std::uint8_t v = 0x55;
    const bool ok = l.READ_EEPROM(34, v);
    return {ok, std::to_string(v)};
}
std::pair<bool, std::string> readI2c3(ReceiverLink& l) {
    std::uint32_t v = 0xDEAD;
    const bool ok = l.READ_I2C(3, v);
    return {ok, std::to_string(v)};
}
// The channel is two bytes, high first, between the code and the volume: 08 02 F2 0B decodes to 8,
// 0x02F2 = 754 and 11.
std::pair<bool, std::string> readRecord(ReceiverLink& l) {
    std::uint8_t ir = 0x55, vol = 0x55;
    int ch = -1;
    const bool ok = l.READ_IR_CH_VL(ir, ch, vol);
    return {ok, std::to_string(ir) + "," + std::to_string(ch) + "," + std::to_string(vol)};
}
// Gives a write command the same signature as the readers. Writes have no outputs, so their text
// is empty and the result alone counts.
template <typename F> std::function<std::pair<bool, std::string>(ReceiverLink&)> write(F f) {
    return [f](ReceiverLink& l) { return std::pair<bool, std::string>{f(l), ""}; };
}

const auto kWriteId1 = write([](ReceiverLink& l) { return l.WRITE_ID(1); });
const auto kWriteEeprom = write([](ReceiverLink& l) { return l.WRITE_EEPROM(34, 8); });
// The two bytes of 0x8AF2 differ, so an answer with them swapped is a different value and has to
// be refused.
const auto kWriteI2c = write([](ReceiverLink& l) { return l.WRITE_I2C(3, 0x8AF2); });
const auto kWriteRecord = write([](ReceiverLink& l) { return l.WRITE_IR_CH_VL(0xFF, 0x02F2, 8); });

const FeatureReport kRq1D = report({0, 0x1D});
// The id takes bytes 5 to 8, high byte first, so 1 lands in the last of them. Bytes 2 to 4 are
// sent as zero, and the echo check does not look at them.
const FeatureReport kRqWriteId1 = report({0, 0xD1, 0, 0, 0, 0, 0, 0, 1});
const FeatureReport kRqEeprom = report({0, 0xE0, 34});
const FeatureReport kRqWriteEeprom = report({0, 0x0E, 34, 8});
const FeatureReport kRqI2c = report({0, 0xA0, 3});
// The register number comes first, then the value's high byte and low byte: 0x8AF2 goes out as 8A
// F2.
const FeatureReport kRqWriteI2c = report({0, 0x0A, 3, 0x8A, 0xF2, 0, 0, 0, 0});
const FeatureReport kRqRecord = report({0, 0xC0});
// Code 0xFF, channel 0x02F2 (754) with its high byte first, then volume 8.
const FeatureReport kRqWriteRecord = report({0, 0x0C, 0xFF, 0x02, 0xF2, 8});

// Failing reads show what their outputs hold afterwards: the 0x1D reads keep
// the caller's value, the others take the last answer's bytes.
const Exchange kExchanges[] = {
    {"FamilyOk", report({0, 0x1D, 0x2F, 9, 1}), readFamily, kRq1D, true, "47"},
    {"FamilyWrongEchoUntouched", report({0, 0x1C, 0x2F}), readFamily, kRq1D, false, "85"},
    {"VersionLowByteFirst", report({0, 0x1D, 0x2F, 0x09, 0x01}), readVersion, kRq1D, true, "265"},
    {"VersionWrongEchoUntouched", report({0, 0xD1, 0x2F, 0x09, 0x01}), readVersion, kRq1D, false, "-1"},
    {"IdHighByteFirst", report({0, 0x1D, 0x2F, 0, 0, 0, 0, 0, 0x2A}), readId, kRq1D, true, "42"},
    {"IdAllBits", report({0, 0x1D, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), readId, kRq1D, true, "4294967295"},
    {"IdReportIdByteIgnored", report({7, 0x1D, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}), readId, kRq1D, true,
     "305419896"},
    {"IdWrongEchoUntouched", report({0, 0x00, 0, 0, 0, 0, 0, 0, 0x2A}), readId, kRq1D, false, "57005"},
    {"EepromOk", report({0, 0xE0, 0x22, 0x08}), readEeprom34, kRqEeprom, true, "8"},
    {"EepromWrongCellKeepsValue", report({0, 0xE0, 0x23, 0x08}), readEeprom34, kRqEeprom, false, "8"},
    {"EepromWrongCodeKeepsValue", report({0, 0x0E, 0x22, 0x07}), readEeprom34, kRqEeprom, false, "7"},
    {"I2cHighByteFirst", report({0, 0xA0, 3, 0x8A, 0xF2}), readI2c3, kRqI2c, true, "35570"},
    {"I2cWrongRegisterKeepsValue", report({0, 0xA0, 4, 0x00, 0x38}), readI2c3, kRqI2c, false, "56"},
    {"RecordFields", report({0, 0xC0, 0x08, 0x02, 0xF2, 0x0B}), readRecord, kRqRecord, true, "8,754,11"},
    {"RecordWrongEchoKeepsFields", report({0, 0x0C, 0x00, 0x03, 0x70, 0x02}), readRecord, kRqRecord, false,
     "0,880,2"},
    {"WriteIdOk", kRqWriteId1, kWriteId1, kRqWriteId1, true, ""},
    {"WriteIdIgnoresBytes2To4", report({9, 0xD1, 0xAA, 0xBB, 0xCC, 0, 0, 0, 1}), kWriteId1, kRqWriteId1, true,
     ""},
    {"WriteIdWrongIdByte", report({0, 0xD1, 0, 0, 0, 0, 0, 1, 1}), kWriteId1, kRqWriteId1, false, ""},
    {"WriteEepromOk", kRqWriteEeprom, kWriteEeprom, kRqWriteEeprom, true, ""},
    {"WriteEepromIgnoresByte4", report({0, 0x0E, 34, 8, 0x99}), kWriteEeprom, kRqWriteEeprom, true, ""},
    {"WriteEepromWrongValue", report({0, 0x0E, 34, 9}), kWriteEeprom, kRqWriteEeprom, false, ""},
    {"WriteEepromWrongCell", report({0, 0x0E, 35, 8}), kWriteEeprom, kRqWriteEeprom, false, ""},
    {"WriteI2cOk", kRqWriteI2c, kWriteI2c, kRqWriteI2c, true, ""},
    {"WriteI2cWrongLowByte", report({0, 0x0A, 3, 0x8A, 0xF3}), kWriteI2c, kRqWriteI2c, false, ""},
    {"WriteI2cBytesSwapped", report({0, 0x0A, 3, 0xF2, 0x8A}), kWriteI2c, kRqWriteI2c, false, ""},
    {"WriteI2cWrongCode", report({0, 0xA0, 3, 0x8A, 0xF2}), kWriteI2c, kRqWriteI2c, false, ""},
    {"WriteRecordOk", kRqWriteRecord, kWriteRecord, kRqWriteRecord, true, ""},
    {"WriteRecordIgnoresByte6", report({0, 0x0C, 0xFF, 0x02, 0xF2, 8, 1}), kWriteRecord, kRqWriteRecord, true,
     ""},
    {"WriteRecordWrongVolume", report({0, 0x0C, 0xFF, 0x02, 0xF2, 9}), kWriteRecord, kRqWriteRecord, false,
     ""},
    {"WriteRecordWrongIrCode", report({0, 0x0C, 0x00, 0x02, 0xF2, 8}), kWriteRecord, kRqWriteRecord, false,
     ""},
};

class ExchangeTest : public ::testing::TestWithParam<Exchange> {};

// Checks both directions of one exchange: what was sent, what was decoded, and what remains in the
// link's buffers.
TEST_P(ExchangeTest, SendsRequestAndChecksAnswer) {
    const Exchange& e = GetParam();
    FixedAnswerDevice device(e.answer);
    LinkFixture f;
    f.link.HidDevice = &device;

    const auto [ok, outputs] = e.run(f.link);
    EXPECT_EQ(ok, e.ok);
    EXPECT_EQ(outputs, e.outputs);
    // The request is built once and sent unchanged in every attempt.
    ASSERT_EQ(device.sent.size(), e.ok ? 1u : 3u);
    // Whole reports are compared, so a stray byte behind the request's fields fails too.
    for (const FeatureReport& r : device.sent)
        EXPECT_EQ(r, e.request);
    // A failed command leaves its request and the last answer in the buffers.
    EXPECT_EQ(f.link.OutReport, e.request);
    EXPECT_EQ(f.link.InReport, e.answer);
    // The fetches themselves succeed, so a refused answer leaves no send or receive line, just the
    // command's own.
    EXPECT_EQ(f.log.size(), e.ok ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, ExchangeTest, ::testing::ValuesIn(kExchanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiverLinkTest, ClearReportsZeroesBothBuffers) {
    LinkFixture f;
    f.link.OutReport.fill(0xAB);
    f.link.InReport.fill(0xCD);
    f.link.ClearReports();
    EXPECT_EQ(f.link.OutReport, FeatureReport{});
    EXPECT_EQ(f.link.InReport, FeatureReport{});
}

TEST(ReceiverLinkTest, NextCommandClearsWhatTheLastLeft) {
    FixedAnswerDevice device(report({0, 0x1D, 0x2F, 1, 2, 3, 4, 5, 6}));
    LinkFixture f;
    f.link.HidDevice = &device;
    // The device answers with code 0x1D, which is no echo of 0xD1, so the write fails after
    // filling bytes 5 to 8 of the request with FF. The family read accepts the same answer, and
    // its request must have those bytes back at zero.
    EXPECT_FALSE(f.link.WRITE_ID(0xFFFFFFFF));
    std::uint8_t family = 0;
    ASSERT_TRUE(f.link.READ_FAMILY(family));
    EXPECT_EQ(device.sent.back(), kRq1D); // no id bytes carried over
}

// Complements the exchange cases where a refused answer still reaches the outputs: if no fetch
// ever succeeds there are no bytes to take, and the caller's values must survive, not turn to
// zero.
TEST(ReceiverLinkTest, ReadWithoutAnyAnswerLeavesOutputsUntouched) {
    SimulatedReceiver sim;
    sim.answerless = true;
    LinkFixture f;
    f.link.HidDevice = &sim;
    std::uint8_t value = 0x55;
    std::uint32_t reg = 0xDEAD;
    std::uint8_t ir = 1, vol = 2;
    int ch = 3;
    EXPECT_FALSE(f.link.READ_EEPROM(34, value));
    EXPECT_FALSE(f.link.READ_I2C(3, reg));
    EXPECT_FALSE(f.link.READ_IR_CH_VL(ir, ch, vol));
    EXPECT_EQ(value, 0x55);
    EXPECT_EQ(reg, 0xDEADu);
    EXPECT_EQ(std::tuple(ir, ch, vol), std::tuple(std::uint8_t{1}, 3, std::uint8_t{2}));
}

// The record changes one part at a time; the rest goes back as the receiver
// had it, and a record that could not be read is not written at all.
TEST(ReceiverLinkTest, UpdateRecordChangesOnlyWhatItIsAskedTo) {
    struct Case {
        const char* name;
        std::function<void(ReceiverLink::Record&)> change;
        std::uint8_t irCode;
        std::uint16_t channel;
        std::uint8_t volume;
    };
    const Case cases[] = {
        {"channel", [](ReceiverLink::Record& r) { r.channel = 700; }, 0x1C, 700, 9},
        {"volume", [](ReceiverLink::Record& r) { r.volume = 0; }, 0x1C, 412, 0},
        {"request", [](ReceiverLink::Record& r) { r.irCode = 0xFF; }, 0xFF, 412, 9},
        {"nothing", [](ReceiverLink::Record&) {}, 0x1C, 412, 9},
    };
    for (const Case& c : cases) {
        SimulatedReceiver sim;
        sim.irCode = 0x1C;
        sim.recordChannel = 412;
        sim.recordVolume = 9;
        LinkFixture f;
        f.link.HidDevice = &sim;
        // A copy taken before the change is applied, to show that the callback is given the
        // receiver's values rather than defaults.
        ReceiverLink::Record seen;
        EXPECT_TRUE(f.link.updateRecord([&](ReceiverLink::Record& r) {
            seen = r;
            c.change(r);
        })) << c.name;
        EXPECT_EQ(std::tuple(seen.irCode, seen.channel, seen.volume), std::tuple(std::uint8_t{0x1C}, 412, std::uint8_t{9}))
            << c.name << ": the change sees the record as read";
        // Read from the simulator, not from the callback's record, so this proves the changed
        // record was written back with its other parts intact.
        EXPECT_EQ(std::tuple(sim.irCode, sim.recordChannel, sim.recordVolume),
                  std::tuple(c.irCode, c.channel, c.volume))
            << c.name;
    }

    // Second half: the read fails, so the callback must not run. Writing after a failed read would
    // overwrite the receiver's code, channel and volume with values it never had.
    SimulatedReceiver sim;
    sim.recordVolume = 9;
    sim.answerless = true;
    CountingDevice counting(sim);
    LinkFixture f;
    f.link.HidDevice = &counting;
    bool changed = false;
    EXPECT_FALSE(f.link.updateRecord([&](ReceiverLink::Record&) { changed = true; }));
    EXPECT_FALSE(changed);
    // Above zero means the failure came from a read that was sent and not answered, not from
    // giving up beforehand.
    const int setsAfterRead = counting.sets;
    EXPECT_GT(setsAfterRead, 0) << "the read was tried";
    EXPECT_EQ(sim.recordVolume, 9) << "nothing written";
}

TEST(ReceiverLinkTest, FailedFetchDoesNotTouchTheAnswerBuffer) {
    // A device that scribbles into the buffer and still reports failure.
    class Scribbler : public FixedAnswerDevice {
    public:
        Scribbler() : FixedAnswerDevice({}) {}
        bool GetFeature(FeatureReport& r) noexcept override {
            r.fill(0xEE);
            return false;
        }
    } device;
    LinkFixture f;
    f.link.HidDevice = &device;
    std::uint8_t value = 0x55;
    EXPECT_FALSE(f.link.READ_EEPROM(34, value));
    // The buffer was cleared when the command began and must still be zero. The link therefore
    // cannot let the device write straight into it; bytes from a failed fetch would otherwise pass
    // for an answer.
    EXPECT_EQ(f.link.InReport, FeatureReport{});
    EXPECT_EQ(value, 0x55);
}

// ---- a command started during another one's wait ----

struct Overlap {
    const char* name;
    std::function<bool(ReceiverLink&)> outer;
    std::function<bool(ReceiverLink&)> inner;
    bool outerOk;
    // Log lines expected in total. The inner command succeeds and logs nothing, so they are the
    // outer one's.
    int outerFailureLines;
};

void PrintTo(const Overlap& o, std::ostream* os) {
    *os << o.name;
}

// Both commands share the link's buffers. The inner one replaces the outer request and its answer,
// so the outer echo check then looks at the inner command's answer. With different commands it
// fails, also on the retries; with the same command and arguments the answers are identical and
// the outer one succeeds.
const Overlap kOverlaps[] = {
    {"ReadDuringEepromWrite", [](ReceiverLink& l) { return l.WRITE_EEPROM(31, 2); },
     [](ReceiverLink& l) {
         std::uint8_t v = 0;
         return l.READ_EEPROM(34, v);
     },
     false, 1},
    {"OtherRegisterWriteDuringI2cWrite", [](ReceiverLink& l) { return l.WRITE_I2C(3, 0x8800 | 600); },
     [](ReceiverLink& l) { return l.WRITE_I2C(4, 0x0003); }, false, 1},
    {"RecordReadDuringRegisterRead",
     [](ReceiverLink& l) {
         std::uint32_t v = 0;
         return l.READ_I2C(3, v);
     },
     [](ReceiverLink& l) {
         std::uint8_t ir = 0, vol = 0;
         int ch = 0;
         return l.READ_IR_CH_VL(ir, ch, vol);
     },
     false, 1},
    {"SameWriteTwice", [](ReceiverLink& l) { return l.WRITE_EEPROM(31, 2); },
     [](ReceiverLink& l) { return l.WRITE_EEPROM(31, 2); }, true, 0},
    {"SameRegisterReadTwice",
     [](ReceiverLink& l) {
         std::uint32_t v = 0;
         return l.READ_I2C(4, v);
     },
     [](ReceiverLink& l) {
         std::uint32_t v = 0;
         return l.READ_I2C(4, v);
     },
     true, 0},
};

class OverlapTest : public ::testing::TestWithParam<Overlap> {};

TEST_P(OverlapTest, InnerCommandDecidesTheOuterEcho) {
    const Overlap& o = GetParam();
    SimulatedReceiver sim;
    CountingDevice device(sim);
    LinkFixture f;
    f.link.HidDevice = &device;

    bool innerRan = false;
    bool innerOk = false;
    device.onSet = [&](const FeatureReport&) {
        // Just the outer command's first send starts the inner one. The inner command sends
        // through this same device, so without the check every send would queue another.
        if (device.sets != 1)
            return;
        // Runs from the outer command's wait, like a timer tick would.
        QTimer::singleShot(0, [&] {
            innerRan = true;
            innerOk = o.inner(f.link);
        });
    };
    const bool outerOk = o.outer(f.link);
    // Guards the checks below: if the wait did not run the event loop, the timer would not have
    // fired and nothing would have overlapped.
    ASSERT_TRUE(innerRan);
    EXPECT_TRUE(innerOk);
    EXPECT_EQ(outerOk, o.outerOk);
    EXPECT_EQ(f.log.size(), o.outerFailureLines);
    // Four requests are the outer command's first send, the inner command's single one and the
    // outer command's two retries. The count is asserted before the entries are indexed.
    if (!o.outerOk) {
        // The remaining attempts re-send the inner command's request.
        ASSERT_EQ(sim.requests.size(), 4u);
        EXPECT_EQ(sim.requests[2], sim.requests[1]);
        EXPECT_EQ(sim.requests[3], sim.requests[1]);
        EXPECT_NE(sim.requests[0], sim.requests[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlapTest, ::testing::ValuesIn(kOverlaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiverLinkTest, DeviceRemovedDuringTheWaitFailsTheFetch) {
    SimulatedReceiver sim;
    CountingDevice device(sim);
    LinkFixture f;
    f.link.HidDevice = &device;
    // The timer delays the removal until the wait. Clearing the pointer in the hook itself would
    // do it in the middle of a send.
    device.onSet = [&](const FeatureReport&) { QTimer::singleShot(0, [&] { f.link.HidDevice = nullptr; }); };
    std::uint32_t v = 0;
    EXPECT_FALSE(f.link.READ_I2C(0, v));
    // The first send went through, so its attempt ends with a receive line. The other two find no
    // device and fail at the send, and the command's line closes the log.
    EXPECT_EQ(f.log, QStringList({kReceive, kSend, kSend, QStringLiteral("Ошибка чтения I2C")}));
}

TEST(ReceiverLinkTest, WaitUsesTheLinksClock) {
    // Starts 3 ms before the 32-bit tick count wraps to zero, so a 5 ms wait ends at tick 2 or
    // later. A wait that compared ticks with an end time of 2 would return at once; elapsed time
    // has to be an unsigned difference.
    ManualClock clock(0xFFFFFFFD);
    ReceiverLink link(nullptr, clock);
    // Compares addresses: the link must use the caller's clock itself, as a copy would not advance
    // the one read below.
    EXPECT_EQ(&link.clock(), &clock);
    link.WaitMs(5);
    // The unsigned subtraction gives the right span across the wrap: 2 - 0xFFFFFFFD is 5 modulo
    // 2^32.
    EXPECT_GE(static_cast<quint32>(clock.tickMs() - 0xFFFFFFFDu), 5u);
}

} // namespace
