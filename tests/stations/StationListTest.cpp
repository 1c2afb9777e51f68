#include "support/TestWindow.h"
#include "support/Timeline.h"

#include "receiver/RegisterMap.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kEmpty = 1024;

// The table's mirror of preset k, and what the receiver's own cells hold for it. They differ
// by one channel on purpose: a tuned result then tells which of the two was used.
int tablePreset(int k) {
    return 100 + 10 * k;
}
int receiverPreset(int k) {
    return tablePreset(k) + 1;
}

// The receiver's cells of presets 1 to 6: low byte, high byte.
constexpr std::pair<int, int> kPresetCells[] = {{19, 20}, {21, 22}, {23, 24}, {25, 26}, {27, 28}, {29, 30}};

// Entries 6 to 29 all used: channels 500, 510, ..., 730.
std::vector<int> fullTable() {
    std::vector<int> own(24);
    for (int i = 0; i < 24; ++i)
        own[i] = 500 + 10 * i;
    return own;
}

QString presetName(int k) {
    return QStringLiteral("Пресет %1").arg(k + 1);
}
QString entryName(int i) {
    return QStringLiteral("Станция %1").arg(i + 1);
}

// A window with the simulated receiver attached and the poller held still, so every
// receiver command a test sees comes from the handler under test.
class StationListTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.plug();
        ASSERT_TRUE(tw->Connected);
        tw->TimerUpdateState->stop();
        for (int k = 0; k < 6; ++k) {
            tw.sim->eeprom[kPresetCells[k].first] = channelLowByte(receiverPreset(k));
            tw.sim->eeprom[kPresetCells[k].second] = channelHighByte(receiverPreset(k));
            tw->StationFreqs[k] = tablePreset(k);
            tw->StationNames[k] = presetName(k);
        }
        for (int i = 6; i < 30; ++i) {
            tw->StationFreqs[i] = kEmpty;
            tw->StationNames[i] = entryName(i);
        }
        tw.sim->clearRequests();
    }

    // Fills entries 6, 7, ... with the given values; the rest stay empty.
    void setOwnStations(const std::vector<int>& own) {
        for (std::size_t n = 0; n < own.size(); ++n)
            tw->StationFreqs[6 + n] = own[n];
    }
    void tuneReceiver(std::uint16_t reg3) { tw.sim->registers[REG_CHANNEL] = reg3; }

    std::set<int> tickedItems() {
        std::set<int> ticked;
        for (int i = 0; i < 30; ++i)
            if (tw->MenuChannel_[i]->isChecked())
                ticked.insert(i);
        return ticked;
    }
    std::set<int> hiddenItems() {
        std::set<int> hidden;
        for (int i = 0; i < 30; ++i)
            if (!tw->MenuChannel_[i]->isVisible())
                hidden.insert(i);
        return hidden;
    }
    // Channels the handler sent to the tuner.
    std::set<int> tunedChannels() {
        std::set<int> tuned;
        for (auto [reg, value] : tw.sim->registerWrites())
            if (reg == REG_CHANNEL)
                tuned.insert(value);
        return tuned;
    }

    TestWindow tw;
};

// ---- RefreshStations ----

struct RefreshCase {
    const char* name;
    std::vector<int> own;
    std::uint16_t reg3;
    std::set<int> ticked;
    int current;
    std::set<int> hiddenOwn; // items among 6..29 that are hidden
    bool addEnabled;
    bool editEnabled;
    bool delEnabled;
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.name;
}

std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i)
        s.insert(i);
    return s;
}

std::set<int> with(std::set<int> s, int more) {
    s.insert(more);
    return s;
}

const RefreshCase kRefreshCases[] = {
    {"ChannelInNoEntry", {500, 510}, channelWriteValue(300), {}, -1, range(8, 29), true, false, false},
    // Bits above bit 9 of the register are not part of the channel.
    {"PresetAndEntryShareChannel", {500, 510, 120}, 0xFC00 | 120, {2, 8}, 8, range(9, 29), false, true, true},
    {"PresetOnly", {500}, channelWriteValue(110), {1}, 1, range(7, 29), false, true, false},
    {"OwnStation", {500, 510}, channelWriteValue(500), {6}, 6, range(8, 29), false, true, true},
    {"NoRoomForAnother", fullTable(), channelWriteValue(300), {}, -1, {}, false, false, false},
    // A negative value loaded from the settings file is an empty entry, never a match.
    {"NegativeValueIsEmpty",
     {500, -1, 520},
     channelWriteValue(300),
     {},
     -1,
     with(range(9, 29), 7),
     true,
     false,
     false},
};

class RefreshStationsTest : public StationListTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshStationsTest, MarksNameAndButtonsFollowTheTunedChannel) {
    const RefreshCase& c = GetParam();
    setOwnStations(c.own);
    tuneReceiver(c.reg3);
    tw->RefreshStations();

    EXPECT_EQ(tickedItems(), c.ticked);
    EXPECT_EQ(tw->CurrentStation, c.current);
    EXPECT_EQ(hiddenItems(), c.hiddenOwn);

    const QString name = c.current >= 0 ? tw->StationNames[c.current] : QString();
    EXPECT_EQ(tw->CH_NAME->text(), name);
    EXPECT_EQ(tw->FREQ_M->toolTip(), name);
    EXPECT_EQ(tw->FREQ_100K->toolTip(), name);
    EXPECT_EQ(tw->FREQ_10K->toolTip(), name);
    EXPECT_EQ(tw->CHANNEL_ADD->isEnabled(), c.addEnabled);
    EXPECT_EQ(tw->CHANNEL_EDIT->isEnabled(), c.editEnabled);
    EXPECT_EQ(tw->CHANNEL_DEL->isEnabled(), c.delEnabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshStationsTest, ::testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationListTest, FailedChannelReadKeepsThePreviousState) {
    setOwnStations({500, 510, 120});
    tuneReceiver(channelWriteValue(120));
    tw->RefreshStations();
    ASSERT_EQ(tw->CurrentStation, 8);

    // The table changes, but without the tuned channel the marks are not
    // recomputed; only the list of stations follows the table.
    tw->StationFreqs[8] = kEmpty;
    tw.sim->unplugged = true;
    tw->RefreshStations();

    EXPECT_EQ(tickedItems(), (std::set<int>{2, 8}));
    EXPECT_EQ(tw->CurrentStation, 8);
    EXPECT_FALSE(tw->MenuChannel_[8]->isVisible());
    EXPECT_TRUE(tw->MenuChannel_[7]->isVisible());
    EXPECT_EQ(tw->CH_NAME->text(), entryName(8));
    EXPECT_TRUE(tw->CHANNEL_DEL->isEnabled());
    EXPECT_FALSE(tw->CHANNEL_ADD->isEnabled());
}

// ---- the menu ----

TEST_F(StationListTest, WithoutReceiverTheMenuStillListsTheStoredStations) {
    setOwnStations({500, 510});
    tw.sim->unplugged = true;
    tw->Menu_Channel(tw->MenuChannel);
    EXPECT_TRUE(tw->MenuChannel_[6]->isVisible());
    EXPECT_TRUE(tw->MenuChannel_[7]->isVisible());
    EXPECT_FALSE(tw->MenuChannel_[8]->isVisible());
}

TEST_F(StationListTest, OpeningTheMenuRefreshesCaptionsAndHidesEmptyItems) {
    setOwnStations({500, 510, kEmpty, 530});
    tw->StationNames[7] = QStringLiteral("Маяк");
    tw->StationNames[9] = QString();
    for (QAction* item : tw->MenuChannel_)
        item->setText(QStringLiteral("прежнее"));
    tuneReceiver(channelWriteValue(510));

    tw->Menu_Channel(tw->MenuChannel);

    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(tw->MenuChannel_[i]->text(), tw->StationNames[i]) << "item " << i;
    EXPECT_EQ(hiddenItems(), with(range(10, 29), 8));
    EXPECT_EQ(tickedItems(), std::set<int>{7});
    EXPECT_EQ(tw->CH_NAME->text(), QStringLiteral("Маяк"));
    EXPECT_TRUE(tunedChannels().empty());
}

struct MenuClickCase {
    int item;
    int expected;
};

void PrintTo(const MenuClickCase& c, std::ostream* os) {
    *os << "item " << c.item;
}

class MenuClickTest : public StationListTest, public ::testing::WithParamInterface<MenuClickCase> {};

// Preset items tune what the receiver holds in its cells; the others tune the table's channel.
TEST_P(MenuClickTest, ClickTunesTheEntry) {
    setOwnStations({500, 510, 520});
    tuneReceiver(channelWriteValue(300));

    tw->Menu_Channel(tw->MenuChannel_[GetParam().item]);

    const int expected = GetParam().expected;
    EXPECT_EQ(tw.sim->channel(), expected);
    EXPECT_EQ(tunedChannels(), std::set<int>{channelWriteValue(expected)});
    EXPECT_EQ(tw.sim->eeprom[EE_CHANNEL_LOW], channelLowByte(expected));
    EXPECT_EQ(tw.sim->eeprom[EE_CHANNEL_HIGH], channelHighByte(expected));
    EXPECT_EQ(tw->MenuChannel_[GetParam().item]->text(), tw->StationNames[GetParam().item]);
}

INSTANTIATE_TEST_SUITE_P(Items, MenuClickTest,
                         ::testing::Values(MenuClickCase{0, receiverPreset(0)},
                                           MenuClickCase{5, receiverPreset(5)}, MenuClickCase{6, 500},
                                           MenuClickCase{8, 520}));

// ---- the station switch ----

struct RingCase {
    const char* name;
    bool up;
    std::vector<int> own;
    int tuned;
    int expected;
};

void PrintTo(const RingCase& c, std::ostream* os) {
    *os << c.name;
}

const RingCase kRingCases[] = {
    {"DownFromNoEntryTunesEntry0FromTable", false, {500, 510, 520}, 300, tablePreset(0)},
    {"DownFromPreset1", false, {500, 510, 520}, tablePreset(0), receiverPreset(1)},
    {"DownFromPreset5", false, {500, 510, 520}, tablePreset(4), receiverPreset(5)},
    {"DownFromPreset6ToEntry6", false, {500, 510, 520}, tablePreset(5), 500},
    {"DownFromPreset6WithoutOwnStations", false, {}, tablePreset(5), receiverPreset(0)},
    {"DownFromLastUsedEntryWraps", false, {500, 510, 520}, 520, receiverPreset(0)},
    {"DownFromEntry29Wraps", false, fullTable(), 730, receiverPreset(0)},
    // Preset 3's channel also in entry 8: down starts from the highest entry holding it.
    {"DownFromSharedStartsAtHighest", false, {500, 510, tablePreset(2), 530}, tablePreset(2), 530},
    {"DownFromSharedWithEntry6", false, {tablePreset(2), 510, 520}, tablePreset(2), 510},
    {"UpFromPreset1ToLastOwnStation", true, {500, 510, 520}, tablePreset(0), 520},
    {"UpFromPreset1WithoutOwnStations", true, {}, tablePreset(0), receiverPreset(5)},
    {"UpFromPreset2", true, {500, 510, 520}, tablePreset(1), receiverPreset(0)},
    {"UpFromPreset6", true, {500, 510, 520}, tablePreset(5), receiverPreset(4)},
    {"UpFromEntry6ToPreset6", true, {500, 510, 520}, 500, receiverPreset(5)},
    {"UpFromEntry8", true, {500, 510, 520}, 520, 510},
    {"UpFromEntry29", true, fullTable(), 730, 720},
    {"UpFromNoEntry", true, {500, 510, 520}, 300, receiverPreset(5)},
    // Up starts from the lowest tick among items 0 to 6.
    {"UpFromSharedStartsAtLowest", true, {500, 510, tablePreset(2), 530}, tablePreset(2), receiverPreset(1)},
    {"UpFromSharedWithEntry6", true, {tablePreset(2), 510, 520}, tablePreset(2), receiverPreset(1)},
    // A table loaded with a gap: the entry before the current one is empty.
    {"UpAcrossGapTunesPreset6", true, {500, kEmpty, 520}, 520, receiverPreset(5)},
};

class StationSwitchTest : public StationListTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(StationSwitchTest, TunesExactlyTheNeighbourInTheRing) {
    const RingCase& c = GetParam();
    setOwnStations(c.own);
    tuneReceiver(channelWriteValue(c.tuned));

    if (c.up)
        tw->ChangeChannelUp(tw->ChangeChannel);
    else
        tw->ChangeChannelDown(tw->ChangeChannel);

    EXPECT_EQ(tw.sim->channel(), c.expected);
    EXPECT_EQ(tunedChannels(), std::set<int>{channelWriteValue(c.expected)});
    EXPECT_EQ(tw.sim->eeprom[EE_CHANNEL_LOW], channelLowByte(c.expected));
    EXPECT_EQ(tw.sim->eeprom[EE_CHANNEL_HIGH], channelHighByte(c.expected));
    EXPECT_TRUE(tw->ChangeChannel->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ring, StationSwitchTest, ::testing::ValuesIn(kRingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationListTest, SwitchIsDisabledForTheStepAndItsPause) {
    setOwnStations({500});
    tuneReceiver(channelWriteValue(tablePreset(5)));
    bool enabledDuringPause = true;
    QTimer::singleShot(100, tw.w.get(), [&] { enabledDuringPause = tw->ChangeChannel->isEnabled(); });

    tw->ChangeChannelDown(tw->ChangeChannel);

    EXPECT_FALSE(enabledDuringPause);
    EXPECT_TRUE(tw->ChangeChannel->isEnabled());
    EXPECT_EQ(tw.sim->channel(), 500);
}

// Both directions keep the button disabled for 250 ms after the tune's last
// request, measured on the program's clock from the receiver's request times.
struct PauseCase {
    const char* name;
    bool up;
    int tuned;
    int expected;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class SwitchPauseTest : public StationListTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(SwitchPauseTest, TheButtonComesBack250MsAfterTheTune) {
    const PauseCase& c = GetParam();
    setOwnStations({500});
    tuneReceiver(channelWriteValue(c.tuned));
    // No poll may fall into the pause and blur where the tune ended.
    tw->UpdateStateInterval = 600000;
    tw->TimerUpdateState->setInterval(600000);
    EnabledTimeline enabled(tw->ChangeChannel);

    if (c.up)
        tw->ChangeChannelUp(tw->ChangeChannel);
    else
        tw->ChangeChannelDown(tw->ChangeChannel);

    ASSERT_EQ(tw.sim->channel(), c.expected);
    ASSERT_EQ(enabled.changes.size(), 2u);
    EXPECT_FALSE(enabled.changes[0].second);
    EXPECT_TRUE(enabled.changes[1].second);
    ASSERT_FALSE(tw.sim->requestTimes.empty());
    EXPECT_GE(static_cast<quint32>(enabled.changes[1].first - tw.sim->requestTimes.back()), 250u);
}

INSTANTIATE_TEST_SUITE_P(Directions, SwitchPauseTest,
                         ::testing::Values(PauseCase{"Down", false, tablePreset(5), 500},
                                           PauseCase{"Up", true, 500, receiverPreset(5)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationListTest, SwitchWithoutReceiverStillReenablesTheButton) {
    setOwnStations({500});
    tw.sim->unplugged = true;
    tw->ChangeChannelDown(tw->ChangeChannel);
    EXPECT_TRUE(tw->ChangeChannel->isEnabled());
    tw->ChangeChannelUp(tw->ChangeChannel);
    EXPECT_TRUE(tw->ChangeChannel->isEnabled());
}

// ---- add ----

struct AddCase {
    const char* name;
    std::vector<int> own;
    bool confirm;
    bool receiverAnswers;
    int entry;         // the entry offered, -1 when nothing may be added
    QString nameAfter; // of that entry
    int channelAfter;  // of that entry
};

void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

const AddCase kAddCases[] = {
    {"FillsFirstEmptyEntry", {500, 510}, true, true, 8, QStringLiteral("Новая"), 300},
    {"FillsGapFirst", {500, kEmpty, 520}, true, true, 7, QStringLiteral("Новая"), 300},
    {"CancelledChangesNothing", {500, 510}, false, true, 8, entryName(8), kEmpty},
    // The name typed is kept, but without the tuned channel the entry stays empty.
    {"ChannelReadFails", {500, 510}, true, false, 8, QStringLiteral("Новая"), kEmpty},
    {"NoRoom", fullTable(), true, true, -1, QString(), 0},
};

class AddStationTest : public StationListTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddStationTest, AddsTheTunedChannelUnderTheTypedName) {
    const AddCase& c = GetParam();
    setOwnStations(c.own);
    tuneReceiver(channelWriteValue(300));
    tw.dialogs.inputAnswers.push_back({c.confirm, QStringLiteral("Новая")});
    tw.sim->unplugged = !c.receiverAnswers;
    const auto before = tw->StationFreqs;

    tw->CHANNEL__ADD(tw->CHANNEL_ADD);

    if (c.entry < 0) {
        EXPECT_TRUE(tw.dialogs.questions.isEmpty());
        EXPECT_TRUE(tw.sim->requests.empty()) << "no poll either";
        EXPECT_EQ(tw->StationFreqs, before);
        return;
    }
    EXPECT_EQ(tw.dialogs.questions,
              QStringList{QStringLiteral("Добавление радиостанции|Введите имя|") + entryName(c.entry)});
    EXPECT_EQ(tw->StationNames[c.entry], c.nameAfter);
    EXPECT_EQ(tw->StationFreqs[c.entry], c.channelAfter);
    auto others = tw->StationFreqs;
    others[c.entry] = before[c.entry];
    EXPECT_EQ(others, before);
    if (c.receiverAnswers && c.confirm) {
        // The poll right after shows the new station at once.
        EXPECT_EQ(tw->CurrentStation, c.entry);
        EXPECT_EQ(tw->CH_NAME->text(), c.nameAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddStationTest, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- rename ----

TEST_F(StationListTest, RenamingAPresetChangesOnlyItsNameInTheProgram) {
    tuneReceiver(channelWriteValue(tablePreset(1)));
    tw->RefreshStations();
    tw.dialogs.inputAnswers.push_back({true, QStringLiteral("Моя волна")});

    tw->CHANNEL__EDIT(tw->CHANNEL_EDIT);

    EXPECT_EQ(tw.dialogs.questions,
              QStringList{QStringLiteral("Переименование радиостанции|Введите новое имя|") + presetName(1)});
    EXPECT_EQ(tw->StationNames[1], QStringLiteral("Моя волна"));
    EXPECT_EQ(tw->StationFreqs[1], tablePreset(1));
    EXPECT_TRUE(tw.sim->eepromWrites().empty());
    EXPECT_EQ(tw->CH_NAME->text(), QStringLiteral("Моя волна"));
}

TEST_F(StationListTest, CancelledRenameKeepsTheName) {
    setOwnStations({500});
    tuneReceiver(channelWriteValue(500));
    tw->RefreshStations();
    tw.dialogs.inputAnswers.push_back({false, QStringLiteral("Другое")});

    tw->CHANNEL__EDIT(tw->CHANNEL_EDIT);

    EXPECT_EQ(tw.dialogs.questions.size(), 1);
    EXPECT_EQ(tw->StationNames[6], entryName(6));
}

TEST_F(StationListTest, RenameWithoutCurrentStationAsksNothing) {
    tuneReceiver(channelWriteValue(300));
    tw->RefreshStations();
    tw->CHANNEL__EDIT(tw->CHANNEL_EDIT);
    EXPECT_TRUE(tw.dialogs.questions.isEmpty());
}

// ---- delete ----

class DeleteStationTest : public StationListTest {
protected:
    void SetUp() override {
        StationListTest::SetUp();
        setOwnStations({500, 510, 520, 530});
        // Entry 29 used as well (a table loaded with a gap), so its emptying shows.
        tw->StationFreqs[29] = 730;
        tw->StationNames[29] = QStringLiteral("Последняя");
        tuneReceiver(channelWriteValue(510));
        tw->RefreshStations();
        ASSERT_EQ(tw->CurrentStation, 7);
        tw->show();
        names = tw->StationNames;
        freqs = tw->StationFreqs;
    }

    std::array<QString, 30> names;
    std::array<std::int32_t, 30> freqs;
};

TEST_F(DeleteStationTest, YesMovesLaterEntriesDownAndEmptiesTheLast) {
    tw.dialogs.yesNoAnswers.push_back(true);

    tw->CHANNEL__DEL(tw->CHANNEL_DEL);

    EXPECT_EQ(tw.dialogs.questions,
              QStringList{QStringLiteral("Удаление радиостанции|Удалить \"Станция 8\"?")});
    for (int j = 7; j < 29; ++j) {
        EXPECT_EQ(tw->StationNames[j], names[j + 1]) << "entry " << j;
        EXPECT_EQ(tw->StationFreqs[j], freqs[j + 1]) << "entry " << j;
    }
    EXPECT_EQ(tw->StationFreqs[9], kEmpty); // took entry 10's contents
    EXPECT_EQ(tw->StationNames[28], QStringLiteral("Последняя"));
    EXPECT_EQ(tw->StationFreqs[28], 730);
    EXPECT_EQ(tw->StationNames[29], QStringLiteral("Радиостанция 30"));
    EXPECT_EQ(tw->StationFreqs[29], kEmpty);
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(tw->StationFreqs[j], freqs[j]);

    // The poll found the deleted channel nowhere (-1); the index is then one lower still, so a
    // rename or another delete does nothing until the next refresh.
    EXPECT_EQ(tw->CurrentStation, -2);
    tw->CHANNEL__DEL(tw->CHANNEL_DEL);
    EXPECT_EQ(tw.dialogs.questions.size(), 1);

    EXPECT_TRUE(tw->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(tw->isVisible());
}

TEST_F(DeleteStationTest, NoKeepsTheTableAndTheWindowOnTop) {
    tw.dialogs.yesNoAnswers.push_back(false);

    tw->CHANNEL__DEL(tw->CHANNEL_DEL);

    EXPECT_EQ(tw.dialogs.questions.size(), 1);
    EXPECT_EQ(tw->StationNames, names);
    EXPECT_EQ(tw->StationFreqs, freqs);
    EXPECT_EQ(tw->CurrentStation, 7);
    EXPECT_TRUE(tw->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(tw->isVisible());
}

TEST_F(DeleteStationTest, PresetsCannotBeDeleted) {
    tuneReceiver(channelWriteValue(tablePreset(3)));
    tw->RefreshStations();
    ASSERT_EQ(tw->CurrentStation, 3);
    tw.dialogs.yesNoAnswers.push_back(true);

    tw->CHANNEL__DEL(tw->CHANNEL_DEL);

    EXPECT_TRUE(tw.dialogs.questions.isEmpty());
    EXPECT_EQ(tw->StationFreqs, freqs);
}

} // namespace
