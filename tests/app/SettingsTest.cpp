/*
 * Runs the application's window against an ini file and checks each setting in three places: the
 * menu actions and timers, the objects behind them, and the text left in the file. A test that
 * needs a prepared file builds TestWindow with false, writes the ini, and only then calls
 * create(), because the settings are read at the start. Mode, update interval and power-off are
 * already in the file after the start, and a menu click writes its switch at once. Station entries
 * are written or removed at close, so checks on those keys follow close().
 */
#include "support/TestWindow.h"

#include "platform/TextCodec.h"

#include "receiver/RegisterMap.h"
#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QRandomGenerator>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Blank lines between sections don't count in a comparison, but order does. Kept lines are not
// trimmed, so a stray space would still show as a difference.
QStringList nonBlankLines(const QString& text) {
    QStringList out;
    for (const QString& l : text.split('\n'))
        if (!l.trimmed().isEmpty())
            out << l;
    return out;
}

} // namespace

TEST(Settings, FirstStartUsesDefaults) {
    TestWindow tw;
    EXPECT_FALSE(ctl<QAction>(tw, "MenuSettingsAutoHide")->isChecked());
    EXPECT_TRUE(ctl<QAction>(tw, "MenuSettingsShowMess")->isChecked());
    EXPECT_FALSE(ctl<QAction>(tw, "MenuSettingsLog")->isChecked());
    EXPECT_FALSE(ctl<QTimer>(tw, "TimerAutoHide")->isActive());
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    EXPECT_EQ(tw->pos(), QPoint(100, 100));
    EXPECT_EQ(tw.stations().name(0), QStringLiteral("Радиостанция USB 1"));
    EXPECT_EQ(tw.stations().name(5), QStringLiteral("Радиостанция USB 6"));
    EXPECT_EQ(tw.stations().name(6), QStringLiteral("Радиостанция 7"));
    EXPECT_EQ(tw.stations().name(29), QStringLiteral("Радиостанция 30"));
    // 1024 marks an entry with no station; real channels lie below it.
    for (int n = 6; n < 30; ++n)
        EXPECT_EQ(tw.stations().freq(n), 1024) << n;
    EXPECT_EQ(tw.app().powerOff().setting(), -1);
    EXPECT_EQ(tw.radio().updateStateInterval(), 500);
    // The start writes these three values even when they are defaults. The switches, also at their
    // defaults, get no key.
    EXPECT_EQ(nonBlankLines(tw.iniText()),
              (QStringList{"[VIEW]", "MODE=SIMPLE", "UpdateState=500", "[SETTINGS]", "POWER_OFF=-1"}));
}

// Close adds the position and the six preset stations. Entries 6 to 29 are empty here and must
// leave no keys.
TEST(Settings, FileAfterFirstCloseIsExactlyTheExpectedOne) {
    TestWindow tw;
    tw->close();
    QString expected =
        "[VIEW]\nMODE=SIMPLE\nUpdateState=500\nTOP_S=100\nLEFT_S=100\n[SETTINGS]\nPOWER_OFF=-1\n[CHANNELS]\n";
    // The first arg() fills both %1 places and the second fills %2, so n = 0 gives NAME_0 ending
    // in "USB 1" and FREQ_0=0.
    for (int n = 0; n < 6; ++n)
        expected += QStringLiteral("NAME_%1=Радиостанция USB %2\nFREQ_%1=0\n").arg(n).arg(n + 1);
    EXPECT_EQ(nonBlankLines(tw.iniText()), nonBlankLines(expected));
    // On disk: Windows-1251 and CR LF.
    const QByteArray bytes = tw.iniBytes();
    EXPECT_TRUE(bytes.contains(toCp1251(QStringLiteral("NAME_0=Радиостанция USB 1\r\n"))));
    EXPECT_FALSE(bytes.contains("\n\n"));
    // Equal counts mean that no LF stands without its CR.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
}

// Mode names are matched by case. An unmatched one checks neither menu item, leaves the panel
// hidden and is not replaced by the default.
TEST(Settings, ModeInAnotherCaseAppliesNoViewAndIsKept) {
    TestWindow tw({}, false);
    TestWindow::writeIni(tw.dir(), "[VIEW]\r\nMODE=advanced\r\n");
    tw.create();
    EXPECT_FALSE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    EXPECT_FALSE(ctl<QAction>(tw, "MenuModeAdvanced")->isChecked());
    EXPECT_TRUE(ctl<QFrame>(tw, "PANEL")->isHidden());
    EXPECT_TRUE(tw.iniText().contains("MODE=advanced"));
}

struct FreqCase {
    const char* value; // nullptr: no FREQ_7 key
    bool used;
};

class StoredFrequency : public ::testing::TestWithParam<FreqCase> {};

// The name is present in every case, so the frequency alone decides whether the pair is kept or
// both keys go.
TEST_P(StoredFrequency, OnlyChannelsBelow1024SurviveAClose) {
    const FreqCase& c = GetParam();
    TestWindow tw({}, false);
    QByteArray ini = "[CHANNELS]\r\nNAME_7=Маяк\r\n";
    if (c.value)
        ini += QByteArray("FREQ_7=") + c.value + "\r\n";
    TestWindow::writeIni(tw.dir(), toCp1251(QString::fromUtf8(ini)));
    tw.create();
    EXPECT_EQ(isUsedStation(tw.stations().freq(7)), c.used);
    tw->close();
    const QString text = tw.iniText();
    if (c.used) {
        EXPECT_TRUE(text.contains(QStringLiteral("NAME_7=Маяк\nFREQ_7=") + c.value)) << text.toStdString();
    } else {
        EXPECT_FALSE(text.contains("NAME_7")) << text.toStdString();
        EXPECT_FALSE(text.contains("FREQ_7")) << text.toStdString();
    }
}

// 1023 and 1024 stand on either side of the limit. 0 counts as used, so unreadable text and a
// missing key must not end up as 0.
INSTANTIATE_TEST_SUITE_P(Values, StoredFrequency,
                         ::testing::Values(FreqCase{"1023", true}, FreqCase{"0", true},
                                           FreqCase{"1024", false}, FreqCase{"-1", false},
                                           FreqCase{"70000", false}, FreqCase{"abc", false},
                                           FreqCase{nullptr, false}));

TEST(Settings, PresetChannelsInTheFileAreIgnoredAndOverwrittenAtClose) {
    TestWindow tw({}, false);
    TestWindow::writeIni(tw.dir(), "[CHANNELS]\r\nFREQ_0=500\r\nFREQ_3=77\r\n");
    tw.create();
    EXPECT_EQ(tw.stations().freq(0), 0);
    EXPECT_EQ(tw.stations().freq(3), 0);
    // Shows that close writes the preset's current frequency, not a fixed 0.
    tw.stations().setEntry(3, tw.stations().name(3), 478);
    tw->close();
    EXPECT_TRUE(tw.iniText().contains("FREQ_0=0\n"));
    EXPECT_TRUE(tw.iniText().contains("FREQ_3=478\n"));
}

// The text abc falls back to -1. Hexadecimal 0x1F4 is 256 + 240 + 4 = 500, which is also the
// default interval. Both are rewritten by the start, without a close.
TEST(Settings, OddNumbersAreReadAsWholeNumbersAndRewritten) {
    TestWindow tw({}, false);
    TestWindow::writeIni(tw.dir(), "[SETTINGS]\r\nPOWER_OFF=abc\r\n[VIEW]\r\nUpdateState=0x1F4\r\n");
    tw.create();
    EXPECT_EQ(tw.app().powerOff().setting(), -1);
    EXPECT_EQ(tw.radio().updateStateInterval(), 500);
    const QString text = tw.iniText();
    EXPECT_TRUE(text.contains("POWER_OFF=-1\n"));
    EXPECT_TRUE(text.contains("UpdateState=500\n"));
    EXPECT_FALSE(text.contains("abc"));
}

// LOG=2 counts as on, so the click stores 0; text such as x reads as off.
TEST(Settings, AnyNonZeroSwitchIsOnAndAClickWritesTheOpposite) {
    TestWindow tw({}, false);
    TestWindow::writeIni(tw.dir(), "[SETTINGS]\r\nLOG=2\r\n[VIEW]\r\nMESSAGE=0\r\nAUTOHIDE=x\r\n");
    tw.create();
    EXPECT_TRUE(ctl<QAction>(tw, "MenuSettingsLog")->isChecked());
    EXPECT_FALSE(ctl<QAction>(tw, "MenuSettingsShowMess")->isChecked());
    EXPECT_FALSE(ctl<QAction>(tw, "MenuSettingsAutoHide")->isChecked());

    ctl<QAction>(tw, "MenuSettingsLog")->trigger(); // as a user's click
    EXPECT_FALSE(ctl<QAction>(tw, "MenuSettingsLog")->isChecked());
    EXPECT_TRUE(tw.iniText().contains("LOG=0\n"));
    ctl<QAction>(tw, "MenuSettingsShowMess")->trigger();
    EXPECT_TRUE(tw.iniText().contains("MESSAGE=1\n"));
    ctl<QAction>(tw, "MenuSettingsAutoHide")->trigger();
    EXPECT_TRUE(tw.iniText().contains("AUTOHIDE=1\n"));
    // Auto-hide takes effect at the next start only.
    EXPECT_FALSE(ctl<QTimer>(tw, "TimerAutoHide")->isActive());
}

TEST(Settings, SaveWritesUsedEntriesAndDeletesEmptyOnes) {
    TestWindow tw({}, false);
    TestWindow::writeIni(
        tw.dir(), toCp1251(QStringLiteral("[CHANNELS]\r\nNAME_6=Старое\r\nFREQ_6=100\r\nNAME_9=Ничья\r\n")));
    tw.create();
    // A name without a frequency is loaded, yet the entry is still empty and its key goes at
    // close.
    EXPECT_EQ(tw.stations().name(9), QStringLiteral("Ничья"));
    tw.stations().setEntry(6, tw.stations().name(6), 1024); // emptied during the run
    tw.stations().setEntry(8, QStringLiteral("Ретро FM"), 300);
    // A renamed preset keeps its new name in the file, along with its frequency.
    tw.stations().setEntry(2, QStringLiteral("Своя"), tw.stations().freq(2));
    tw->close();
    const QString text = tw.iniText();
    EXPECT_FALSE(text.contains("NAME_6"));
    EXPECT_FALSE(text.contains("FREQ_6"));
    EXPECT_FALSE(text.contains("NAME_9"));
    EXPECT_TRUE(text.contains(QStringLiteral("NAME_8=Ретро FM\nFREQ_8=300\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("NAME_2=Своя\nFREQ_2=0\n")));
}

TEST(Settings, GarbageFilesGiveDefaultsAndACleanClose) {
    for (int kind = 0; kind < 2; ++kind) {
        TestWindow tw({}, false);
        QByteArray junk;
        if (kind == 0) {
            junk.resize(64 * 1024);
            // The fixed seed gives the same 65536 bytes on every run, so a failure can be
            // repeated.
            QRandomGenerator gen(1234);
            for (auto& b : junk)
                b = static_cast<char>(gen.bounded(256));
        } else {
            // Two million digits are far beyond what an int holds.
            junk = "[VIEW]\r\nTOP_S=" + QByteArray(2 * 1024 * 1024, '7') + "\r\nMODE=ADVANCED\r\n";
        }
        TestWindow::writeIni(tw.dir(), junk);
        tw.create();
        // The checks below need a running application, so a refused start ends the test here.
        ASSERT_TRUE(tw.app().shouldRun());
        EXPECT_EQ(tw.radio().updateStateInterval(), 500) << kind;
        EXPECT_EQ(tw.app().powerOff().setting(), -1) << kind;
        tw->close();
        EXPECT_TRUE(tw.app().closed()) << kind;
        EXPECT_TRUE(tw.dialogs.messages.isEmpty()) << kind;
    }
}
