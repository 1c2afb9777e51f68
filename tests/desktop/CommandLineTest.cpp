/*
 * Checks how parseCommandLine turns an argument list into an outcome, an ordered list of verbs and
 * a text, and what withoutToolkitOptions removes from such a list. Two tables carry the bulk: Case
 * rows fix outcome and verbs, ErrorText rows fix the wording of refusals. The single tests after
 * them cover the help and version texts, the language, and the shows() and quits() answers that
 * are read off a parsed line. Russian wording is what comes out before a Translations object is
 * installed, so the tables expect Russian and one test installs English for itself.
 */
#include "desktop/CommandLine.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Kind = ControlVerb::Kind;
using Outcome = CommandLine::Outcome;

// One row of the parse table. The verbs are compared for refused lines too, and there the rows
// expect none: "--next --louder=2" must not leave a Next behind.
struct Case {
    // Also becomes the test's name suffix, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    QStringList arguments;
    Outcome outcome;
    // The number beside the kind depends on it: a step on the band for Tune, a zero-based place
    // for Station, minutes for Sleep, the action's index for Simulate, and 0 for the verbs without
    // a value.
    std::vector<ControlVerb> verbs;
};

// GoogleTest finds this by the argument's type; without it a failing row would be printed as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Parse : public ::testing::TestWithParam<Case> {};

TEST_P(Parse, GivesTheOutcomeAndTheVerbsInOrder) {
    const Case& c = GetParam();
    // The 9 is the program's version, which only the version text shows. The third argument is
    // left at its default, under which --simulate is accepted, as the simulate rows need.
    const CommandLine line = parseCommandLine(c.arguments, 9);
    EXPECT_EQ(line.outcome, c.outcome) << line.text.toStdString();
    EXPECT_EQ(line.verbs, c.verbs);
    // A refusal without a message would leave the user with nothing to go by, so the text is
    // required here; its wording is the ErrorSays table's business.
    if (c.outcome == Outcome::Error) {
        EXPECT_FALSE(line.text.isEmpty());
    }
}

// Tune values count steps of 0.05 MHz from 64: 100.5 gives (100.5 - 64) / 0.05 = 730, and 108
// gives 880. The rows just outside, 63.95 and 108,05, would be steps -1 and 881. Stations are
// typed from 1 to 30 and stored from 0 to 29. Sleep takes 0 to 1440 minutes, both ends included. A
// point and a comma are equally good in a frequency, and a value may follow its option or be
// joined to it with an equals sign.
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
        Case{"sleep_minutes_and_off",
             {"--sleep", "30", "--sleep=0", "--sleep", "1440"},
             Outcome::Run,
             {{Kind::Sleep, 30}, {Kind::Sleep, 0}, {Kind::Sleep, 1440}}},
        Case{"sleep_negative", {"--sleep", "-5"}, Outcome::Error, {}},
        Case{"sleep_past_a_day", {"--sleep", "1441"}, Outcome::Error, {}},
        Case{"sleep_no_number", {"--sleep", "half"}, Outcome::Error, {}},
        Case{"sleep_without_value", {"--sleep"}, Outcome::Error, {}},
        // A mistyped option is no plain start, also beside a good one.
        Case{"unknown_long_option", {"--bogus"}, Outcome::Error, {}},
        Case{"unknown_short_option", {"-v"}, Outcome::Error, {}},
        Case{"unknown_beside_known", {"--next", "--louder=2"}, Outcome::Error, {}},
        // What a desktop may hand over (files, addresses) is passed over quietly.
        Case{"file_url_passed_over",
             {"file:///home/user/Music/a.mp3", "--next"},
             Outcome::Run,
             {{Kind::Next, 0}}},
        Case{"path_passed_over", {"/tmp/stations.csv"}, Outcome::Run, {}},
        Case{"words_after_double_dash_passed_over", {"--", "--bogus"}, Outcome::Run, {}},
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
        Case{"quit", {"--quit"}, Outcome::Run, {{Kind::Quit, 0}}},
        Case{"quit_twice_is_one_close", {"--quit", "--quit"}, Outcome::Run, {{Kind::Quit, 0}}},
        Case{"quit_beside_a_file", {"/tmp/a.mp3", "--quit"}, Outcome::Run, {{Kind::Quit, 0}}},
        Case{"help_before_quit", {"--quit", "--help"}, Outcome::Help, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A copy on a real receiver has nothing to unplug by hand: the start says so.
TEST(CommandLine, SimulateIsRefusedWithoutTheSimulator) {
    // The third argument says whether the simulator is there; with false the same words that give
    // a verb in the table above are an error.
    const CommandLine line = parseCommandLine({"--simulate", "unplug"}, 9, false);
    EXPECT_EQ(line.outcome, Outcome::Error);
    EXPECT_TRUE(line.text.contains("VELKOR_SIMULATOR=1")) << line.text.toStdString();
    // The flag concerns --simulate alone: another verb still parses with it off.
    EXPECT_EQ(parseCommandLine({"--next"}, 9, false).outcome, Outcome::Run);
}

// Help is searched for the option names only, so its layout and wording may change freely; the
// version line is compared whole, with its closing newline.
TEST(CommandLine, HelpNamesEveryVerbAndVersionTheProgramsVersion) {
    const QString help = parseCommandLine({"--help"}, 9).text;
    for (const char* option : {"--show", "--next", "--previous", "--mute", "--tune", "--station", "--sleep",
                               "--quit", "--version"})
        EXPECT_TRUE(help.contains(option)) << option;
    EXPECT_EQ(parseCommandLine({"--version"}, 9).text, "Velkor 9\n");
}

// One refusal and its wording: each part in contains must be found in the message and no part in
// lacks may be.
struct ErrorText {
    const char* name;
    QStringList arguments;
    QStringList contains;
    // Tells apart messages that could be mixed up: text that is no number must not be reported as
    // out of range, nor a clash with --quit as an unknown option.
    QStringList lacks;
};

void PrintTo(const ErrorText& c, std::ostream* os) {
    *os << c.name;
}

class ErrorSays : public ::testing::TestWithParam<ErrorText> {};

// The message names what was wrong as the user wrote it, and says what it is.
TEST_P(ErrorSays, WhatWasWrong) {
    const ErrorText& c = GetParam();
    const CommandLine line = parseCommandLine(c.arguments, 9);
    // Fatal, because searching the text of a line that was accepted would only add misleading
    // failures.
    ASSERT_EQ(line.outcome, Outcome::Error);
    for (const QString& part : c.contains)
        EXPECT_TRUE(line.text.contains(part)) << line.text.toStdString() << " lacks " << part.toStdString();
    for (const QString& part : c.lacks)
        EXPECT_FALSE(line.text.contains(part)) << line.text.toStdString() << " has " << part.toStdString();
}

// The option is echoed with the dashes the user typed: "-v" must not come back as "--v", and
// "-mute", which is read as the mute verb, is named with its single dash. A value joined to an
// unknown option is dropped from the message, so "--louder=2" is reported as "--louder".
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ErrorSays,
    ::testing::Values(
        ErrorText{"long_option", {"--bogus"}, {"«--bogus»", "Velkor --help"}, {}},
        ErrorText{"short_option", {"-v"}, {"«-v»", "Velkor --help"}, {"--v"}},
        ErrorText{"option_with_value", {"--mute", "--louder=2"}, {"«--louder»", "--help"}, {"=2"}},
        ErrorText{"tune_letters", {"--tune", "abc"}, {"«abc» — не частота в МГц."}, {"диапазон"}},
        ErrorText{"tune_empty", {"--tune", ""}, {"не частота"}, {"диапазон"}},
        ErrorText{"tune_outside", {"--tune", "120"}, {"\"120\"", "вне диапазона 64-108 МГц"}, {}},
        ErrorText{"station_letters", {"--station", "x"}, {"«x» — не номер радиостанции."}, {"диапазон"}},
        ErrorText{"station_outside", {"--station", "31"}, {"вне диапазона 1-30"}, {}},
        // A close beside other verbs is refused, whichever comes first: the
        // message names the other verb as the user wrote it, and that the two
        // go separately.
        ErrorText{
            "quit_then_verb", {"--quit", "-mute"}, {"--quit", "(-mute)", "по отдельности"}, {"Неизвестный"}},
        ErrorText{"verb_then_quit", {"--tune", "90", "--quit"}, {"--quit", "(--tune)"}, {"Неизвестный"}},
        ErrorText{"quit_with_show", {"--show", "--quit"}, {"(--show)"}, {"Неизвестный"}},
        ErrorText{"quit_with_simulate", {"--quit", "--simulate", "plug"}, {"(--simulate)"}, {"Неизвестный"}}),
    [](const ::testing::TestParamInfo<ErrorText>& info) { return std::string(info.param.name); });

// These phrases are the Russian ones, so the test relies on no translation being installed when it
// runs.
TEST(CommandLine, HelpSaysTheWordIsForInternalUseAndFilesArePassedOver) {
    const QString help = parseCommandLine({"--help"}, 9).text;
    EXPECT_TRUE(help.contains(QStringLiteral("[служебное слово]"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("Для внутреннего использования"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("режим"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("UPDATE"))) << "the internal words stay unnamed";
}

TEST(CommandLine, HelpAndErrorsSpeakTheInterfacesLanguage) {
    EXPECT_TRUE(parseCommandLine({"--help"}, 9).text.contains(QStringLiteral("Показать окно программы.")));
    // Declared after the first check, which needs the untranslated text. Each later text is parsed
    // anew, since a line parsed earlier keeps the words it was built with.
    Translations english;
    ASSERT_TRUE(english.install(UiLanguage::English));
    EXPECT_TRUE(parseCommandLine({"--help"}, 9).text.contains(QStringLiteral("Show the program's window.")));
    // Compared whole, unlike the Russian rows, so a missing translation or a lost placeholder
    // shows up at once.
    EXPECT_EQ(parseCommandLine({"--tune", "120"}, 9).text,
              QStringLiteral("Frequency \"120\" is outside 64-108 MHz."));
    EXPECT_EQ(parseCommandLine({"--tune", "abc"}, 9).text,
              QStringLiteral("\"abc\" is not a frequency in MHz."));
    EXPECT_EQ(parseCommandLine({"-v"}, 9).text,
              QStringLiteral("Unknown option \"-v\". The options are listed by: Velkor --help"));
    EXPECT_EQ(parseCommandLine({"--quit", "--next"}, 9).text,
              QStringLiteral("--quit cannot be combined with other actions (--next): run them separately."));
    const QString help = parseCommandLine({"--help"}, 9).text;
    EXPECT_TRUE(help.contains(QStringLiteral("[internal word]"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("Close the running program"))) << help.toStdString();
}

// shows() is true for an empty line and for one that has --show among its verbs; any other verb by
// itself acts without bringing the window up.
TEST(CommandLine, ARunningCopyComesForwardOnlyWhenAskedOrGivenNoVerb) {
    EXPECT_TRUE(parseCommandLine({}, 9).shows());
    EXPECT_TRUE(parseCommandLine({"--next", "--show"}, 9).shows());
    EXPECT_FALSE(parseCommandLine({"--next"}, 9).shows());
    EXPECT_FALSE(parseCommandLine({"--tune", "90"}, 9).shows());
    EXPECT_FALSE(parseCommandLine({"--quit"}, 9).shows());
}

// Only a line that asks to close does, and one the parser refused asks nothing.
TEST(CommandLine, QuitsOnlyWhenAskedToAlone) {
    EXPECT_TRUE(parseCommandLine({"--quit"}, 9).quits());
    EXPECT_FALSE(parseCommandLine({}, 9).quits());
    EXPECT_FALSE(parseCommandLine({"--next"}, 9).quits());
    EXPECT_FALSE(parseCommandLine({"--quit", "--next"}, 9).quits());
    // Help wins over the close, so the line's outcome is Help and the running program must stay.
    EXPECT_FALSE(parseCommandLine({"--quit", "--help"}, 9).quits());
}

} // namespace

// What the toolkit takes for itself is left out, in every form it reads, and
// nothing else: the program's own options and words stay, in order.
TEST(CommandLine, ToolkitOptionsAreLeftOutAndNothingElse) {
    // Hides the Case of the parse table inside this test: here a row is a list and what must
    // remain of it.
    struct Case {
        QStringList given;
        QStringList kept;
    };
    // An option that takes a value goes together with the next word: "-platform offscreen
    // --version" loses two words and keeps one. A form joined with an equals sign, or a plain
    // switch such as -reverse, loses only itself.
    for (const Case& c : std::initializer_list<Case>{
             {{"-platform", "offscreen", "--version"}, {"--version"}},
             {{"--platform", "xcb", "--tune", "95.5"}, {"--tune", "95.5"}},
             {{"-style=Fusion", "-reverse", "--help"}, {"--help"}},
             {{"--next", "-qwindowgeometry", "100x100+0+0", "TEST"}, {"--next", "TEST"}},
             // A value that happens to look like an option still belongs to its option.
             {{"-session", "--next", "--show"}, {"--show"}},
             {{"--bogus", "-widgetcount"}, {"--bogus"}},
             // After "--" everything is the program's.
             {{"--", "-platform", "x"}, {"--", "-platform", "x"}},
         }) {
        // The whole list is compared, so a changed order fails as well as a word too many or too
        // few.
        EXPECT_EQ(withoutToolkitOptions(c.given), c.kept) << c.given.join(' ').toStdString();
    }
}
