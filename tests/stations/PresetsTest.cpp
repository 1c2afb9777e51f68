#include "radio/RadioFixture.h"
#include "support/RadioTestAccess.h"

#include "receiver/Commands.h"
#include "receiver/RegisterMap.h"
#include "receiver/ThreadedDevice.h"

#include <QLocale>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The receiver's cells of presets 1 to 6: low byte, high byte.
constexpr std::array<std::pair<int, int>, 6> kPresetCells = {
    {{19, 20}, {21, 22}, {23, 24}, {25, 26}, {27, 28}, {29, 30}}};

// Passes the first `okSends` requests to the simulated receiver, then fails every send: a
// receiver that stops answering in the middle of a read or save.
class FailingAfterDevice : public HidFeatureDevice {
public:
    FailingAfterDevice(std::shared_ptr<SimulatedReceiver> sim, int okSends)
        : m_sim(std::move(sim)), m_okSends(okSends) {}

    QString VendorName() const noexcept override { return m_sim->VendorName(); }
    bool OpenFile() noexcept override { return m_sim->OpenFile(); }
    bool CloseFile() noexcept override { return m_sim->CloseFile(); }
    bool SetFeature(const FeatureReport& report) noexcept override {
        if (m_okSends <= 0)
            return false;
        --m_okSends;
        return m_sim->SetFeature(report);
    }
    bool GetFeature(FeatureReport& report) noexcept override { return m_sim->GetFeature(report); }

private:
    std::shared_ptr<SimulatedReceiver> m_sim;
    int m_okSends;
};

// Records whether the presets were red while a handler ran (the flash pumps events), as a
// view that looks at them now and then would see it.
class TintProbe {
public:
    explicit TintProbe(const StationBook& book) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this, &book] { m_sawRed = m_sawRed || book.presetsTint() == Tint::Red; });
        m_timer.start();
    }
    bool sawRed() const { return m_sawRed; }

private:
    QTimer m_timer;
    bool m_sawRed = false;
};

// The presets' reads and writes pause after each command; their tests jump
// over those pauses unless the flash's real length is what they look at.
class PresetsTest : public RadioAppTest {
protected:
    explicit PresetsTest(Pauses pauses = Pauses::Jump) : RadioAppTest(pauses) {}

    void SetUp() override {
        RadioAppTest::SetUp();
        attach();
    }
    void TearDown() override { RadioTestAccess::link(radio()).HidDevice = ta.sim.get(); }

    void setReceiverPreset(int k, int value) {
        sim().eeprom[kPresetCells[k].first] = value & 0xFF;
        sim().eeprom[kPresetCells[k].second] = (value >> 8) & 0xFF;
    }
    void setTexts(const std::array<QString, 6>& texts) {
        for (int k = 0; k < 6; ++k)
            stations().setPresetText(k, texts[k]);
    }
    std::array<QString, 6> texts() {
        std::array<QString, 6> t;
        for (int k = 0; k < 6; ++k)
            t[k] = stations().presetText(k);
        return t;
    }
    void setPresetEntries(std::int32_t freq) {
        for (int k = 0; k < 6; ++k)
            stations().setEntry(k, stations().name(k), freq);
    }
    std::array<std::int32_t, 6> presetEntries() {
        std::array<std::int32_t, 6> v{};
        for (int k = 0; k < 6; ++k)
            v[k] = stations().freq(k);
        return v;
    }
    // What a save of these channels writes: low then high byte, preset by preset.
    static std::vector<std::pair<int, int>> presetWrites(const std::vector<int>& channels) {
        std::vector<std::pair<int, int>> writes;
        for (std::size_t k = 0; k < channels.size(); ++k) {
            writes.emplace_back(kPresetCells[k].first, channels[k] & 0xFF);
            writes.emplace_back(kPresetCells[k].second, (channels[k] >> 8) & 0xFF);
        }
        return writes;
    }
};

// ---- read ----

TEST_F(PresetsTest, ReadShowsEachPresetInMegahertzAndMirrorsItInTheTable) {
    const std::array<int, 6> stored = {0x01E2, 0, 481, 880, 1023, 0xFFFF};
    for (int k = 0; k < 6; ++k)
        setReceiverPreset(k, stored[k]);
    // The edits show only what is announced.
    std::array<QString, 6> shown;
    QObject context;
    QObject::connect(&stations(), &StationBook::presetTextChanged, &context,
                     [this, &shown](int k) { shown[k] = stations().presetText(k); });

    stations().presetsRead();

    EXPECT_EQ(texts(), (std::array<QString, 6>{"88,1", "64", "88,05", "108", "115,15", "3340,8"}));
    EXPECT_EQ(shown, texts());
    EXPECT_EQ(presetEntries(), (std::array<std::int32_t, 6>{482, 0, 481, 880, 1023, 65535}));
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_EQ(stations().presetsTint(), Tint::Normal);
}

struct ReadFailureCase {
    const char* name;
    int okSends;
    int presetsRead;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PresetReadFailureTest : public PresetsTest, public ::testing::WithParamInterface<ReadFailureCase> {
protected:
    // A view that looks now and then must see the red: real pauses.
    PresetReadFailureTest() : PresetsTest(Pauses::Real) {}
};

// Presets before the failing one take their new values; from it on, texts and table keep theirs.
TEST_P(PresetReadFailureTest, StopsAtTheFailingPresetWithARedFlash) {
    const ReadFailureCase& c = GetParam();
    for (int k = 0; k < 6; ++k)
        setReceiverPreset(k, 600 + k);
    setPresetEntries(7);
    setTexts({"70", "70", "70", "70", "70", "70"});
    FailingAfterDevice device(ta.sim, c.okSends);
    RadioTestAccess::link(radio()).HidDevice = &device;
    TintProbe probe(stations());
    TintTimeline tints(stations());

    stations().presetsRead();

    EXPECT_GE(tints.firstSpell(Tint::Red), 500);

    for (int k = 0; k < 6; ++k) {
        const bool read = k < c.presetsRead;
        EXPECT_EQ(stations().presetText(k), read ? channelToText(600 + k) : QStringLiteral("70")) << k;
        EXPECT_EQ(stations().freq(k), read ? 600 + k : 7) << k;
    }
    EXPECT_TRUE(probe.sawRed());
    EXPECT_EQ(stations().presetsTint(), Tint::Normal);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetReadFailureTest,
                         ::testing::Values(ReadFailureCase{"NoReceiver", 0, 0},
                                           ReadFailureCase{"HighByteOfPreset3", 5, 2},
                                           ReadFailureCase{"LowByteOfPreset6", 10, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- save ----

TEST_F(PresetsTest, SaveWritesLowThenHighByteOfEveryPreset) {
    // 64,1 is the text that plain double arithmetic gets wrong; 88,07 is cut, not rounded.
    setTexts({"64", "64,1", "88,07", "88,1", "108", "108,00"});

    stations().presetsSave();

    const std::vector<int> channels = {0, 2, 481, 482, 880, 880};
    EXPECT_EQ(sim().eepromWrites(), presetWrites(channels));
    EXPECT_EQ(presetEntries(), (std::array<std::int32_t, 6>{0, 2, 481, 482, 880, 880}));
    EXPECT_TRUE(ta.dialogs.messages.isEmpty());
    EXPECT_EQ(stations().presetsTint(), Tint::Normal);
}

TEST_F(PresetsTest, ReadThenSaveWritesBackTheSameBytesForEveryBandChannel) {
    // Six channels per round keeps the whole band within a few seconds.
    for (int first = 0; first <= kMaxChannel; first += 6) {
        std::vector<int> channels(6);
        for (int k = 0; k < 6; ++k)
            channels[k] = std::min(first + k, kMaxChannel);
        for (int k = 0; k < 6; ++k)
            setReceiverPreset(k, channels[k]);

        stations().presetsRead();
        sim().clearRequests();
        stations().presetsSave();

        ASSERT_EQ(sim().eepromWrites(), presetWrites(channels)) << "channels from " << first;
        ASSERT_TRUE(ta.dialogs.messages.isEmpty()) << "channels from " << first;
    }
}

struct RefusedCase {
    const char* name;
    QString text;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedTextTest : public PresetsTest, public ::testing::WithParamInterface<RefusedCase> {
protected:
    // A view that looks now and then must see the red: real pauses.
    RefusedTextTest() : PresetsTest(Pauses::Real) {}
};

TEST_P(RefusedTextTest, RefusedTextStopsTheSaveBeforeAnyWrite) {
    setTexts({"88,1", "90", "100,5", GetParam().text, "107,95", "64"});
    setPresetEntries(7);
    TintProbe probe(stations());

    stations().presetsSave();

    EXPECT_EQ(ta.dialogs.messages,
              QStringList{QStringLiteral("Недопустимое значение частоты радиостанции 4!")});
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_EQ(presetEntries(), (std::array<std::int32_t, 6>{7, 7, 7, 7, 7, 7}));
    EXPECT_TRUE(probe.sawRed());
    EXPECT_EQ(stations().presetsTint(), Tint::Normal);
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedTextTest,
                         ::testing::Values(RefusedCase{"Empty", QString()}, RefusedCase{"BelowBand", "63,99"},
                                           RefusedCase{"AboveBand", "108,05"},
                                           RefusedCase{"ErasedCells", "3340,8"},
                                           RefusedCase{"Letters", "abc"},
                                           RefusedCase{"TwoSeparators", "88,5,1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetsTest, RefusalNamesTheFirstBadPreset) {
    setTexts({"88,1", "", "100,5", "90", "200", "64"});
    stations().presetsSave();
    EXPECT_EQ(ta.dialogs.messages,
              QStringList{QStringLiteral("Недопустимое значение частоты радиостанции 2!")});
    EXPECT_TRUE(sim().eepromWrites().empty());
}

struct SaveFailureCase {
    const char* name;
    int okSends;
    int presetsWritten; // completely
    bool lowOfNextWritten;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PresetSaveFailureTest : public PresetsTest, public ::testing::WithParamInterface<SaveFailureCase> {
protected:
    // A view that looks now and then must see the red: real pauses.
    PresetSaveFailureTest() : PresetsTest(Pauses::Real) {}
};

// Presets before the failing one are written; the failing one is already in the table, perhaps
// not in the receiver; later ones are untouched everywhere.
TEST_P(PresetSaveFailureTest, StopsAtTheFailingWriteWithARedFlash) {
    const SaveFailureCase& c = GetParam();
    for (int k = 0; k < 6; ++k)
        setReceiverPreset(k, 0);
    setPresetEntries(7);
    setTexts({"88,1", "90", "100,5", "101", "107,95", "108"});
    const std::vector<int> channels = {482, 520, 730, 740, 879, 880};
    FailingAfterDevice device(ta.sim, c.okSends);
    RadioTestAccess::link(radio()).HidDevice = &device;
    TintProbe probe(stations());
    TintTimeline tints(stations());

    stations().presetsSave();

    EXPECT_GE(tints.firstSpell(Tint::Red), 500);

    auto expectedWrites = presetWrites({channels.begin(), channels.begin() + c.presetsWritten});
    if (c.lowOfNextWritten)
        expectedWrites.emplace_back(kPresetCells[c.presetsWritten].first, channels[c.presetsWritten] & 0xFF);
    EXPECT_EQ(sim().eepromWrites(), expectedWrites);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(stations().freq(k), k <= c.presetsWritten ? channels[k] : 7) << k;
    EXPECT_TRUE(probe.sawRed());
    EXPECT_EQ(stations().presetsTint(), Tint::Normal);
    EXPECT_TRUE(ta.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetSaveFailureTest,
                         ::testing::Values(SaveFailureCase{"NoReceiver", 0, 0, false},
                                           SaveFailureCase{"HighByteOfPreset3", 5, 2, true},
                                           SaveFailureCase{"LowByteOfPreset6", 10, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- key filter ----

TEST(PresetKeyFilter, OnlyDigitsBackspaceCommaAndPointReachTheTexts) {
    for (int key : std::initializer_list<int>{'0', '5', '9', 8, ',', '.'})
        EXPECT_TRUE(StationBook::presetKeyPress(key)) << key;
    for (int key : std::initializer_list<int>{'-', '+', 'a', 'e', ' ', 13, 0x0431 /* б */})
        EXPECT_FALSE(StationBook::presetKeyPress(key)) << key;
}

// ---- locales ----

// The program follows the system's locale; a test switches it for its own time only.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : m_before(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

class PresetLocaleTest : public PresetsTest, public ::testing::WithParamInterface<QLocale> {};

// Presets read under any locale show 0-9 and the locale's separator, take either separator key,
// and save back to the bytes they came from.
TEST_P(PresetLocaleTest, ReadTypeAndSaveUnderTheLocale) {
    const LocaleScope scope(GetParam());
    const QString sep = QLocale().decimalPoint();
    const std::array<int, 6> channels{482, 481, 0, 880, 754, 1};
    for (int k = 0; k < 6; ++k)
        setReceiverPreset(k, channels[k]);
    stations().presetsRead();
    EXPECT_EQ(texts()[0], "88" + sep + "1");
    EXPECT_EQ(texts()[3], QStringLiteral("108"));

    // Preset 3 retyped with the other separator: 64.5 or 64,5 is channel 10. Every key
    // passes the filter, so the text holds all four.
    QString typed;
    for (const QString& key : {QStringLiteral("6"), QStringLiteral("4"),
                               sep == "," ? QStringLiteral(".") : QStringLiteral(","), QStringLiteral("5")}) {
        ASSERT_TRUE(StationBook::presetKeyPress(key.at(0).unicode())) << key.toStdString();
        typed += key;
    }
    stations().setPresetText(2, typed);
    EXPECT_EQ(stations().presetText(2), typed);

    sim().clearRequests();
    stations().presetsSave();
    EXPECT_TRUE(ta.dialogs.messages.isEmpty()) << ta.dialogs.messages.join('|').toStdString();
    const std::array<int, 6> saved{482, 481, 10, 880, 754, 1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(sim().eeprom[presetCell(k)], saved[k] & 0xFF) << k;
        EXPECT_EQ(sim().eeprom[presetCell(k) + 1], saved[k] >> 8) << k;
        EXPECT_EQ(stations().freq(k), saved[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, PresetLocaleTest,
                         ::testing::Values(QLocale(QLocale::Russian, QLocale::Russia),
                                           QLocale(QLocale::English, QLocale::UnitedStates),
                                           QLocale(QLocale::Arabic, QLocale::Egypt),
                                           QLocale(QLocale::Persian, QLocale::Iran),
                                           QLocale(QLocale::Bengali, QLocale::Bangladesh)),
                         [](const auto& info) { return info.param.name().toStdString(); });

// ---- the read at the attach ----

// The receiver as the program drives it, on a thread of its own, with its
// presets set; nothing attached yet.
class PresetsAtAttachTest : public RadioAppTest {
protected:
    explicit PresetsAtAttachTest(Pauses pauses = Pauses::Jump) : RadioAppTest(pauses) {}
    void setReceiverPresets() {
        for (int k = 0; k < 6; ++k) {
            sim().eeprom[kPresetCells[k].first] = (600 + k) & 0xFF;
            sim().eeprom[kPresetCells[k].second] = (600 + k) >> 8;
        }
    }
    bool allRead() {
        for (int k = 0; k < 6; ++k)
            if (stations().presetText(k) != channelToText(600 + k) || stations().presetPending(k))
                return false;
        return true;
    }
    // The first request for `cell` (and only it) goes unanswered.
    void silenceFirstReadOf(int cell) {
        sim().onRequest = [this, cell, done = false](const FeatureReport& r) mutable {
            if (!done && r[1] == command::ReadEeprom && r[2] == cell) {
                done = true;
                sim().failFetches = 1000;
            }
        };
    }
    void retryNow() {
        auto* retry = stations().findChild<QTimer*>(QStringLiteral("presetRetry"));
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->isActive());
        retry->start(1);
    }
};

class SlowPresetsAtAttachTest : public PresetsAtAttachTest {
protected:
    SlowPresetsAtAttachTest() : PresetsAtAttachTest(Pauses::Real) {}
};

// A slow receiver: the poll the attach starts comes while the presets are
// still being read. It waits for them instead of crossing their commands, so
// the presets (and the station they name) are there without a click on the
// read button.
TEST_F(SlowPresetsAtAttachTest, ThePollWaitsForThePresetsOfASlowReceiver) {
    ta.enableLog();
    setReceiverPresets();
    sim().stall(15);
    auto device = std::make_shared<ThreadedDevice>(ta.sim);
    ta.watcher.plug(device);
    ASSERT_TRUE(TestApp::pumpUntil([this] { return radio().connected(); }));
    // A read crossed by the poll would fail and say so in the log.
    TestApp::pumpUntil([this] { return allRead(); });
    sim().stall(0);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(stations().presetText(k), channelToText(600 + k)) << k;
    EXPECT_FALSE(ta.logText().contains(QStringLiteral("Ошибка"))) << ta.logText().toStdString();
}

// A read that fails at the attach leaves the presets not read yet pending,
// and they are read again in the background, without the user's click and
// without a red flash.
TEST_F(PresetsAtAttachTest, AFailedReadIsTriedAgainForThePresetsLeft) {
    setReceiverPresets();
    silenceFirstReadOf(kPresetCells[2].first);
    ta.plug();
    ASSERT_TRUE(radio().connected());
    quietPoller();
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(stations().presetPending(k), k >= 2) << k;
        EXPECT_EQ(stations().presetText(k), k < 2 ? channelToText(600 + k) : QString()) << k;
    }
    // Still silent at the first retry: still pending, tried again later.
    retryNow();
    TestApp::pump(50);
    EXPECT_TRUE(stations().presetPending(2));

    sim().failFetches = 0;
    sim().clearRequests();
    std::vector<Tint> tints;
    QObject::connect(&stations(), &StationBook::presetsTintChanged, &stations(),
                     [&tints](Tint t) { tints.push_back(t); });
    retryNow();
    ASSERT_TRUE(TestApp::pumpUntil([this] { return allRead(); }));
    // Only the presets left were asked for.
    for (const FeatureReport& r : sim().requestsWithCode(command::ReadEeprom))
        EXPECT_GE(r[2], kPresetCells[2].first);
    EXPECT_TRUE(tints.empty());
    EXPECT_FALSE(stations().findChild<QTimer*>(QStringLiteral("presetRetry"))->isActive());
}

// A receiver that leaves takes its pending presets along: nothing is tried
// without it.
TEST_F(PresetsAtAttachTest, NoPresetIsPendingWithoutAReceiver) {
    setReceiverPresets();
    silenceFirstReadOf(kPresetCells[0].first);
    ta.plug();
    ASSERT_TRUE(stations().presetPending(0));
    ta.unplug();
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(stations().presetPending(k)) << k;
    EXPECT_FALSE(stations().findChild<QTimer*>(QStringLiteral("presetRetry"))->isActive());
}

} // namespace
