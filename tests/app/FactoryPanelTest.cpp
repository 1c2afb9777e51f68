// The test panel only mirrors the factory test and hands it the user's input.
#include "support/TestWindow.h"
#include "support/Timeline.h"

#include "factory/FactoryTest.h"
#include "window/Look.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "VelkorConfig.h"

namespace {

// Yellow is expected before and during a run, green after a pass and red after a failure; the ID
// field flashes in the same red.
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

class FactoryPanel : public ::testing::Test {
protected:
    // The three configured pieces are joined into one list element, not passed as three.
    FactoryPanel()
        : tw(QStringList{QString::fromUtf8(VELKOR_TEST_WORD_1) + QString::fromUtf8(VELKOR_TEST_WORD_2) +
                         QString::fromUtf8(VELKOR_TEST_WORD_3)}) {}

    FactoryTest& factory() { return tw.app().factory(); }

    TestWindow tw;
};

TEST_F(FactoryPanel, TheButtonRunsTheTestAndThePanelShowsItsResult) {
    EXPECT_EQ(look::groupColor(ctl<QFrame>(tw, "TESTING")), kYellow);
    EXPECT_FALSE(ctl<QPushButton>(tw, "TEST_RUN")->isEnabled());
    tw.plug();
    ASSERT_TRUE(ctl<QPushButton>(tw, "TEST_RUN")->isEnabled());

    bool duringRun = false;
    // By the time click() returns the run is over, so its middle can be observed only from the
    // simulator's request hook. Each request overwrites duringRun, so the value checked is that of
    // the last one.
    tw.sim->onRequest = [&](const FeatureReport&) {
        duringRun = !ctl<QPushButton>(tw, "TEST_RUN")->isEnabled() && look::groupColor(ctl<QFrame>(tw, "TESTING")) == kYellow;
    };
    ctl<QPushButton>(tw, "TEST_RUN")->click();
    EXPECT_TRUE(duringRun);
    EXPECT_EQ(tw.sim->eepromWrites().size(), 20u);
    EXPECT_EQ(look::groupColor(ctl<QFrame>(tw, "TESTING")), kGreen);
    EXPECT_TRUE(ctl<QPushButton>(tw, "TEST_RUN")->isEnabled());
    EXPECT_EQ(ctl<QLineEdit>(tw, "TEST_ID")->text(), "0x00000002");
    EXPECT_EQ(ctl<QLabel>(tw, "LabelCOUNT")->text(), QString::fromUtf8("Годных: 1   Брак: 0"));
}

TEST_F(FactoryPanel, ATypedIdThatIsNoNumberFlashesTheFieldAndTurnsThePanelRed) {
    tw.plug();
    ctl<QLineEdit>(tw, "TEST_ID")->setText("12ab");
    EXPECT_EQ(factory().idText(), "12ab");
    // Created before the click so that it catches the colour changes the click causes: red first,
    // white again at the end.
    ColorTimeline field(ctl<QLineEdit>(tw, "TEST_ID"));
    ctl<QPushButton>(tw, "TEST_RUN")->click();
    ASSERT_FALSE(field.changes.empty());
    EXPECT_EQ(field.changes.front().second, kRed);
    EXPECT_EQ(field.changes.back().second, QColor(Qt::white));
    EXPECT_EQ(look::groupColor(ctl<QFrame>(tw, "TESTING")), kRed);
    // The failed run is counted as a reject, yet it keeps what the user typed and writes nothing
    // to the EEPROM.
    EXPECT_EQ(ctl<QLineEdit>(tw, "TEST_ID")->text(), "12ab");
    EXPECT_EQ(ctl<QLabel>(tw, "LabelCOUNT")->text(), QString::fromUtf8("Годных: 0   Брак: 1"));
    EXPECT_TRUE(tw.sim->eepromWrites().empty());
}

// Works the widgets first and reads the factory test, then sets the factory test and reads the
// widgets.
TEST_F(FactoryPanel, CheckBoxesAndTheIdFieldGoBothWays) {
    ctl<QCheckBox>(tw, "AUTOTEST")->click();
    EXPECT_TRUE(factory().autoTest());
    // One click is expected to give false, so this box starts out ticked, unlike AUTOTEST.
    ctl<QCheckBox>(tw, "SaveID")->click();
    EXPECT_FALSE(factory().saveId());

    factory().setAutoTest(false);
    EXPECT_FALSE(ctl<QCheckBox>(tw, "AUTOTEST")->isChecked());

    factory().setSaveId(true);
    EXPECT_TRUE(ctl<QCheckBox>(tw, "SaveID")->isChecked());
    factory().setIdText("0x000000AA");
    EXPECT_EQ(ctl<QLineEdit>(tw, "TEST_ID")->text(), "0x000000AA");
}

// The box is ticked before plug(), because the arrival is what starts the run. TEST_RUN is not
// clicked, so the green panel and the ID can come only from the automatic run.
TEST_F(FactoryPanel, AutotestFromTheCheckBoxRunsOnTheNextArrival) {
    ctl<QCheckBox>(tw, "AUTOTEST")->click();
    tw.plug();
    EXPECT_EQ(look::groupColor(ctl<QFrame>(tw, "TESTING")), kGreen);
    EXPECT_EQ(ctl<QLineEdit>(tw, "TEST_ID")->text(), "0x00000002");
}

} // namespace
