/*
 * Checks the table of 30 stations, where entries 0 to 5 mirror the receiver's presets and 6 to 29
 * are the user's own, from refreshing and the menu to switching, adding, renaming, deleting and
 * default names. A test fills the table and the simulated receiver, queues the answers for the
 * dialogs, calls a handler, then compares the table, the marks and the commands the receiver
 * recorded. Answers must be queued before the handler runs, because it asks during the call.
 * Rename and delete act on the current station, so a refresh has to find it first; switching and
 * adding are called without one.
 */
#include "radio/RadioFixture.h"
#include "support/Speaking.h"

#include "platform/Language.h"
#include "receiver/RegisterMap.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace {

// The channel takes ten bits of the tuner's register, so the highest is 1023 and an entry holding
// 1024 can never match a tuned one.
constexpr int kEmpty = 1024;

// The table's mirror of preset k, and what the receiver's own cells hold for it. They differ
// by one channel on purpose: a tuned result then tells which of the two was used.
int tablePreset(int k) {
    // Presets take 100, 110, ..., 150, well away from the 500 and up used for own stations, so
    // they meet only where a case wants them to.
    return 100 + 10 * k;
}
// For preset 3, k = 2: the table says 120 and the receiver's cells say 121.
int receiverPreset(int k) {
    return tablePreset(k) + 1;
}

// The receiver's cells of presets 1 to 6: low byte, high byte.
constexpr std::pair<int, int> kPresetCells[] = {{19, 20}, {21, 22}, {23, 24}, {25, 26}, {27, 28}, {29, 30}};

// Entries 6 to 29 all used: channels 500, 510, ..., 730.
std::vector<int> fullTable() {
    // As many values as there are own entries, which leaves no room to add another.
    std::vector<int> own(24);
    for (int i = 0; i < 24; ++i)
        own[i] = 500 + 10 * i;
    return own;
}

// k counts from 0 and the name from 1, so entry 0 is "Пресет 1".
QString presetName(int k) {
    return QStringLiteral("Пресет %1").arg(k + 1);
}
// Entry 6, the first own one, is named "Станция 7".
QString entryName(int i) {
    return QStringLiteral("Станция %1").arg(i + 1);
}

// Notes, on the program's clock, each moment the station switch is enabled or disabled.
class SwitchTimeline {
public:
    // The lambda is mutable because its copy of last carries the previous state from one signal to
    // the next. The clock is held by reference and must outlive this object.
    SwitchTimeline(StationBook& book, const Clock& clock = SystemClock::instance()) {
        bool last = book.switchEnabled();
        QObject::connect(&book, &StationBook::buttonsChanged, &m_context,
                         [this, &book, &clock, last]() mutable {
                             // The signal also covers the other buttons, so an announcement that
                             // leaves the switch as it was is not noted.
                             if (book.switchEnabled() == last)
                                 return;
                             last = book.switchEnabled();
                             changes.emplace_back(clock.tickMs(), last);
                         });
    }

    // Ticks are 32-bit and may wrap, so take the difference of two of them as unsigned.
    std::vector<std::pair<quint32, bool>> changes; // (tick, enabled)

private:
    // Declared last and so destroyed first: the connection is cut before the vector it fills goes
    // away.
    QObject m_context;
};

// The program with the simulated receiver attached and the poller held still, so every
// receiver command a test sees comes from the handler under test.
class StationListTest : public RadioAppTest {
protected:
    void SetUp() override {
        RadioAppTest::SetUp();
        attach();
        // A failed assertion inside attach() or the base SetUp leaves only that function, so it
        // has to be looked for here before the receiver is used.
        if (HasFatalFailure())
            return;
        // Both sides of each preset are filled: the receiver's cells with its own channel, the
        // table with the one a lower.
        for (int k = 0; k < 6; ++k) {
            sim().eeprom[kPresetCells[k].first] = channelLowByte(receiverPreset(k));
            sim().eeprom[kPresetCells[k].second] = channelHighByte(receiverPreset(k));
            stations().setEntry(k, presetName(k), tablePreset(k));
        }
        // Own entries start empty but with distinct names, so a test can tell which entry was
        // offered or moved.
        for (int i = 6; i < 30; ++i)
            stations().setEntry(i, entryName(i), kEmpty);
        // Drops the traffic of attaching, so the recorded requests start with the test's own.
        sim().clearRequests();
    }

    // Fills entries 6, 7, ... with the given values; the rest stay empty.
    void setOwnStations(const std::vector<int>& own) {
        // Takes at most 24 values. A kEmpty or a negative value among them makes a gap in the
        // table.
        for (std::size_t n = 0; n < own.size(); ++n) {
            const int entry = 6 + static_cast<int>(n);
            stations().setEntry(entry, stations().name(entry), own[n]);
        }
    }
    // setEntry() takes the name and the channel together, so each of these two helpers passes the
    // other half back unchanged.
    void setFreq(int entry, int freq) { stations().setEntry(entry, stations().name(entry), freq); }
    void setName(int entry, const QString& name) { stations().setEntry(entry, name, stations().freq(entry)); }
    // Sets the register inside the simulation, as if the receiver were already tuned, so it does
    // not show up among the recorded writes. It takes the raw register value, not a channel
    // number.
    void tuneReceiver(std::uint16_t reg3) { sim().registers[REG_CHANNEL] = reg3; }

    // More than one entry may be marked, as when a preset and an own station share a channel.
    std::set<int> markedEntries() {
        std::set<int> marked;
        for (int i = 0; i < 30; ++i)
            if (stations().marked(i))
                marked.insert(i);
        return marked;
    }
    // Looks at the presets too, so comparing with a range of own entries also shows that no preset
    // was hidden.
    std::set<int> unlistedEntries() {
        std::set<int> unlisted;
        for (int i = 0; i < 30; ++i)
            if (!stations().listed(i))
                unlisted.insert(i);
        return unlisted;
    }
    // A snapshot by value, to be compared with the table after a handler has run.
    std::array<std::int32_t, 30> freqs() {
        std::array<std::int32_t, 30> v{};
        for (int i = 0; i < 30; ++i)
            v[i] = stations().freq(i);
        return v;
    }
    std::array<QString, 30> names() {
        std::array<QString, 30> v;
        for (int i = 0; i < 30; ++i)
            v[i] = stations().name(i);
        return v;
    }
    // Channels the handler sent to the tuner.
    std::set<int> tunedChannels() {
        // Holds raw register values, to be compared with channelWriteValue(). Being a set, it
        // shows which channels were tuned and not how often.
        std::set<int> tuned;
        for (auto [r, value] : sim().registerWrites())
            if (r == REG_CHANNEL)
                tuned.insert(value);
        return tuned;
    }
    // How often the table was announced while `run` ran.
    template <typename Fn> int tableAnnouncements(Fn run) {
        // The connection ends with the local context, so only announcements made before run()
        // returns are counted.
        int count = 0;
        QObject context;
        QObject::connect(&stations(), &StationBook::tableChanged, &context, [&count] { ++count; });
        run();
        return count;
    }
};

// ---- refresh ----

struct RefreshCase {
    const char* name;
    std::vector<int> own;
    // The whole register and not a channel, so a case can set bits outside the channel.
    std::uint16_t reg3;
    std::set<int> marked;
    // The index of the current station, or -1 when the tuned channel is in no entry.
    int current;
    std::set<int> unlistedOwn; // entries among 6..29 that are not listed
    bool addEnabled;
    bool editEnabled;
    bool delEnabled;
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.name;
}

// Both ends are included; with from above to the set is empty.
std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i)
        s.insert(i);
    return s;
}

// The set is taken by value, so the caller's one stays as it is.
std::set<int> with(std::set<int> s, int more) {
    s.insert(more);
    return s;
}

// In the shared case 0xFC00 | 120 sets the six upper bits over channel 120. Preset 3 and entry 8
// are both marked, and the higher, 8, is current. Adding needs a channel found in no entry and an
// empty place; renaming needs a current station; deleting needs that station to be an own one.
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

// Compares the marks over all 30 entries, so a mark left on a wrong entry fails as well as one
// that is absent.
TEST_P(RefreshStationsTest, MarksNameAndButtonsFollowTheTunedChannel) {
    const RefreshCase& c = GetParam();
    setOwnStations(c.own);
    tuneReceiver(c.reg3);
    // The window's caption follows the announcement, not a read of its own.
    QString announced = stations().caption();
    // The announced text starts as the caption of the moment, so a refresh that leaves the caption
    // alone may stay silent.
    QObject context;
    QObject::connect(&stations(), &StationBook::captionChanged, &context,
                     [&announced](const QString& caption) { announced = caption; });

    stations().refresh();

    EXPECT_EQ(markedEntries(), c.marked);
    EXPECT_EQ(stations().current(), c.current);
    EXPECT_EQ(unlistedEntries(), c.unlistedOwn);

    // Without a current station the caption must be empty, not the name shown before.
    const QString name = c.current >= 0 ? stations().name(c.current) : QString();
    EXPECT_EQ(stations().caption(), name);
    EXPECT_EQ(announced, name);
    EXPECT_EQ(stations().addEnabled(), c.addEnabled);
    EXPECT_EQ(stations().editEnabled(), c.editEnabled);
    EXPECT_EQ(stations().deleteEnabled(), c.delEnabled);
}

// The generator names each test after its case. GoogleTest accepts only letters, digits and
// underscores there, and the names within one suite must differ.
INSTANTIATE_TEST_SUITE_P(Cases, RefreshStationsTest, ::testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationListTest, FailedChannelReadKeepsThePreviousState) {
    setOwnStations({500, 510, 120});
    tuneReceiver(channelWriteValue(120));
    stations().refresh();
    ASSERT_EQ(stations().current(), 8);

    // The table changes, but without the tuned channel the marks are not
    // recomputed; only the list of stations follows the table.
    setFreq(8, kEmpty);
    // Unplugged only after a good refresh, so that there is an earlier state to keep.
    sim().unplugged = true;
    const int announced = tableAnnouncements([this] { stations().refresh(); });

    // Entry 8 stays marked and current although its channel has just been emptied, because the
    // marks come from the last channel read.
    EXPECT_EQ(markedEntries(), (std::set<int>{2, 8}));
    EXPECT_EQ(stations().current(), 8);
    EXPECT_GE(announced, 1);
    // Listing depends on the table alone, so entry 8 drops out even though its mark, caption and
    // buttons stay.
    EXPECT_FALSE(stations().listed(8));
    EXPECT_TRUE(stations().listed(7));
    EXPECT_EQ(stations().caption(), entryName(8));
    EXPECT_TRUE(stations().deleteEnabled());
    EXPECT_FALSE(stations().addEnabled());
}

// ---- the menu ----

TEST_F(StationListTest, WithoutReceiverTheMenuStillListsTheStoredStations) {
    setOwnStations({500, 510});
    sim().unplugged = true;
    const int announced = tableAnnouncements([this] { stations().menuOpened(); });
    // The menu relists from the announcement even when the receiver is silent.
    EXPECT_GE(announced, 1);
    EXPECT_TRUE(stations().listed(6));
    EXPECT_TRUE(stations().listed(7));
    EXPECT_FALSE(stations().listed(8));
}

TEST_F(StationListTest, OpeningTheMenuRefreshesMarksCaptionAndHidesEmptyEntries) {
    setOwnStations({500, 510, kEmpty, 530});
    setName(7, QStringLiteral("Маяк"));
    // Entry 9 loses its name but keeps channel 530: it must stay listed, since it is the channel
    // that makes an entry used.
    setName(9, QString());
    tuneReceiver(channelWriteValue(510));

    const int announced = tableAnnouncements([this] { stations().menuOpened(); });

    EXPECT_GE(announced, 1);
    EXPECT_EQ(stations().name(7), QStringLiteral("Маяк"));
    EXPECT_EQ(unlistedEntries(), with(range(10, 29), 8));
    EXPECT_EQ(markedEntries(), std::set<int>{7});
    EXPECT_EQ(stations().current(), 7);
    EXPECT_EQ(stations().caption(), QStringLiteral("Маяк"));
    // Opening the menu may read the receiver but must not retune it.
    EXPECT_TRUE(tunedChannels().empty());
}

struct MenuClickCase {
    // The table index of the entry clicked, counted from 0.
    int entry;
    // The channel to be tuned. For presets it is the one in the receiver's cells, a higher than
    // the table's.
    int expected;
};

void PrintTo(const MenuClickCase& c, std::ostream* os) {
    *os << "entry " << c.entry;
}

class MenuClickTest : public StationListTest, public ::testing::WithParamInterface<MenuClickCase> {};

// Preset entries tune what the receiver holds in its cells; the others tune the table's channel.
TEST_P(MenuClickTest, ChoosingTunesTheEntry) {
    setOwnStations({500, 510, 520});
    // Channel 300 is in no entry, so nothing is current before the click and each expected channel
    // is a real change.
    tuneReceiver(channelWriteValue(300));

    stations().chooseStation(GetParam().entry);

    const int expected = GetParam().expected;
    EXPECT_EQ(sim().channel(), expected);
    // A single element: no other channel may be tuned on the way.
    EXPECT_EQ(tunedChannels(), std::set<int>{channelWriteValue(expected)});
    // Choosing a station also stores its channel in the receiver's own channel cells, low and high
    // byte.
    EXPECT_EQ(sim().eeprom[EE_CHANNEL_LOW], channelLowByte(expected));
    EXPECT_EQ(sim().eeprom[EE_CHANNEL_HIGH], channelHighByte(expected));
}

// Entries 0 and 5 are the first and last preset, 6 and 8 the first and last own station. Entry 0
// must tune 101 from the cells, not the table's 100.
INSTANTIATE_TEST_SUITE_P(Entries, MenuClickTest,
                         ::testing::Values(MenuClickCase{0, receiverPreset(0)},
                                           MenuClickCase{5, receiverPreset(5)}, MenuClickCase{6, 500},
                                           MenuClickCase{8, 520}));

// ---- the station switch ----

struct RingCase {
    const char* name;
    bool up;
    std::vector<int> own;
    // The channel playing before the step. It is matched against the table, so cases starting on a
    // preset use tablePreset().
    int tuned;
    int expected;
};

void PrintTo(const RingCase& c, std::ostream* os) {
    *os << c.name;
}

// Down goes to higher entries and up to lower ones, round the used entries. From channel 100,
// preset 1 in the table, down reaches preset 2 and tunes 111 from the receiver's cells. With
// nothing current, down tunes entry 0 from the table instead, so 100 and not 101. In the gap case,
// up from entry 8 finds 7 empty and goes on to preset 6, channel 151, passing over the used entry
// 6.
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
    // Up starts from the lowest mark among entries 0 to 6.
    {"UpFromSharedStartsAtLowest", true, {500, 510, tablePreset(2), 530}, tablePreset(2), receiverPreset(1)},
    {"UpFromSharedWithEntry6", true, {tablePreset(2), 510, 520}, tablePreset(2), receiverPreset(1)},
    // A table loaded with a gap: the entry before the current one is empty.
    {"UpAcrossGapTunesPreset6", true, {500, kEmpty, 520}, 520, receiverPreset(5)},
};

class StationSwitchTest : public StationListTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(StationSwitchTest, TunesExactlyTheNeighbourInTheRing) {
    const RingCase& c = GetParam();
    setOwnStations(c.own);
    // No refresh follows: the step has to find its starting point from the receiver by itself.
    tuneReceiver(channelWriteValue(c.tuned));

    if (c.up)
        stations().changeChannelUp();
    else
        stations().changeChannelDown();

    EXPECT_EQ(sim().channel(), c.expected);
    // One channel only: the step goes straight to its neighbour without tuning the entries it
    // skips.
    EXPECT_EQ(tunedChannels(), std::set<int>{channelWriteValue(c.expected)});
    EXPECT_EQ(sim().eeprom[EE_CHANNEL_LOW], channelLowByte(c.expected));
    EXPECT_EQ(sim().eeprom[EE_CHANNEL_HIGH], channelHighByte(c.expected));
    EXPECT_TRUE(stations().switchEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ring, StationSwitchTest, ::testing::ValuesIn(kRingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationListTest, SwitchIsDisabledForTheStepAndItsPause) {
    setOwnStations({500});
    tuneReceiver(channelWriteValue(tablePreset(5)));
    // Starts as true so that the test also fails if the timer never fires during the step.
    bool enabledDuringPause = true;
    QObject context;
    // Fires 100 ms into the call, inside the pause. It can do so only because the handler lets
    // events through while it waits.
    QTimer::singleShot(100, &context, [&] { enabledDuringPause = stations().switchEnabled(); });

    stations().changeChannelDown();

    EXPECT_FALSE(enabledDuringPause);
    EXPECT_TRUE(stations().switchEnabled());
    EXPECT_EQ(sim().channel(), 500);
}

// Both directions keep the switch disabled for 250 ms after the tune's last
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

TEST_P(SwitchPauseTest, TheSwitchComesBack250MsAfterTheTune) {
    const PauseCase& c = GetParam();
    setOwnStations({500});
    tuneReceiver(channelWriteValue(c.tuned));
    // The fixture's quiet poller: no poll may fall into the pause and blur where the tune ended.
    ASSERT_EQ(radio().updateStateInterval(), kQuietMs);
    // Created after the table is filled, so that it notes the changes of the step alone.
    SwitchTimeline enabled(stations());

    if (c.up)
        stations().changeChannelUp();
    else
        stations().changeChannelDown();

    ASSERT_EQ(sim().channel(), c.expected);
    // Exactly one switching off and one switching on; a flicker in between would give more.
    ASSERT_EQ(enabled.changes.size(), 2u);
    EXPECT_FALSE(enabled.changes[0].second);
    EXPECT_TRUE(enabled.changes[1].second);
    ASSERT_FALSE(sim().requestTimes.empty());
    // The pause counts from the tune's last request. The unsigned cast keeps the difference right
    // when the tick count wraps: from 0xFFFFFFF0 to 0xF0 is 0x100, or 256 ms.
    EXPECT_GE(static_cast<quint32>(enabled.changes[1].first - sim().requestTimes.back()), 250u);
}

INSTANTIATE_TEST_SUITE_P(Directions, SwitchPauseTest,
                         ::testing::Values(PauseCase{"Down", false, tablePreset(5), 500},
                                           PauseCase{"Up", true, 500, receiverPreset(5)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The step fails with nobody to answer, but a switch left disabled would lock the user out, so
// both directions must enable it again.
TEST_F(StationListTest, SwitchWithoutReceiverStillReenablesTheSwitch) {
    setOwnStations({500});
    sim().unplugged = true;
    stations().changeChannelDown();
    EXPECT_TRUE(stations().switchEnabled());
    stations().changeChannelUp();
    EXPECT_TRUE(stations().switchEnabled());
}

// ---- add ----

struct AddCase {
    const char* name;
    std::vector<int> own;
    bool confirm;
    // False unplugs the receiver before the add, so that the channel cannot be read.
    bool receiverAnswers;
    int entry;         // the entry offered, -1 when nothing may be added
    QString nameAfter; // of that entry
    int channelAfter;  // of that entry
};

void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

// The lowest empty entry is filled first: with 6 and 8 used and 7 empty, the new station goes to 7
// and not to 9. Channel 300 is the tuned one in every case.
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
    // The first half says whether the box was confirmed, the second is the text typed. A cancelled
    // case carries the text too, and it must be ignored.
    ta.dialogs.inputAnswers.push_back({c.confirm, QStringLiteral("Новая")});
    sim().unplugged = !c.receiverAnswers;
    const auto before = freqs();

    stations().channelAdd();

    // With a full table the add ends before the box and before any request, and the queued answer
    // stays unused.
    if (c.entry < 0) {
        EXPECT_TRUE(ta.dialogs.questions.isEmpty());
        EXPECT_TRUE(sim().requests.empty()) << "no poll either";
        EXPECT_EQ(freqs(), before);
        return;
    }
    // A recorded question is the title, the prompt and the text offered, joined by bars. The name
    // offered is the one the empty entry already has.
    EXPECT_EQ(ta.dialogs.questions,
              QStringList{QStringLiteral("Добавление радиостанции|Введите имя|") + entryName(c.entry)});
    EXPECT_EQ(stations().name(c.entry), c.nameAfter);
    EXPECT_EQ(stations().freq(c.entry), c.channelAfter);
    auto others = freqs();
    // With the filled entry put back, the whole table must equal the one before, so any other
    // change shows.
    others[c.entry] = before[c.entry];
    EXPECT_EQ(others, before);
    if (c.receiverAnswers && c.confirm) {
        // The poll right after shows the new station at once.
        EXPECT_EQ(stations().current(), c.entry);
        EXPECT_EQ(stations().caption(), c.nameAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddStationTest, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- rename ----

TEST_F(StationListTest, RenamingAPresetChangesOnlyItsNameInTheProgram) {
    tuneReceiver(channelWriteValue(tablePreset(1)));
    // Makes entry 1 current; the rename has no other way to know which station is meant.
    stations().refresh();
    ta.dialogs.inputAnswers.push_back({true, QStringLiteral("Моя волна")});

    stations().channelEdit();

    EXPECT_EQ(ta.dialogs.questions,
              QStringList{QStringLiteral("Переименование радиостанции|Введите новое имя|") + presetName(1)});
    EXPECT_EQ(stations().name(1), QStringLiteral("Моя волна"));
    EXPECT_EQ(stations().freq(1), tablePreset(1));
    // The receiver's cells get nothing: a preset's name is kept in the program alone.
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_EQ(stations().caption(), QStringLiteral("Моя волна"));
}

TEST_F(StationListTest, CancelledRenameKeepsTheName) {
    setOwnStations({500});
    tuneReceiver(channelWriteValue(500));
    stations().refresh();
    // The text differs from the present name, so taking it in spite of the cancel would show.
    ta.dialogs.inputAnswers.push_back({false, QStringLiteral("Другое")});

    stations().channelEdit();

    EXPECT_EQ(ta.dialogs.questions.size(), 1);
    EXPECT_EQ(stations().name(6), entryName(6));
}

TEST_F(StationListTest, RenameWithoutCurrentStationAsksNothing) {
    // Channel 300 is in no entry, so the refresh leaves no current station to rename.
    tuneReceiver(channelWriteValue(300));
    stations().refresh();
    stations().channelEdit();
    EXPECT_TRUE(ta.dialogs.questions.isEmpty());
}

// ---- delete ----

class DeleteStationTest : public StationListTest {
protected:
    void SetUp() override {
        StationListTest::SetUp();
        // The base SetUp may have stopped early without a receiver, and its failure does not end
        // this function.
        if (HasFatalFailure())
            return;
        // Fills entries 6 to 9 and leaves 10 to 28 empty.
        setOwnStations({500, 510, 520, 530});
        // Entry 29 used as well (a table loaded with a gap), so its emptying shows.
        stations().setEntry(29, QStringLiteral("Последняя"), 730);
        // Channel 510 is that of entry 7, a middle one, so there are entries on both sides of the
        // one deleted.
        tuneReceiver(channelWriteValue(510));
        stations().refresh();
        ASSERT_EQ(stations().current(), 7);
        // Taken after the refresh, so the differences found later come from the delete alone.
        namesBefore = names();
        freqsBefore = freqs();
    }

    std::array<QString, 30> namesBefore;
    std::array<std::int32_t, 30> freqsBefore;
};

TEST_F(DeleteStationTest, YesMovesLaterEntriesDownAndEmptiesTheLast) {
    ta.dialogs.yesNoAnswers.push_back(true);

    stations().channelDelete();

    EXPECT_EQ(ta.dialogs.questions,
              QStringList{QStringLiteral("Удаление радиостанции|Удалить \"Станция 8\"?")});
    // Every entry from the deleted one on takes both the name and the channel of the next, empty
    // ones included: entry 7 becomes "Станция 9" with 520.
    for (int j = 7; j < 29; ++j) {
        EXPECT_EQ(stations().name(j), namesBefore[j + 1]) << "entry " << j;
        EXPECT_EQ(stations().freq(j), freqsBefore[j + 1]) << "entry " << j;
    }
    EXPECT_EQ(stations().freq(9), kEmpty); // took entry 10's contents
    // The last station moves across the whole gap's end by one place, from 29 to 28, and keeps its
    // name.
    EXPECT_EQ(stations().name(28), QStringLiteral("Последняя"));
    EXPECT_EQ(stations().freq(28), 730);
    // The freed last entry gets its default name back, numbered from 1, and not a second copy of
    // the station that moved.
    EXPECT_EQ(stations().name(29), QStringLiteral("Радиостанция 30"));
    EXPECT_EQ(stations().freq(29), kEmpty);
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(stations().freq(j), freqsBefore[j]);

    // The poll found the deleted channel nowhere (-1); the index is then one lower still, so a
    // rename or another delete does nothing until the next refresh.
    EXPECT_EQ(stations().current(), -2);
    // Neither call may ask anything with a negative index, so the count of questions stays at the
    // one from the first delete.
    stations().channelDelete();
    stations().channelEdit();
    EXPECT_EQ(ta.dialogs.questions.size(), 1);
}

TEST_F(DeleteStationTest, NoKeepsTheTable) {
    ta.dialogs.yesNoAnswers.push_back(false);

    stations().channelDelete();

    EXPECT_EQ(ta.dialogs.questions.size(), 1);
    EXPECT_EQ(names(), namesBefore);
    EXPECT_EQ(freqs(), freqsBefore);
    // A refusal also leaves the current station selected, so the user can go on to rename it.
    EXPECT_EQ(stations().current(), 7);
}

TEST_F(DeleteStationTest, PresetsCannotBeDeleted) {
    // Channel 130, which is preset 4 at index 3.
    tuneReceiver(channelWriteValue(tablePreset(3)));
    stations().refresh();
    ASSERT_EQ(stations().current(), 3);
    // A Yes is ready, so a delete that did ask would go through and show in the table.
    ta.dialogs.yesNoAnswers.push_back(true);

    stations().channelDelete();

    EXPECT_TRUE(ta.dialogs.questions.isEmpty());
    EXPECT_EQ(freqs(), freqsBefore);
}

// ---- the names the program gave, in the interface's language ----

struct NamingCase {
    const char* name;
    UiLanguage language;
    // The three texts are what the user sees. The Russian form is the one kept in the table under
    // either language.
    QString preset1;  // how "Радиостанция USB 1" is shown
    QString station7; // how "Радиостанция 7" is shown
    QString station8; // how "Радиостанция 8" is shown
};

void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.name;
}

const NamingCase kNamingCases[] = {
    {"Russian", UiLanguage::Russian, QStringLiteral("Радиостанция USB 1"), QStringLiteral("Радиостанция 7"),
     QStringLiteral("Радиостанция 8")},
    {"English", UiLanguage::English, QStringLiteral("Station USB 1"), QStringLiteral("Station 7"),
     QStringLiteral("Station 8")},
};

// The settings keep the default names as they are; the caption, the boxes and
// the question speak the interface's language, and a default taken back
// unchanged stays the kept one.
class DefaultNamesTest : public StationListTest, public ::testing::WithParamInterface<NamingCase> {
protected:
    void SetUp() override {
        StationListTest::SetUp();
        if (HasFatalFailure())
            return;
        // The stored names are the Russian defaults in both cases, so in the English one shown and
        // stored names differ.
        setName(0, QStringLiteral("Радиостанция USB 1"));
        for (int i = 6; i < 30; ++i)
            setName(i, QStringLiteral("Радиостанция %1").arg(i + 1));
    }
    // Built with the fixture and so before SetUp runs: the names are filled in and the test is run
    // with the language already chosen.
    Speaking speaking{GetParam().language};
};

TEST_P(DefaultNamesTest, TheCaptionShowsADefaultNameInTheInterfacesLanguage) {
    tuneReceiver(channelWriteValue(tablePreset(0)));
    stations().refresh();
    ASSERT_EQ(stations().current(), 0);
    // In English the caption reads "Station USB 1" while the table still holds the Russian
    // default; showing a name must not rewrite it.
    EXPECT_EQ(stations().caption(), GetParam().preset1);
    EXPECT_EQ(stations().name(0), QStringLiteral("Радиостанция USB 1"));
}

TEST_P(DefaultNamesTest, AddOffersTheDefaultInTheInterfacesLanguageAndKeepsItsOwnForm) {
    tuneReceiver(channelWriteValue(300));
    stations().refresh();
    // The answer is the very text offered, as when the user just presses Enter.
    ta.dialogs.inputAnswers.push_back({true, GetParam().station7}); // taken as offered
    stations().channelAdd();
    ASSERT_EQ(ta.dialogs.questions.size(), 1);
    EXPECT_TRUE(ta.dialogs.questions[0].endsWith(QStringLiteral("|") + GetParam().station7))
        << ta.dialogs.questions[0].toStdString();
    EXPECT_EQ(stations().freq(6), 300);
    // The offered text is turned back into its kept form: "Station 7" is stored as "Радиостанция
    // 7", so it will follow a later change of language.
    EXPECT_EQ(stations().name(6), QStringLiteral("Радиостанция 7"));
    EXPECT_EQ(stations().caption(), GetParam().station7);

    // A name the user types is theirs, whatever it looks like.
    tuneReceiver(channelWriteValue(310));
    stations().refresh();
    ta.dialogs.inputAnswers.push_back({true, QStringLiteral("Jazz FM")});
    stations().channelAdd();
    EXPECT_EQ(stations().name(7), QStringLiteral("Jazz FM"));
}

TEST_P(DefaultNamesTest, RenameAndDeleteNameTheStationAsShown) {
    setFreq(6, 300);
    setFreq(7, 310);
    tuneReceiver(channelWriteValue(310));
    stations().refresh();
    ASSERT_EQ(stations().current(), 7);
    // Renaming to the same shown default must leave the kept name as it was, not store the
    // translated text.
    ta.dialogs.inputAnswers.push_back({true, GetParam().station8});
    stations().channelEdit();
    ASSERT_EQ(ta.dialogs.questions.size(), 1);
    EXPECT_TRUE(ta.dialogs.questions[0].endsWith(QStringLiteral("|") + GetParam().station8));
    EXPECT_EQ(stations().name(7), QStringLiteral("Радиостанция 8"));

    stations().refresh();
    // Only the wording of the question matters here, so the answer is No and the table stays.
    ta.dialogs.yesNoAnswers.push_back(false);
    stations().channelDelete();
    ASSERT_EQ(ta.dialogs.questions.size(), 2);
    // The quotes pin the whole name, so neither the kept form in the English case nor a longer
    // number can pass.
    EXPECT_TRUE(ta.dialogs.questions[1].contains(QStringLiteral("\"%1\"?").arg(GetParam().station8)))
        << ta.dialogs.questions[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, DefaultNamesTest, ::testing::ValuesIn(kNamingCases),
                         [](const ::testing::TestParamInfo<NamingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
