// The names the program gives stations: kept in one form, shown in the
// interface's language.
#include "radio/RadioFixture.h"
#include "support/Speaking.h"

#include "platform/Language.h"
#include "scan/BandScan.h"
#include "stations/StationNames.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ShownCase {
    const char* name;
    QString stored;
    QString russian;
    QString english;
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.name;
}

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, InEitherLanguage) {
    const ShownCase& c = GetParam();
    EXPECT_EQ(shownStationName(c.stored), c.russian);
    InEnglish english;
    EXPECT_EQ(shownStationName(c.stored), c.english);
}

INSTANTIATE_TEST_SUITE_P(
    StationNames, Shown,
    ::testing::Values(
        ShownCase{"preset_first", "Радиостанция USB 1", "Радиостанция USB 1", "Station USB 1"},
        ShownCase{"preset_last", "Радиостанция USB 6", "Радиостанция USB 6", "Station USB 6"},
        ShownCase{"own_first", "Радиостанция 7", "Радиостанция 7", "Station 7"},
        ShownCase{"own_last", "Радиостанция 30", "Радиостанция 30", "Station 30"},
        // A deleted entry's successors keep their names one place down.
        ShownCase{"own_moved_down", "Радиостанция 12", "Радиостанция 12", "Station 12"},
        // Only the program's exact forms; anything else is the user's.
        ShownCase{"preset_past_six", "Радиостанция USB 7", "Радиостанция USB 7", "Радиостанция USB 7"},
        ShownCase{"own_below_seven", "Радиостанция 6", "Радиостанция 6", "Радиостанция 6"},
        ShownCase{"own_past_thirty", "Радиостанция 31", "Радиостанция 31", "Радиостанция 31"},
        ShownCase{"own_with_more", "Радиостанция 7 FM", "Радиостанция 7 FM", "Радиостанция 7 FM"},
        ShownCase{"user_name", "Маяк", "Маяк", "Маяк"}, ShownCase{"empty", "", "", ""},
        // Found stations, as kept now and as an English copy kept them before.
        ShownCase{"found_kept", "105,7 МГц", "105,7 МГц", "105.7 MHz"},
        ShownCase{"found_kept_in_english", "105.7 MHz", "105,7 МГц", "105.7 MHz"},
        ShownCase{"found_whole", "88 MHz", "88 МГц", "88 MHz"},
        ShownCase{"found_two_decimals", "88,05 МГц", "88,05 МГц", "88.05 MHz"},
        ShownCase{"frequency_with_words", "105.7 MHz Jazz", "105.7 MHz Jazz", "105.7 MHz Jazz"},
        ShownCase{"frequency_other_unit", "105.7 FM", "105.7 FM", "105.7 FM"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST(StationNames, TheKeptFormsAreRussianWhateverTheInterfaceSpeaks) {
    InEnglish english;
    EXPECT_EQ(defaultStationName(0), QStringLiteral("Радиостанция USB 1"));
    EXPECT_EQ(defaultStationName(5), QStringLiteral("Радиостанция USB 6"));
    EXPECT_EQ(defaultStationName(6), QStringLiteral("Радиостанция 7"));
    EXPECT_EQ(defaultStationName(29), QStringLiteral("Радиостанция 30"));
    EXPECT_EQ(foundStationName(834), QStringLiteral("105,7 МГц"));
    EXPECT_EQ(foundStationName(480), QStringLiteral("88 МГц"));
}

// A station the scan found keeps one name, shown after a change of language in
// the new one.
class FoundStationTest : public RadioAppTest {};

TEST_F(FoundStationTest, IsKeptInOneFormAndShownInTheLanguageOfTheMoment) {
    attach();
    {
        InEnglish english;
        // 101.7 MHz is none of the receiver's presets, which are never added twice.
        app().bandScan().addStations({754});
        EXPECT_EQ(stations().name(6), QStringLiteral("101,7 МГц"));
        EXPECT_EQ(stations().shownName(6), QStringLiteral("101.7 MHz"));
    }
    EXPECT_EQ(stations().shownName(6), QStringLiteral("101,7 МГц"));
    EXPECT_TRUE(ta.iniText().contains(QStringLiteral("NAME_6=101,7 МГц\nFREQ_6=754")))
        << ta.iniText().toStdString();
}

} // namespace
