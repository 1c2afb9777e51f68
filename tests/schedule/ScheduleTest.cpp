// The schedule file: which lines match when, what a matching line does to the
// receiver (always through the frequency and volume controls and the ramp),
// the rhythm of the checks, and files that are missing, unreadable or huge.
#include "schedule/ScheduleFixture.h"

#include "platform/SaveFile.h"
#include "schedule/Schedule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <ostream>

namespace {

class ScheduleTest : public ScheduleFixture {
protected:
    void SetUp() override {
        attach();
        // Tuned to channel 500 at volume 1, the ramp at its start-up pace.
        radio().setChannel(500);
        radio().setVolume(1);
        ASSERT_EQ(sim().channel(), 500);
        ASSERT_EQ(sim().volume(), 1);
        sim().clearRequests();
    }
    Schedule& schedule() { return app().schedule(); }
    StationBook& stations() { return app().stations(); }
};

// ---- what one line does ----

struct LineCase {
    const char* name;
    const char* file; // the schedule file; checked at "14.12.2026 2 07:00:03"
    bool applied;
    int channel;  // the slider (and the tuner) afterwards
    int target;   // the ramp's level
    int interval; // the ramp's pace
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleLine : public ScheduleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ScheduleLine, AppliesWhatTheLineSays) {
    const LineCase& c = GetParam();
    writeSchedule(QString::fromUtf8(c.file));
    schedule().check();

    EXPECT_EQ(radio().channel(), c.channel);
    EXPECT_EQ(sim().channel(), c.channel);
    EXPECT_EQ(ramp().level(), c.target);
    EXPECT_EQ(ramp().paceMs(), c.interval);
    EXPECT_EQ(ramp().running(), c.applied && c.target > 0);
    // A line that applies has faded the sound out through the volume control.
    EXPECT_EQ(radio().volume(), c.applied ? 0 : 1);
    EXPECT_EQ(volumeWrites(), c.applied ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(app().scheduleTimer()->interval(),
              c.applied ? Schedule::kAppliedCheckMs : Schedule::kIdleCheckMs);
    EXPECT_TRUE(app().scheduleTimer()->isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScheduleLine,
    ::testing::Values(
        LineCase{"EveryCheck", "********************* STATION=754,8,300", true, 754, 8, 300},
        LineCase{"FullyFixedSecond", "14.12.2026 2 07:00:03 STATION=754,8,300", true, 754, 8, 300},
        LineCase{"MissedSecond", "14.12.2026 2 07:00:04 STATION=754,8,300", false, 500, 0, 1000},
        LineCase{"WeekdayAndTenSeconds", "**.**.**** 2 07:00:0* STATION=754,8,300", true, 754, 8, 300},
        LineCase{"OtherWeekday", "**.**.**** 3 07:00:0* STATION=754,8,300", false, 500, 0, 1000},
        LineCase{"SeparatorIsAnyCharacter", "*********************_STATION=754,8,300", true, 754, 8, 300},
        LineCase{"KeywordInLowerCase", "********************* station=754,8,300", false, 500, 0, 1000},
        LineCase{"CommentLine", "; ********************* STATION=754,8,300", false, 500, 0, 1000},
        LineCase{"TrailingRemark", "********************* STATION=754,8,300 ; wake up", false, 500, 0, 1000},
        LineCase{"PatternOnly", "*********************", false, 500, 0, 1000},
        LineCase{"ShortLine", "**.**.****", false, 500, 0, 1000},
        LineCase{"ChannelOnly", "********************* STATION=754", true, 754, 0, 1000},
        LineCase{"TwoNumbersSetThePaceToTheLevel", "********************* STATION=754,8", true, 754, 8, 8},
        LineCase{"VolumeZero", "********************* STATION=754,0,300", true, 754, 0, 300},
        LineCase{"ChannelAbove880", "********************* STATION=1000,5,200", true, 880, 5, 200},
        LineCase{"NegativeChannel", "********************* STATION=-5,5,200", true, 0, 5, 200},
        LineCase{"BlanksBeforeNumbers", "********************* STATION= 754, 8, 300", true, 754, 8, 300},
        LineCase{"BlankAfterANumber", "********************* STATION=754 ,8 ,300", true, 500, 0, 300},
        LineCase{"HexadecimalFields", "********************* STATION=$2F2,x8,0x12C", true, 754, 8, 300},
        LineCase{"NoChannel", "********************* STATION=,8,300", true, 500, 8, 300},
        LineCase{"LevelAbove15EndsAt15", "********************* STATION=754,20,300", true, 754, 15, 300},
        LineCase{"ZeroPaceKeepsThePace", "********************* STATION=754,8,0", true, 754, 8, 1000},
        LineCase{"NegativePaceKeepsThePace", "********************* STATION=754,8,-300", true, 754, 8, 1000},
        LineCase{"ExtraFieldSpoilsThePace", "********************* STATION=754,8,300,1", true, 754, 8, 1000},
        LineCase{"TwoMatchingLinesLastStands",
                 "********************* STATION=754,8,300\r\n********************* STATION=300,4,200", true,
                 300, 4, 200},
        LineCase{"CarriageReturnsOnly", "junk\r********************* STATION=754,8,300\r; note\r", true, 754,
                 8, 300},
        LineCase{"LineFeedsOnly", "junk\n********************* STATION=754,8,300\n", true, 754, 8, 300},
        LineCase{"EmptyFile", "", false, 500, 0, 1000}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A line that fires leaves its trace: a log line with its number, the
// frequency it tuned and its level, and a balloon for a user who wants them.
TEST_F(ScheduleTest, AFiredLineIsLoggedAndShown) {
    struct Case {
        const char* file;
        const char* logged; // the log's line; empty: none
        QStringList shown;  // in the balloon's text
    };
    ta.enableLog();
    for (const Case& c : std::initializer_list<Case>{
             {"; утро\r\n********************* STATION=470,8,300",
              "расписание: строка 2, 87,5 МГц, громкость 8",
              {"строка 2", channelToText(470) + " МГц", "громкость 8"}},
             {"********************* STATION=,5,300",
              "расписание: строка 1, громкость 5",
              {"строка 1: громкость 5"}},
             {"14.12.2026 2 07:00:04 STATION=470,8,300", "", {}},
         }) {
        const int balloonsBefore = ta.balloons.count;
        const qsizetype linesBefore = ta.logText().count(QStringLiteral("расписание: строка"));
        writeSchedule(QString::fromUtf8(c.file));
        schedule().check();
        const QString log = ta.logText();
        if (*c.logged) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << c.file << "\n" << log.toStdString();
            ASSERT_EQ(ta.balloons.count, balloonsBefore + 1) << c.file;
            for (const QString& part : c.shown)
                EXPECT_TRUE(ta.balloons.last.text.contains(part)) << ta.balloons.last.text.toStdString();
        } else {
            EXPECT_EQ(log.count(QStringLiteral("расписание: строка")), linesBefore) << log.toStdString();
            EXPECT_EQ(ta.balloons.count, balloonsBefore) << c.file;
        }
        later(60);
    }
}

// The file holds Windows-1251 text: a Russian remark is a remark, and a
// Russian letter in the pattern is one character.
TEST_F(ScheduleTest, ReadsWindows1251Text) {
    writeSchedule(QStringLiteral("; утро\r\n********************* STATION=754,8,300 Радио\r\n"));
    schedule().check();
    // A trailing word spoils the pace only.
    EXPECT_EQ(radio().channel(), 754);
    EXPECT_EQ(ramp().level(), 8);
    EXPECT_EQ(ramp().paceMs(), 1000);

    writeSchedule(QStringLiteral("ж******************** STATION=300,8,300\r\n"));
    schedule().check();
    EXPECT_EQ(radio().channel(), 754);
}

// ---- how the line reaches the receiver ----

TEST_F(ScheduleTest, FadesOutStepByStepThenTunesThenRamps) {
    radio().setVolume(3);
    sim().clearRequests();
    std::vector<std::pair<quint32, int>> steps;
    const QObject listening; // ends the connection with the test, before the close
    QObject::connect(&radio(), &Radio::volumeChanged, &listening,
                     [&](int v) { steps.emplace_back(clock.tickMs(), v); });
    writeSchedule("********************* STATION=754,2,10");
    schedule().check();

    // Every level went through the volume control to the receiver, at least
    // 100 ms apart, before the tune.
    ASSERT_EQ(steps.size(), 3u);
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i].first - steps[i - 1].first, quint32(Schedule::kFadeStepMs));
    EXPECT_EQ(volumeWrites(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(channelWrites(), std::vector<int>{754});
    std::size_t lastVolume = 0;
    std::size_t tune = 0;
    const auto writes = sim().registerWrites();
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].first == REG_AUDIO)
            lastVolume = i;
        if (writes[i].first == REG_CHANNEL)
            tune = i;
    }
    EXPECT_LT(lastVolume, tune);

    // The ramp brings the sound back through the volume control.
    TestApp::pump(100);
    EXPECT_EQ(radio().volume(), 2);
    EXPECT_EQ(sim().volume(), 2);
    EXPECT_FALSE(ramp().running());
}

TEST_F(ScheduleTest, SameChannelTunesNothingButFadesAndRamps) {
    writeSchedule("********************* STATION=500,8,300");
    schedule().check();
    EXPECT_TRUE(channelWrites().empty());
    EXPECT_EQ(volumeWrites(), std::vector<int>{0});
    EXPECT_EQ(ramp().level(), 8);
    EXPECT_TRUE(ramp().running());
}

TEST_F(ScheduleTest, StationNameFollowsTheTune) {
    stations().setEntry(7, QStringLiteral("Утро"), 754);
    writeSchedule("********************* STATION=754,0,300");
    schedule().check();
    EXPECT_EQ(stations().current(), 7);
    EXPECT_EQ(stations().caption(), QStringLiteral("Утро"));
}

// A ramp still running from an earlier line, fast enough to outrun the fade,
// must not keep the fade from ending.
TEST_F(ScheduleTest, FadeEndsAgainstARunningRamp) {
    radio().setVolume(4);
    ramp().rampTo(15, 10);
    sim().clearRequests();
    std::vector<int> levels;
    const QObject listening; // ends the connection with the test, before the close
    QObject::connect(&radio(), &Radio::volumeChanged, &listening, [&](int v) {
        levels.push_back(v);
        // Had the ramp kept running, the fade would never end: give up.
        if (levels.size() > 40)
            app().requestClose(Application::CloseReason::User);
    });
    writeSchedule("********************* STATION=754,2,300");
    schedule().check();

    EXPECT_EQ(levels, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(radio().channel(), 754);
    EXPECT_EQ(ramp().level(), 2);
    EXPECT_EQ(ramp().paceMs(), 300);
}

// The second line fades from where the first left the sound and its values stand.
TEST_F(ScheduleTest, SecondMatchingLineFadesFromTheFirstsLevel) {
    writeSchedule("********************* STATION=754,8,300\r\n********************* STATION=300,4,200\r\n");
    schedule().check();
    EXPECT_EQ(volumeWrites(), std::vector<int>{0});
    EXPECT_EQ(channelWrites(), (std::vector<int>{754, 300}));
}

TEST_F(ScheduleTest, WorksWithoutAReceiver) {
    ta.unplug();
    ASSERT_FALSE(radio().connected());
    writeSchedule("********************* STATION=754,8,300");
    schedule().check();
    EXPECT_EQ(radio().channel(), 754);
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_EQ(ramp().level(), 8);
    EXPECT_TRUE(ramp().running());
    EXPECT_EQ(app().scheduleTimer()->interval(), Schedule::kAppliedCheckMs);
}

TEST_F(ScheduleTest, WorksInTheFactoryTestView) {
    app().setView(View::Test);
    app().services().setTestMode(true);
    writeSchedule("********************* STATION=754,8,300");
    schedule().check();
    EXPECT_EQ(radio().channel(), 754);
    EXPECT_EQ(sim().channel(), 754);
}

// ---- time ----

// A ten-second window is hit by one check and, thanks to the long pause after
// it, by one only.
TEST_F(ScheduleTest, WeeklyLineAppliedOnce) {
    writeSchedule("**.**.**** 2 07:00:0* STATION=754,0,300");
    setNow(QDateTime(QDate(2026, 12, 14), QTime(6, 59, 58)));
    for (int i = 0; i < 6; ++i) {
        schedule().check();
        later(app().scheduleTimer()->interval() / 1000);
    }
    EXPECT_EQ(channelWrites(), std::vector<int>{754});
    // A week later it matches again.
    setNow(QDateTime(QDate(2026, 12, 21), QTime(7, 0, 5)));
    radio().setChannel(500);
    sim().clearRequests();
    schedule().check();
    EXPECT_EQ(channelWrites(), std::vector<int>{754});
}

TEST_F(ScheduleTest, FirstCheckThreeSecondsAfterStart) {
    TestApp other({}, false);
    other.clock = &clock;
    other.create();
    EXPECT_TRUE(other.app().scheduleTimer()->isActive());
    EXPECT_EQ(other.app().scheduleTimer()->interval(), Schedule::kFirstCheckMs);
}

// The pause is counted from the end of a check: the timer stands still while
// the check fades.
TEST_F(ScheduleTest, TimerRestartsOnlyAtTheEndOfACheck) {
    radio().setVolume(2);
    app().scheduleTimer()->start();
    std::vector<bool> activeDuringFade;
    const QObject listening; // ends the connection with the test, before the close
    QObject::connect(&radio(), &Radio::volumeChanged, &listening,
                     [&] { activeDuringFade.push_back(app().scheduleTimer()->isActive()); });
    writeSchedule("********************* STATION=754,0,300");
    schedule().check();
    EXPECT_EQ(activeDuringFade, (std::vector<bool>{false, false}));
    EXPECT_TRUE(app().scheduleTimer()->isActive());
    EXPECT_GT(app().scheduleTimer()->remainingTime(), Schedule::kAppliedCheckMs - 1000);
}

// The habit the user must know: a pattern with the whole minute open is applied
// at every check of that minute, one with a ten-second window once.
TEST_F(ScheduleTest, AWholeMinuteFiresSeveralTimesATenSecondWindowOnce) {
    struct Case {
        const char* line;
        int applied;
    };
    for (const Case& c : {Case{"**.**.**** * 12:59:** STATION=754,0,300", 6},
                          Case{"**.**.**** * 12:59:0* STATION=754,0,300", 1}}) {
        writeSchedule(QString::fromLatin1(c.line));
        setNow(QDateTime(QDate(2026, 12, 14), QTime(12, 58, 57)));
        int applied = 0;
        while (clock.now().time() < QTime(13, 0, 5)) {
            schedule().check();
            const int pause = app().scheduleTimer()->interval();
            if (pause == Schedule::kAppliedCheckMs)
                ++applied;
            later(pause / 1000);
        }
        EXPECT_EQ(applied, c.applied) << c.line;
    }
}

// ---- the file ----

TEST_F(ScheduleTest, FileReadAfreshAtEveryCheck) {
    writeSchedule("********************* STATION=754,0,300");
    schedule().check();
    EXPECT_EQ(radio().channel(), 754);
    writeSchedule("********************* STATION=300,0,300");
    schedule().check();
    EXPECT_EQ(radio().channel(), 300);
    QFile::remove(schedulePath());
    radio().setChannel(100);
    schedule().check();
    EXPECT_EQ(radio().channel(), 100);
    EXPECT_EQ(app().scheduleTimer()->interval(), Schedule::kIdleCheckMs);
}

TEST_F(ScheduleTest, MissingFileChangesNothing) {
    schedule().check();
    EXPECT_EQ(radio().channel(), 500);
    EXPECT_EQ(radio().volume(), 1);
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_EQ(app().scheduleTimer()->interval(), Schedule::kIdleCheckMs);
    EXPECT_TRUE(app().scheduleTimer()->isActive());
}

// Something by the file's name that cannot be read is passed over, said once
// in the log, and the checks go on.
TEST_F(ScheduleTest, UnreadableFileSkippedAndLoggedOnce) {
    ta.enableLog();
    ASSERT_TRUE(QDir(ta.dir()).mkdir("Velkor.shd"));
    schedule().check();
    schedule().check();
    EXPECT_TRUE(app().scheduleTimer()->isActive());
    EXPECT_EQ(app().scheduleTimer()->interval(), Schedule::kIdleCheckMs);
    EXPECT_EQ(ta.logText().count(QStringLiteral("Файл расписания не читается")), 1)
        << ta.logText().toStdString();

    // Once it is a file again, it is followed.
    ASSERT_TRUE(QDir(ta.dir()).rmdir("Velkor.shd"));
    writeSchedule("********************* STATION=754,0,300");
    schedule().check();
    EXPECT_EQ(radio().channel(), 754);
}

// Only the whole lines of the first mebibyte are read.
TEST_F(ScheduleTest, HugeFileReadUpToItsFirstMebibyte) {
    ta.enableLog();
    QByteArray bytes = "********************* STATION=300,0,300\r\n";
    const QByteArray filler = "; " + QByteArray(98, 'x') + "\r\n";
    while (bytes.size() < Schedule::kMaxFileBytes - 20)
        bytes += filler;
    // Straddles the limit: its start lies within the first mebibyte.
    bytes += "********************* STATION=600,0,300\r\n";
    bytes += "********************* STATION=700,0,300\r\n";
    writeScheduleBytes(bytes);
    schedule().check();
    EXPECT_EQ(channelWrites(), std::vector<int>{300});
    schedule().check();
    EXPECT_EQ(ta.logText().count(QStringLiteral("Файл расписания больше 1 МБ")), 1)
        << ta.logText().toStdString();
}

// A line that can never work as meant is named in the action log with its
// line number, once per run, so a typo can be found; remarks and blank lines
// are not. Every line is looked at, whether its time has come or not.
TEST_F(ScheduleTest, LinesThatCannotWorkAreLoggedOncePerRun) {
    const QString file =
        QStringLiteral("; утро\r\n"                                        // 1 remark
                       "\r\n"                                              // 2 blank
                       "**.**.**** 2 07:00\r\n"                            // 3 short
                       "********************* STATION=754,8,300\r\n"       // 4 fine
                       "********************* station=754,8,300\r\n"       // 5 keyword
                       "**.**.**** 3 07:00:0* STATION=75a,8,300\r\n"       // 6 channel, another day
                       "********************* STATION=754,1o,300\r\n"      // 7 volume
                       "********************* STATION=754 ,8 ,300\r\n"     // 8 both
                       "*********************\r\n"                         // 9 pattern alone
                       "   \r\n"                                           // 10 blanks
                       "**.**.**** 2 07:00:0* STATION=$2F2, 8,0x12C\r\n"); // 11 fine
    writeSchedule(file);
    // Checked while the log is off: the notice waits for the log to be on.
    schedule().check();
    ta.enableLog();
    later(11);
    schedule().check();
    later(11);
    schedule().check();

    const QString prefix = QStringLiteral("Файл расписания, строка ");
    const QStringList expected = {
        prefix + QStringLiteral("3: строка короче шаблона времени и не сработает никогда."),
        prefix + QStringLiteral("5: после шаблона времени нет «STATION=», строка не сработает никогда."),
        prefix + QStringLiteral("6: канал не число, частота не изменится."),
        prefix + QStringLiteral("7: громкость не число, звук останется выключенным."),
        prefix + QStringLiteral("8: канал не число, частота не изменится; "
                                "громкость не число, звук останется выключенным."),
        prefix + QStringLiteral("9: после шаблона времени нет «STATION=», строка не сработает никогда."),
    };
    const QString log = ta.logText();
    for (const QString& line : expected)
        EXPECT_EQ(log.count(line), 1) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(log.count(prefix), expected.size()) << log.toStdString();
    // Written as Windows-1251, as every log line is.
    EXPECT_TRUE(ta.logBytes().contains(toCp1251(expected[0])));

    // A line changed meanwhile is new and is named again; the others are not.
    writeSchedule(QString(file).replace(QStringLiteral("07:00\r\n"), QStringLiteral("07:0\r\n")));
    schedule().check();
    EXPECT_EQ(ta.logText().count(prefix), expected.size() + 1) << ta.logText().toStdString();
}

// ---- the user's mute ----

// A line can leave the sound off (no level, a level that is not a number, 0);
// the mute button then brings back the level the user had before the line.
struct OffLineCase {
    const char* name;
    const char* file;
};

void PrintTo(const OffLineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineLeavesTheSoundOff : public ScheduleTest, public ::testing::WithParamInterface<OffLineCase> {};

TEST_P(LineLeavesTheSoundOff, TheMuteButtonBringsTheUsersLevelBack) {
    radio().setVolume(3);
    writeSchedule(QString::fromUtf8(GetParam().file));
    schedule().check();
    ASSERT_EQ(radio().volume(), 0);
    ASSERT_EQ(sim().volume(), 0);
    ASSERT_FALSE(ramp().running());

    radio().volumeMute();
    EXPECT_EQ(radio().volume(), 3);
    EXPECT_EQ(sim().volume(), 3);
    EXPECT_EQ(int(sim().eeprom[EE_VOLUME]), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineLeavesTheSoundOff,
    ::testing::Values(OffLineCase{"NoLevel", "**.**.**** * **:**:** STATION=700"},
                      OffLineCase{"LevelNotANumber", "**.**.**** * **:**:** STATION=700,x,100"},
                      OffLineCase{"LevelZero", "**.**.**** * **:**:** STATION=700,0,100"}),
    [](const ::testing::TestParamInfo<OffLineCase>& info) { return std::string(info.param.name); });

// The user mutes while a line fades the sound out: the line still tunes, but
// its climb does not take the sound up again.
TEST_F(ScheduleTest, AMuteDuringTheFadeKeepsTheSoundOff) {
    radio().setVolume(3);
    writeSchedule("********************* STATION=754,8,20");
    bool mutedInTheCheck = false;
    QTimer::singleShot(150, &app(), [&] {
        mutedInTheCheck = schedule().checking();
        radio().volumeMute();
    });
    schedule().check();
    ASSERT_TRUE(mutedInTheCheck);
    TestApp::pump(200);

    EXPECT_EQ(radio().channel(), 754);
    EXPECT_FALSE(ramp().running());
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_EQ(sim().volume(), 0);
}

// The user mutes while a line's climb brings the sound back: the climb ends,
// and a close afterwards leaves the sound off as well.
TEST_F(ScheduleTest, AMuteDuringTheClimbEndsIt) {
    writeSchedule("********************* STATION=754,8,20");
    schedule().check();
    ASSERT_TRUE(TestApp::pumpUntil([this] { return radio().volume() >= 2; }));
    radio().volumeMute();
    TestApp::pump(200);

    EXPECT_FALSE(ramp().running());
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_EQ(sim().volume(), 0);
    app().requestClose(Application::CloseReason::User);
    ASSERT_TRUE(TestApp::pumpUntil([this] { return app().closed(); }));
    EXPECT_EQ(sim().volume(), 0);
    EXPECT_EQ(int(sim().eeprom[EE_VOLUME]), 0);
}

// The file is read and parsed once per version, not at every check.
TEST_F(ScheduleTest, FileParsedOnlyWhenItChanged) {
    writeSchedule("**.**.**** 2 07:00:0* STATION=754,0,300");
    for (int i = 0; i < 5; ++i) {
        schedule().check();
        later(3);
    }
    EXPECT_EQ(schedule().parses(), 1);
    EXPECT_EQ(channelWrites(), std::vector<int>{754});
}

struct ChangeCase {
    const char* name;
    std::function<void(ScheduleTest&, const QByteArray&)> change; // puts the bytes in the file
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleChange : public ScheduleTest, public ::testing::WithParamInterface<ChangeCase> {
public:
    using ScheduleTest::schedulePath;
    using ScheduleTest::writeScheduleBytes;
};

// A new version of the same size is seen at the next check, whether written
// in place or put in the file's place with the old one's time.
TEST_P(ScheduleChange, IsSeenAtTheNextCheck) {
    writeSchedule("********************* STATION=754,0,300");
    schedule().check();
    ASSERT_EQ(radio().channel(), 754);
    GetParam().change(*this, "********************* STATION=300,0,300");
    schedule().check();
    EXPECT_EQ(radio().channel(), 300);
    EXPECT_EQ(schedule().parses(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ScheduleChange,
    ::testing::Values(ChangeCase{"WrittenInPlace",
                                 [](ScheduleTest& t, const QByteArray& bytes) {
                                     static_cast<ScheduleChange&>(t).writeScheduleBytes(bytes);
                                 }},
                      ChangeCase{"ReplacedKeepingSizeAndTime",
                                 [](ScheduleTest& t, const QByteArray& bytes) {
                                     const QString path = static_cast<ScheduleChange&>(t).schedulePath();
                                     const QDateTime time = QFileInfo(path).lastModified();
                                     QFile next(path + ".new");
                                     ASSERT_TRUE(next.open(QIODevice::WriteOnly));
                                     next.write(bytes);
                                     ASSERT_TRUE(next.setFileTime(time, QFileDevice::FileModificationTime));
                                     next.close();
                                     ASSERT_EQ(QFileInfo(next).size(), QFileInfo(path).size());
                                     ASSERT_TRUE(replaceFile(next.fileName(), path));
                                 }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A file of many broken lines names the first few of them and counts the
// rest, once.
TEST_F(ScheduleTest, BrokenLinesNamedUpToALimitThenCounted) {
    ta.enableLog();
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "x\r\n";
    bytes += "********************* STATION=754,0,300";
    writeScheduleBytes(bytes);
    schedule().check();
    later(11);
    schedule().check();

    const QString log = ta.logText();
    EXPECT_EQ(log.count(QStringLiteral("Файл расписания, строка ")), Schedule::kNamedLines)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Файл расписания, строка 1: строка короче шаблона времени")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Файл расписания, строка %1:").arg(Schedule::kNamedLines)), 1);
    EXPECT_EQ(log.count(QStringLiteral("Файл расписания: остальные строки с ошибками не названы, их ещё %1.")
                            .arg(1000 - Schedule::kNamedLines)),
              1)
        << log.toStdString();
    // The good line among them still works.
    EXPECT_EQ(radio().channel(), 754);
}

// A check compares its lines with one time, until a line applies: its fade
// takes time, and the lines after it are compared with the time it is then.
TEST_F(ScheduleTest, LinesAfterAFadeAreComparedWithTheTimeAfterIt) {
    writeSchedule("14.12.2026 2 07:00:03 STATION=754,0,300\r\n"
                  "14.12.2026 2 07:00:13 STATION=300,0,300\r\n"
                  "14.12.2026 2 07:00:03 STATION=600,0,300\r\n");
    // The fade's one step takes ten seconds here.
    QObject::connect(&radio(), &Radio::volumeChanged, &radio(), [this] { later(10); });
    schedule().check();
    EXPECT_EQ(channelWrites(), (std::vector<int>{754, 300}));
}

// ---- closing ----

TEST_F(ScheduleTest, CloseDuringTheFadeEndsTheCheck) {
    radio().setVolume(6);
    sim().clearRequests();
    writeSchedule("********************* STATION=754,8,300");
    std::uint64_t requestsAtQuit = 0;
    ta.onQuit = [&] { requestsAtQuit = sim().requestCount(); };
    bool returned = false;
    bool closedBeforeReturn = false;
    QTimer::singleShot(0, [&] {
        schedule().check();
        closedBeforeReturn = app().closed();
        returned = true;
    });
    QTimer::singleShot(150, [&] { app().requestClose(Application::CloseReason::User); });
    TestApp::pump(800);

    EXPECT_TRUE(returned);
    EXPECT_FALSE(closedBeforeReturn);
    EXPECT_TRUE(app().closed());
    // Nothing was tuned, no ramp started, and nothing reached the receiver after the close.
    EXPECT_TRUE(channelWrites().empty());
    EXPECT_FALSE(ramp().running());
    EXPECT_FALSE(app().scheduleTimer()->isActive());
    EXPECT_EQ(sim().requestCount(), requestsAtQuit);
    EXPECT_GT(radio().volume(), 0);
}

} // namespace

// A line that comes due while a band scan holds the radio is not lost: it
// applies once the sweep has given the radio back, though its ten seconds
// have passed by then.
TEST_F(ScheduleTest, ALineDueDuringABandScanAppliesAtItsEnd) {
    radio().setVolume(0);
    sim().clearRequests();
    writeSchedule("14.12.2026 2 07:00:0* STATION=754,2,10");
    radio().holdForScan(true);
    schedule().check();
    later(5);
    schedule().check();
    EXPECT_TRUE(channelWrites().empty());
    EXPECT_TRUE(volumeWrites().empty());

    later(60);
    radio().holdForScan(false);
    TestApp::pump();
    EXPECT_EQ(channelWrites(), std::vector<int>{754});
    TestApp::pump(100);
    EXPECT_EQ(radio().volume(), 2);

    // Once only.
    sim().clearRequests();
    schedule().check();
    EXPECT_TRUE(channelWrites().empty());
}
