#include "desktop/CommandLine.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Kind = ControlVerb::Kind;
using Outcome = CommandLine::Outcome;

struct Case {
    const char* name;
    QStringList arguments;
    Outcome outcome;
    std::vector<ControlVerb> verbs;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Parse : public ::testing::TestWithParam<Case> {};

TEST_P(Parse, GivesTheOutcomeAndTheVerbsInOrder) {
    const Case& c = GetParam();
    const CommandLine line = parseCommandLine(c.arguments, 9);
    EXPECT_EQ(line.outcome, c.outcome) << line.text.toStdString();
    EXPECT_EQ(line.verbs, c.verbs);
    if (c.outcome == Outcome::Error) {
        EXPECT_FALSE(line.text.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Parse,
    ::testing::Values(
        Case{"nothing", {}, Outcome::Run, {}},
        // The production line's word and the update's restart stay the program's own.
        Case{"first_word_left_alone", {"UPDATE"}, Outcome::Run, {}},
        Case{"help", {"--help"}, Outcome::Help, {}}, Case{"short_help", {"-h"}, Outcome::Help, {}},
        Case{"version", {"--version"}, Outcome::Version, {}},
        Case{"verbs_in_order",
             {"--mute", "--next", "--show", "--previous", "--mute"},
             Outcome::Run,
             {{Kind::Mute, 0}, {Kind::Next, 0}, {Kind::Show, 0}, {Kind::Previous, 0}, {Kind::Mute, 0}}},
        Case{"tune_comma", {"--tune", "100,5"}, Outcome::Run, {{Kind::Tune, 730}}},
        Case{"tune_point_equals", {"--tune=100.5"}, Outcome::Run, {{Kind::Tune, 730}}},
        Case{"tune_band_edges",
             {"--tune", "64", "--tune", "108"},
             Outcome::Run,
             {{Kind::Tune, 0}, {Kind::Tune, 880}}},
        Case{"tune_below_band", {"--tune", "63.95"}, Outcome::Error, {}},
        Case{"tune_above_band", {"--tune", "108,05"}, Outcome::Error, {}},
        Case{"tune_no_number", {"--tune", "FM"}, Outcome::Error, {}},
        Case{"tune_without_value", {"--tune"}, Outcome::Error, {}},
        Case{"station_first_and_last",
             {"--station", "1", "--station", "30"},
             Outcome::Run,
             {{Kind::Station, 0}, {Kind::Station, 29}}},
        Case{"station_zero", {"--station", "0"}, Outcome::Error, {}},
        Case{"station_past_last", {"--station", "31"}, Outcome::Error, {}},
        Case{"station_no_number", {"--station", "x"}, Outcome::Error, {}},
        Case{"simulate_each_action",
             {"--simulate", "unplug", "--simulate=plug", "--simulate", "remote-power", "--simulate",
              "remote-timer", "--next"},
             Outcome::Run,
             {{Kind::Simulate, 0},
              {Kind::Simulate, 1},
              {Kind::Simulate, 2},
              {Kind::Simulate, 3},
              {Kind::Next, 0}}},
        Case{"simulate_unknown_action", {"--simulate", "explode"}, Outcome::Error, {}},
        // What this version does not know is passed over, as it always was.
        Case{"unknown_option_ignored", {"--louder", "--next", "-x=1"}, Outcome::Run, {{Kind::Next, 0}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A copy on a real receiver has nothing to unplug by hand: the start says so.
TEST(CommandLine, SimulateIsRefusedWithoutTheSimulator) {
    const CommandLine line = parseCommandLine({"--simulate", "unplug"}, 9, false);
    EXPECT_EQ(line.outcome, Outcome::Error);
    EXPECT_TRUE(line.text.contains("VELKOR_SIMULATOR=1")) << line.text.toStdString();
    EXPECT_EQ(parseCommandLine({"--next"}, 9, false).outcome, Outcome::Run);
}

TEST(CommandLine, HelpNamesEveryVerbAndVersionTheProgramsVersion) {
    const QString help = parseCommandLine({"--help"}, 9).text;
    for (const char* option :
         {"--show", "--next", "--previous", "--mute", "--tune", "--station", "--version"})
        EXPECT_TRUE(help.contains(option)) << option;
    EXPECT_EQ(parseCommandLine({"--version"}, 9).text, "Velkor 9\n");
}

TEST(CommandLine, HelpAndErrorsSpeakTheInterfacesLanguage) {
    EXPECT_TRUE(parseCommandLine({"--help"}, 9).text.contains(QStringLiteral("Показать окно программы.")));
    Translations english;
    ASSERT_TRUE(english.install(UiLanguage::English));
    EXPECT_TRUE(parseCommandLine({"--help"}, 9).text.contains(QStringLiteral("Show the program's window.")));
    EXPECT_EQ(parseCommandLine({"--tune", "120"}, 9).text,
              QStringLiteral("Frequency \"120\" is outside 64-108 MHz."));
}

TEST(CommandLine, ARunningCopyComesForwardOnlyWhenAskedOrGivenNoVerb) {
    EXPECT_TRUE(parseCommandLine({}, 9).shows());
    EXPECT_TRUE(parseCommandLine({"--next", "--show"}, 9).shows());
    EXPECT_FALSE(parseCommandLine({"--next"}, 9).shows());
    EXPECT_FALSE(parseCommandLine({"--tune", "90"}, 9).shows());
}

} // namespace
