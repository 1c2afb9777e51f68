/*
 * Drives the custom and standard controls of the radio window and checks how they react to the
 * mouse, whether they look different when disabled, and whether their captions fit. Mouse events
 * are sent straight to a widget, and TestWindow::pump then gives its timers time to run, so the
 * spin button tests depend on real elapsed milliseconds. Those tests share one button and a pair
 * of counters through a fixture, which a derived fixture extends with a handler that runs the
 * event loop inside the signal. The layout tests build a fresh TestWindow, look controls up by
 * object name and compare font measurements with widget sizes.
 */
#include "support/TestWindow.h"

#include "platform/Language.h"

#include "ui/GradientBar.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace {

// Delivers a left-button event synchronously, so the widget's handler has finished when this
// returns. The button is listed as held on a press but not on a release, following Qt's rule that
// buttons() describes the state after the event. pos is in the widget's own coordinates.
void mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent ev(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

struct Counts {
    int up = 0;
    int down = 0;
};

} // namespace

class SpinButtonTest : public ::testing::Test {
protected:
    // At 40 pixels high each half is 20, so the tests press y = 5 for up and y = 35 for down. The
    // repeat is set to start after 300 ms and then run every 30 ms; the pump times in the tests
    // are chosen around these two numbers.
    void SetUp() override {
        button.resize(30, 40);
        button.setRepeat(300, 30);
        // The connections have no context object, so they last as long as the button. The lambdas
        // write to the fixture, which owns both the button and the counters.
        QObject::connect(&button, &SpinButton::upClicked, [this] { ++counts.up; });
        QObject::connect(&button, &SpinButton::downClicked, [this] { ++counts.down; });
        button.show();
    }
    SpinButton button;
    Counts counts;
};

TEST_F(SpinButtonTest, EachHalfActsOnceOnAShortPress) {
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    mouse(&button, QEvent::MouseButtonRelease, {15, 5});
    mouse(&button, QEvent::MouseButtonPress, {15, 35});
    mouse(&button, QEvent::MouseButtonRelease, {15, 35});
    TestWindow::pump(200);
    EXPECT_EQ(counts.up, 1);
    EXPECT_EQ(counts.down, 1);
}

TEST_F(SpinButtonTest, HeldItRepeatsAfterTheDelayUntilReleased) {
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    TestWindow::pump(50);
    EXPECT_EQ(counts.up, 1); // still within the initial delay
    TestWindow::pump(600);
    // By now 650 ms have passed: the 300 ms delay and then room for about 11 periods of 30 ms.
    // Asking for just 3 steps leaves slack for timers that fire late on a busy machine.
    EXPECT_GE(counts.up, 3);
    mouse(&button, QEvent::MouseButtonRelease, {15, 5});
    // The number of steps made so far depends on timing, so it is recorded here and only compared
    // with itself after another 200 ms.
    const int atRelease = counts.up;
    TestWindow::pump(200);
    EXPECT_EQ(counts.up, atRelease);
    EXPECT_EQ(counts.down, 0);
}

TEST_F(SpinButtonTest, HidingItEndsTheRepeat) {
    mouse(&button, QEvent::MouseButtonPress, {15, 35});
    // No release is ever sent here, so hiding is the only thing that can end the hold. The single
    // count is the step made by the press itself.
    button.hide();
    TestWindow::pump(500);
    EXPECT_EQ(counts.down, 1);
}

// A handler that works the way the station switch does: it disables the button, waits with
// the event loop running, and enables it again. The release can land in that wait.
class DisablingHandlerTest : public SpinButtonTest {
protected:
    // The base must be set up first. Qt calls slots in the order they were connected, so counts.up
    // already includes the current step when the handler below compares it with releaseAtStep.
    void SetUp() override {
        SpinButtonTest::SetUp();
        QObject::connect(&button, &SpinButton::upClicked, [this] {
            button.setEnabled(false);
            if (counts.up == releaseAtStep)
                QTimer::singleShot(10, [this] { mouse(&button, QEvent::MouseButtonRelease, {15, 5}); });
            // The release is due after 10 ms and this wait lasts 60, so it reaches the button
            // while it is disabled and while its upClicked signal is still being emitted.
            TestWindow::pump(60);
            button.setEnabled(true);
        });
    }
    // The step, counted from 1, during whose wait the release is sent. It is read when the handler
    // runs, so a test must set it before that step begins.
    int releaseAtStep = 1;
};

TEST_F(DisablingHandlerTest, OneClickIsOneStep) {
    releaseAtStep = 1;
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    TestWindow::pump(900); // well past the initial delay and many periods
    EXPECT_EQ(counts.up, 1);
}

TEST_F(DisablingHandlerTest, AHeldButtonStopsAtTheReleaseEvenWhileDisabled) {
    // Steps 1 and 2 pass without a release, so the repeat has to survive the button being disabled
    // and enabled again. Exactly 3 steps shows both that it carried on and that it stopped at the
    // release.
    releaseAtStep = 3;
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    TestWindow::pump(1200);
    EXPECT_EQ(counts.up, 3);
}

TEST_F(DisablingHandlerTest, AClickAfterAClickIsAgainOneStep) {
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    TestWindow::pump(100);
    // counts.up stands at 1 after the first click, so the second press makes step 2. Left at 1,
    // the value would match no later step and the button would stay held.
    releaseAtStep = 2;
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    TestWindow::pump(900);
    EXPECT_EQ(counts.up, 2);
}

// ---- disabled controls look disabled ----

TEST(DisabledLook, EveryControlOfTheWindowLooksDifferentWhenDisabled) {
    TestWindow tw;
    tw.plug(); // without a receiver they are all disabled already
    tw->Menu_Mode(View::Advanced);
    ctl<QCheckBox>(tw, "STEREO")->setCheckState(Qt::Checked);
    // The names serve only to label a failure in the loop below.
    const std::vector<std::pair<const char*, QWidget*>> controls{
        {"CHANNEL_ADD", ctl<QToolButton>(tw, "CHANNEL_ADD")},
        {"CHANNEL_EDIT", ctl<QToolButton>(tw, "CHANNEL_EDIT")},
        {"CHANNEL_DEL", ctl<QToolButton>(tw, "CHANNEL_DEL")},
        {"VOLUME_MUTE", ctl<QToolButton>(tw, "VOLUME_MUTE")},
        {"ChangeChannel", ctl<SpinButton>(tw, "ChangeChannel")},
        {"ChangeFreq", ctl<SpinButton>(tw, "ChangeFreq")},
        {"SEEK", ctl<SpinButton>(tw, "SEEK")},
        {"VOLUME", ctl<QSlider>(tw, "VOLUME")},
        {"FREQENCY", ctl<QSlider>(tw, "FREQENCY")},
        {"STEREO", ctl<QCheckBox>(tw, "STEREO")},
        {"bass item", ctl<QButtonGroup>(tw, "BassBoostItems")->button(0)},
        {"CHANNEL_USB_READ", ctl<QPushButton>(tw, "CHANNEL_USB_READ")},
        {"CHANNEL_USB_SAVE", ctl<QPushButton>(tw, "CHANNEL_USB_SAVE")},
        {"CHANNEL_USB0", presetEdit(tw, 0)},
        {"SNR", ctl<QLineEdit>(tw, "SNR")},
    };
    // Gives the edit some text, so that its text as well as its frame is drawn in both pictures.
    presetEdit(tw, 0)->setText(QStringLiteral("88,1"));
    for (const auto& [name, w] : controls) {
        // Enabled explicitly, so the first picture does not depend on the state the window left
        // the control in. Comparing QImages compares their pixels, so any visible difference is
        // enough.
        w->setEnabled(true);
        const QImage enabled = w->grab().toImage();
        w->setEnabled(false);
        const QImage disabled = w->grab().toImage();
        w->setEnabled(true);
        EXPECT_NE(enabled, disabled) << name;
    }
}

// ---- captions fit their controls ----

class TextFits : public ::testing::TestWithParam<UiLanguage> {
protected:
    void SetUp() override {
        if (GetParam() == UiLanguage::English) {
            // Russian needs no catalogue because the source texts are Russian. This runs before
            // the test body creates its window, so the captions are translated as the window is
            // built, and a failed install ends the test here.
            ASSERT_TRUE(catalogue.install(UiLanguage::English));
        }
    }
    Translations catalogue;
};

INSTANTIATE_TEST_SUITE_P(Languages, TextFits, ::testing::Values(UiLanguage::Russian, UiLanguage::English),
                         [](const ::testing::TestParamInfo<UiLanguage>& info) {
                             // The returned text becomes part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return info.param == UiLanguage::English ? std::string("English")
                                                                      : std::string("Russian");
                         });

TEST_P(TextFits, CaptionsFitTheirControlsWithRoomAtTheEdges) {
    TestWindow tw;
    tw->Menu_Mode(View::Advanced);
    // CTest runs these again on a desktop scaled by 1.5 and by 2: the window
    // is then drawn at that scale.
    if (const QByteArray scale = qgetenv("QT_SCALE_FACTOR"); !scale.isEmpty()) {
        // Makes sure the scale really took effect; otherwise a scaled run would just repeat the
        // measurements made at 1.
        EXPECT_DOUBLE_EQ(tw->devicePixelRatioF(), scale.toDouble());
    }
    // Labels and flat captions: the text within the control.
    auto textWidth = [](const QWidget* w, const QString& text) {
        // Measures with the widget's own font, as a single line, in the same logical pixels as its
        // width.
        return w->fontMetrics().horizontalAdvance(text);
    };
    for (QLabel* l :
         std::initializer_list<QLabel*>{ctl<QLabel>(tw, "CH_NAME"), ctl<LabelButton>(tw, "MODE"), ctl<LabelButton>(tw, "MINMIZE"), ctl<LabelButton>(tw, "CLOSE"), ctl<QLabel>(tw, "LabelTEST")})
        EXPECT_LE(textWidth(l, l->text()), l->contentsRect().width()) << l->text().toStdString();
    // What stands in the digits' place while there is no receiver to play: all of it.
    QLabel* state = ctl<QLabel>(tw, "RECEIVER_STATE");
    for (const char* text :
         {"Приёмник не подключён", "Нет доступа к приёмнику (правило udev)", "Приёмник не отвечает"}) {
        // Context and source text together form the lookup key. Without a match translate returns
        // the Russian text, so a changed message must be changed here too, or the English run
        // measures the wrong string.
        const QString shown = QCoreApplication::translate("Application", text);
        state->setText(shown);
        // These messages may wrap, so the check is on the height they need at the label's width,
        // not on the length of one line.
        EXPECT_LE(state->heightForWidth(state->contentsRect().width()), state->contentsRect().height())
            << shown.toStdString();
    }
    // Push buttons: a few pixels clear of the bevel on each side.
    for (QPushButton* b : {ctl<QPushButton>(tw, "CHANNEL_USB_READ"), ctl<QPushButton>(tw, "CHANNEL_USB_SAVE"), ctl<QPushButton>(tw, "TEST_RUN")})
        EXPECT_LE(textWidth(b, b->text()) + 2 * 4, b->width()) << b->text().toStdString();
    // Check boxes and radio buttons: indicator, gap and text.
    std::vector<QAbstractButton*> boxes{ctl<QCheckBox>(tw, "STEREO"), ctl<QCheckBox>(tw, "AUTOTEST"), ctl<QCheckBox>(tw, "SaveID")};
    for (QAbstractButton* b : ctl<QButtonGroup>(tw, "BassBoostItems")->buttons())
        boxes.push_back(b);
    // The size hint comes from the style and already covers indicator, gap and text, so no margin
    // is added by hand.
    for (QAbstractButton* b : boxes)
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
    // Group box titles sit after the frame's corner.
    for (QGroupBox* g : {ctl<QGroupBox>(tw, "BASSBOOST"), ctl<QGroupBox>(tw, "CHANNEL_USB"), ctl<QGroupBox>(tw, "GroupFreq")})
        EXPECT_LE(textWidth(g, g->title()) + 2 * 8, g->width()) << g->title().toStdString();
    // The flat buttons' single letters, and the edits' longest texts.
    for (QToolButton* b : {ctl<QToolButton>(tw, "CHANNEL_ADD"), ctl<QToolButton>(tw, "CHANNEL_EDIT"), ctl<QToolButton>(tw, "CHANNEL_DEL"), ctl<QToolButton>(tw, "VOLUME_MUTE")})
        EXPECT_LE(textWidth(b, b->text()) + 2 * 4, b->width()) << b->text().toStdString();
    // Sample texts stand in for the current contents, which may be shorter. With 3 pixels added on
    // each side, a text 40 pixels wide needs an edit of at least 46.
    const std::vector<std::pair<QLineEdit*, QString>> edits{{presetEdit(tw, 0), QStringLiteral("107,95")},
                                                            {ctl<QLineEdit>(tw, "SNR"), QStringLiteral("255")},
                                                            {ctl<QLineEdit>(tw, "TEST_ID"), QStringLiteral("0x00000001")}};
    for (const auto& [e, text] : edits)
        EXPECT_LE(textWidth(e, text) + 2 * 3, e->width()) << text.toStdString();
}

// A long name ends in an ellipsis within its place and is whole in the hint;
// one that fits is shown as it is, under the usual hint.
TEST(StationName, ALongNameIsElidedAndWholeInTheHint) {
    TestWindow tw;
    tw.plug();
    // Keeps the periodic poll from running between the steps, so the label changes only through
    // the calls made here.
    pollTimerOf(tw.radio()).stop();
    // The entry written in the loop carries the same 500, and the checks expect its name to be the
    // one displayed.
    tw.sim->registers[3] = 500;
    const struct {
        QString name;
        bool cut;
    } cases[] = {
        {QStringLiteral("Маяк"), false},
        {QStringLiteral("Радио Маяк — классическая музыка круглые сутки"), true},
        {QStringLiteral("<b>Radio</b> Jazz"), false}, // plain text, not markup
    };
    for (const auto& c : cases) {
        tw.stations().setEntry(6, c.name, 500);
        tw.stations().refresh();
        const QString text = ctl<QLabel>(tw, "CH_NAME")->text();
        EXPECT_LE(ctl<QLabel>(tw, "CH_NAME")->fontMetrics().horizontalAdvance(text), ctl<QLabel>(tw, "CH_NAME")->contentsRect().width())
            << c.name.toStdString();
        if (c.cut) {
            EXPECT_TRUE(text.endsWith(QStringLiteral("…"))) << text.toStdString();
            // The ellipsis is one character, so chopping it off must leave an exact beginning of
            // the name: "Радио М…" would give "Радио М".
            EXPECT_TRUE(c.name.startsWith(text.chopped(1))) << text.toStdString();
            EXPECT_EQ(ctl<QLabel>(tw, "CH_NAME")->toolTip(), c.name);
        } else {
            EXPECT_EQ(text, c.name);
            // The usual hint is compared in Russian, as this test installs no catalogue.
            EXPECT_EQ(ctl<QLabel>(tw, "CH_NAME")->toolTip(), QStringLiteral("Имя текущей радиостанции"));
        }
        EXPECT_EQ(ctl<QLabel>(tw, "CH_NAME")->textFormat(), Qt::PlainText);
        // The digits carry the full name as their hint whether or not the label had to cut it.
        EXPECT_EQ(ctl<SevenSegmentDigits>(tw, "FREQ_M")->toolTip(), c.name);
    }
}

// Arial itself where the system has it (Windows), else Liberation Sans, made
// to its metrics.
TEST(TextFits, TheWindowUsesAFontWithArialsMetrics) {
    TestWindow tw;
    // The widths measured in the fitting tests depend on the font. QFontInfo reports the family
    // actually in use after matching, while QFont would only repeat the one requested.
    const QStringList arialsMetrics{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    for (QWidget* w :
         std::initializer_list<QWidget*>{ctl<QPushButton>(tw, "CHANNEL_USB_READ"), ctl<QLabel>(tw, "CH_NAME"), ctl<LabelButton>(tw, "MODE"), ctl<QLabel>(tw, "LabelTEST")})
        EXPECT_TRUE(arialsMetrics.contains(QFontInfo(w->font()).family()))
            << w->metaObject()->className() << ": " << QFontInfo(w->font()).family().toStdString();
}

TEST(GradientBar, PositionStaysWithinTheRange) {
    GradientBar bar;
    bar.setMaximum(31);
    // Pairs of input and expected position: -5 is raised to 0, 300 is lowered to the maximum of
    // 31, and both ends of the range are kept. Spelling out the first pair gives the list its
    // element type.
    for (auto [in, out] : {std::pair{-5, 0}, {0, 0}, {20, 20}, {31, 31}, {300, 31}}) {
        bar.setPosition(in);
        EXPECT_EQ(bar.position(), out) << in;
    }
}
