#include "support/TestWindow.h"
#include "support/Timeline.h"

#include "receiver/RegisterMap.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <utility>
#include <vector>

namespace {

const QColor kRed(255, 0, 0);
const QColor kNavy(0, 0, 128);

// The receiver's cells of presets 1 to 6: low byte, high byte.
constexpr std::array<std::pair<int, int>, 6> kPresetCells = {
    {{19, 20}, {21, 22}, {23, 24}, {25, 26}, {27, 28}, {29, 30}}};

// Passes the first `okSends` requests to the simulated receiver, then fails every send: a
// receiver that stops answering in the middle of a read or save.
class FailingAfterDevice : public HidFeatureDevice {
public:
    FailingAfterDevice(std::shared_ptr<SimulatedReceiver> sim, int okSends)
        : m_sim(std::move(sim)), m_okSends(okSends) {}

    QString VendorName() const override { return m_sim->VendorName(); }
    bool OpenFile() override { return m_sim->OpenFile(); }
    void CloseFile() override { m_sim->CloseFile(); }
    bool SetFeature(const FeatureReport& report) override {
        if (m_okSends <= 0)
            return false;
        --m_okSends;
        return m_sim->SetFeature(report);
    }
    bool GetFeature(FeatureReport& report) override { return m_sim->GetFeature(report); }

private:
    std::shared_ptr<SimulatedReceiver> m_sim;
    int m_okSends;
};

// Records whether a group turned red while a handler ran (the flash pumps events).
class ColorProbe {
public:
    ColorProbe(TestWindow& tw, QWidget* group) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this, &tw, group] { m_sawRed = m_sawRed || tw->groupColor(group) == kRed; });
        m_timer.start();
    }
    bool sawRed() const { return m_sawRed; }

private:
    QTimer m_timer;
    bool m_sawRed = false;
};

class PresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.plug();
        ASSERT_TRUE(tw->Connected);
        tw->TimerUpdateState->stop();
        tw.sim->clearRequests();
    }
    void TearDown() override { tw->Link.HidDevice = tw.sim.get(); }

    void setReceiverPreset(int k, int value) {
        tw.sim->eeprom[kPresetCells[k].first] = value & 0xFF;
        tw.sim->eeprom[kPresetCells[k].second] = (value >> 8) & 0xFF;
    }
    void setEdits(const std::array<QString, 6>& texts) {
        for (int k = 0; k < 6; ++k)
            tw->CHANNEL_USBn[k]->setText(texts[k]);
    }
    std::array<QString, 6> edits() {
        std::array<QString, 6> texts;
        for (int k = 0; k < 6; ++k)
            texts[k] = tw->CHANNEL_USBn[k]->text();
        return texts;
    }
    std::array<std::int32_t, 6> presetEntries() {
        std::array<std::int32_t, 6> v{};
        std::copy_n(tw->StationFreqs.begin(), 6, v.begin());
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

    TestWindow tw;
};

// ---- read ----

TEST_F(PresetsTest, ReadShowsEachPresetInMegahertzAndMirrorsItInTheTable) {
    const std::array<int, 6> stored = {0x01E2, 0, 481, 880, 1023, 0xFFFF};
    for (int k = 0; k < 6; ++k)
        setReceiverPreset(k, stored[k]);

    tw->CHANNEL__USB__READ(tw->CHANNEL_USB_READ);

    EXPECT_EQ(edits(), (std::array<QString, 6>{"88,1", "64", "88,05", "108", "115,15", "3340,8"}));
    EXPECT_EQ(presetEntries(), (std::array<std::int32_t, 6>{482, 0, 481, 880, 1023, 65535}));
    EXPECT_TRUE(tw.sim->eepromWrites().empty());
    EXPECT_EQ(tw->groupColor(tw->CHANNEL_USB), kNavy);
}

struct ReadFailureCase {
    const char* name;
    int okSends;
    int presetsRead;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PresetReadFailureTest : public PresetsTest, public ::testing::WithParamInterface<ReadFailureCase> {};

// Presets before the failing one take their new values; from it on, edits and table keep theirs.
TEST_P(PresetReadFailureTest, StopsAtTheFailingPresetWithARedFlash) {
    const ReadFailureCase& c = GetParam();
    for (int k = 0; k < 6; ++k) {
        setReceiverPreset(k, 600 + k);
        tw->StationFreqs[k] = 7;
    }
    setEdits({"70", "70", "70", "70", "70", "70"});
    FailingAfterDevice device(tw.sim, c.okSends);
    tw->Link.HidDevice = &device;
    ColorProbe probe(tw, tw->CHANNEL_USB);
    ColorTimeline colors(tw->CHANNEL_USB);

    tw->CHANNEL__USB__READ(tw->CHANNEL_USB_READ);

    EXPECT_GE(colors.firstSpell(kRed), 500);

    for (int k = 0; k < 6; ++k) {
        const bool read = k < c.presetsRead;
        EXPECT_EQ(tw->CHANNEL_USBn[k]->text(), read ? channelToText(600 + k) : QStringLiteral("70")) << k;
        EXPECT_EQ(tw->StationFreqs[k], read ? 600 + k : 7) << k;
    }
    EXPECT_TRUE(probe.sawRed());
    EXPECT_EQ(tw->groupColor(tw->CHANNEL_USB), kNavy);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetReadFailureTest,
                         ::testing::Values(ReadFailureCase{"NoReceiver", 0, 0},
                                           ReadFailureCase{"HighByteOfPreset3", 5, 2},
                                           ReadFailureCase{"LowByteOfPreset6", 10, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- save ----

TEST_F(PresetsTest, SaveWritesLowThenHighByteOfEveryPreset) {
    // 64,1 is the text that plain double arithmetic gets wrong; 88,07 is cut, not rounded.
    setEdits({"64", "64,1", "88,07", "88,1", "108", "108,00"});

    tw->CHANNEL__USB__SAVE(tw->CHANNEL_USB_SAVE);

    const std::vector<int> channels = {0, 2, 481, 482, 880, 880};
    EXPECT_EQ(tw.sim->eepromWrites(), presetWrites(channels));
    EXPECT_EQ(presetEntries(), (std::array<std::int32_t, 6>{0, 2, 481, 482, 880, 880}));
    EXPECT_TRUE(tw.dialogs.messages.isEmpty());
    EXPECT_EQ(tw->groupColor(tw->CHANNEL_USB), kNavy);
}

TEST_F(PresetsTest, ReadThenSaveWritesBackTheSameBytesForEveryBandChannel) {
    // Six channels per round keeps the whole band within a few seconds.
    for (int first = 0; first <= kMaxChannel; first += 6) {
        std::vector<int> channels(6);
        for (int k = 0; k < 6; ++k)
            channels[k] = std::min(first + k, kMaxChannel);
        for (int k = 0; k < 6; ++k)
            setReceiverPreset(k, channels[k]);

        tw->CHANNEL__USB__READ(tw->CHANNEL_USB_READ);
        tw.sim->clearRequests();
        tw->CHANNEL__USB__SAVE(tw->CHANNEL_USB_SAVE);

        ASSERT_EQ(tw.sim->eepromWrites(), presetWrites(channels)) << "channels from " << first;
        ASSERT_TRUE(tw.dialogs.messages.isEmpty()) << "channels from " << first;
    }
}

struct RefusedCase {
    const char* name;
    QString text;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedTextTest : public PresetsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTextTest, RefusedTextStopsTheSaveBeforeAnyWrite) {
    setEdits({"88,1", "90", "100,5", GetParam().text, "107,95", "64"});
    for (int k = 0; k < 6; ++k)
        tw->StationFreqs[k] = 7;
    ColorProbe probe(tw, tw->CHANNEL_USB);

    tw->CHANNEL__USB__SAVE(tw->CHANNEL_USB_SAVE);

    EXPECT_EQ(tw.dialogs.messages,
              QStringList{QStringLiteral("Недопустимое значение частоты радиостанции 4!")});
    EXPECT_TRUE(tw.sim->eepromWrites().empty());
    EXPECT_EQ(presetEntries(), (std::array<std::int32_t, 6>{7, 7, 7, 7, 7, 7}));
    EXPECT_TRUE(probe.sawRed());
    EXPECT_EQ(tw->groupColor(tw->CHANNEL_USB), kNavy);
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedTextTest,
                         ::testing::Values(RefusedCase{"Empty", QString()}, RefusedCase{"BelowBand", "63,99"},
                                           RefusedCase{"AboveBand", "108,05"},
                                           RefusedCase{"ErasedCells", "3340,8"},
                                           RefusedCase{"Letters", "abc"},
                                           RefusedCase{"TwoSeparators", "88,5,1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetsTest, RefusalNamesTheFirstBadPreset) {
    setEdits({"88,1", "", "100,5", "90", "200", "64"});
    tw->CHANNEL__USB__SAVE(tw->CHANNEL_USB_SAVE);
    EXPECT_EQ(tw.dialogs.messages,
              QStringList{QStringLiteral("Недопустимое значение частоты радиостанции 2!")});
    EXPECT_TRUE(tw.sim->eepromWrites().empty());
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

class PresetSaveFailureTest : public PresetsTest, public ::testing::WithParamInterface<SaveFailureCase> {};

// Presets before the failing one are written; the failing one is already in the table, perhaps
// not in the receiver; later ones are untouched everywhere.
TEST_P(PresetSaveFailureTest, StopsAtTheFailingWriteWithARedFlash) {
    const SaveFailureCase& c = GetParam();
    for (int k = 0; k < 6; ++k) {
        setReceiverPreset(k, 0);
        tw->StationFreqs[k] = 7;
    }
    setEdits({"88,1", "90", "100,5", "101", "107,95", "108"});
    const std::vector<int> channels = {482, 520, 730, 740, 879, 880};
    FailingAfterDevice device(tw.sim, c.okSends);
    tw->Link.HidDevice = &device;
    ColorProbe probe(tw, tw->CHANNEL_USB);
    ColorTimeline colors(tw->CHANNEL_USB);

    tw->CHANNEL__USB__SAVE(tw->CHANNEL_USB_SAVE);

    EXPECT_GE(colors.firstSpell(kRed), 500);

    auto expectedWrites = presetWrites({channels.begin(), channels.begin() + c.presetsWritten});
    if (c.lowOfNextWritten)
        expectedWrites.emplace_back(kPresetCells[c.presetsWritten].first, channels[c.presetsWritten] & 0xFF);
    EXPECT_EQ(tw.sim->eepromWrites(), expectedWrites);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(tw->StationFreqs[k], k <= c.presetsWritten ? channels[k] : 7) << k;
    EXPECT_TRUE(probe.sawRed());
    EXPECT_EQ(tw->groupColor(tw->CHANNEL_USB), kNavy);
    EXPECT_TRUE(tw.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetSaveFailureTest,
                         ::testing::Values(SaveFailureCase{"NoReceiver", 0, 0, false},
                                           SaveFailureCase{"HighByteOfPreset3", 5, 2, true},
                                           SaveFailureCase{"LowByteOfPreset6", 10, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- key filter ----

TEST(PresetKeyFilter, OnlyDigitsBackspaceCommaAndPointReachTheEdits) {
    TestWindow tw;
    for (int key : std::initializer_list<int>{'0', '5', '9', 8, ',', '.'})
        EXPECT_TRUE(tw->CHANNEL_USB_KeyPress(tw->CHANNEL_USBn[0], key)) << key;
    for (int key : std::initializer_list<int>{'-', '+', 'a', 'e', ' ', 13, 0x0431 /* б */})
        EXPECT_FALSE(tw->CHANNEL_USB_KeyPress(tw->CHANNEL_USBn[0], key)) << key;
}

TEST(PresetKeyFilter, TypedLettersNeverReachTheEdit) {
    TestWindow tw;
    QLineEdit* edit = tw->CHANNEL_USBn[2];
    edit->setFocus();
    auto type = [edit](Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
    };
    type(Qt::Key_8, "8");
    type(Qt::Key_A, "a");
    type(Qt::Key_8, "8");
    type(Qt::Key_Plus, "+");
    type(Qt::Key_Minus, "-");
    type(Qt::Key_Comma, ",");
    type(Qt::Key_1, "1");
    type(Qt::Key_5, "5");
    type(Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit->text(), QStringLiteral("88,1"));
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
    tw->CHANNEL__USB__READ(tw->CHANNEL_USB_READ);
    EXPECT_EQ(edits()[0], "88" + sep + "1");
    EXPECT_EQ(edits()[3], QStringLiteral("108"));

    // Preset 3 retyped with the other separator: 64.5 or 64,5 is channel 10.
    QLineEdit* edit = tw->CHANNEL_USBn[2];
    edit->clear();
    for (const QString& typed :
         {QStringLiteral("6"), QStringLiteral("4"), sep == "," ? QStringLiteral(".") : QStringLiteral(","),
          QStringLiteral("5")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text().size(), 4) << edit->text().toStdString();

    tw.sim->clearRequests();
    tw->CHANNEL__USB__SAVE(tw->CHANNEL_USB_SAVE);
    EXPECT_TRUE(tw.dialogs.messages.isEmpty()) << tw.dialogs.messages.join('|').toStdString();
    const std::array<int, 6> saved{482, 481, 10, 880, 754, 1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(tw.sim->eeprom[presetCell(k)], saved[k] & 0xFF) << k;
        EXPECT_EQ(tw.sim->eeprom[presetCell(k) + 1], saved[k] >> 8) << k;
        EXPECT_EQ(tw->StationFreqs[k], saved[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, PresetLocaleTest,
                         ::testing::Values(QLocale(QLocale::Russian, QLocale::Russia),
                                           QLocale(QLocale::English, QLocale::UnitedStates),
                                           QLocale(QLocale::Arabic, QLocale::Egypt),
                                           QLocale(QLocale::Persian, QLocale::Iran),
                                           QLocale(QLocale::Bengali, QLocale::Bangladesh)),
                         [](const auto& info) { return info.param.name().toStdString(); });

} // namespace
