// What a screen reader learns of the window: every control shown has a name and
// a description in the interface's language, the roles are those of what the
// controls do, the digits read the frequency and tell of a new one (and only of
// a new one), the bars read their values, and the reader's own actions work.
#include "Announcements.h"

#include "support/Speaking.h"
#include "support/TestWindow.h"
#include "ui/GradientBar.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The receiver's power-up channel, 101,7 MHz, kept as an own station.
constexpr int kChannel = 754;
// StationLine in kNamed spells this name out again, the same for both languages, since a station's
// name is not translated. Change the two together.
const QString kStation = QStringLiteral("Ретро FM");

// Gives the same view of a control that an assistive technology gets. Qt caches the interface and
// owns it, so the tests keep plain pointers and delete nothing. Null comes back when Qt has no
// interface for the object.
QAccessibleInterface* reader(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Returns a std::string so that a failed comparison prints readable text, and turns a null
// interface into "(none)", so that a lookup that found nothing fails the comparison instead of
// crashing the run.
std::string text(QAccessibleInterface* iface, QAccessible::Text which) {
    return iface ? iface->text(which).toStdString() : std::string("(none)");
}

// The window with a receiver on kChannel, its station known, in one language.
class Reader : public ::testing::Test {
protected:
    // Each test calls this itself instead of a SetUp, because the language and the view are the
    // test's choice. The language comes first, so that the window is built with its texts already
    // in force.
    void open(UiLanguage language, bool advanced = true) {
        speaking.emplace(language);
        tw = std::make_unique<TestWindow>();
        tw->plug();
        ASSERT_TRUE(tw->radio().connected());
        // From here on the state is read when a test calls pollTick. With the timer running, a
        // poll of its own could slip in between, and the counts of announcements after a known
        // number of polls would mean nothing.
        pollTimerOf(tw->radio()).stop();
        tw->radio().setUpdateStateInterval(600000);
        // The entry ties the name to channel 754, the one the receiver is on, so the poll that
        // follows finds the tuned channel among the known stations.
        tw->stations().setEntry(6, kStation, kChannel);
        tw->radio().pollTick();
        if (advanced)
            (*tw)->Menu_Mode(View::Advanced);
        // Keyboard focus goes to a widget of the active window; without this the focus test could
        // not rely on hasFocus after setFocus.
        QApplication::setActiveWindow(tw->w.get());
        TestApp::pump();
        // Must stay last: building the window, polling and switching the view may announce things
        // too, and the record is shared by the whole program. Cleared here, the counts in a test
        // cover just what the test itself did.
        Announcements::clear();
    }
    // The window goes before the language it was built in, so that it does not outlive it.
    void TearDown() override {
        tw.reset();
        speaking.reset();
    }
    TMain& w() { return **tw; }

    // Declared before the window for the same order as in TearDown: members are destroyed in
    // reverse, so the window would go first here as well.
    std::optional<Speaking> speaking;
    std::unique_ptr<TestWindow> tw;
};

// ---- names and roles, in both languages ----

struct Named {
    // Becomes the end of the test's name, as in EnglishMute, so it has to be unique in the table
    // and made of letters and digits.
    const char* what;
    // A function and not a pointer, because the table is filled before a window exists; the test
    // calls it with the window it has just opened.
    std::function<QAccessibleInterface*(TMain&)> find;
    QAccessible::Role role;
    const char* russian;
    const char* english;
};

// GoogleTest finds this by its name and the argument's type when it prints a parameter. Without it
// a failure would show the bytes of the struct instead of the row's name.
void PrintTo(const Named& c, std::ostream* os) {
    *os << c.what;
}

// A SpinButton is one widget with two accessible children that stand for its halves: child 0 is up
// or previous, child 1 is down or next. On ChangeFreq, for example, 0 is "Frequency up" and 1 is
// "Frequency down".
QAccessibleInterface* half(SpinButton* button, int i) {
    QAccessibleInterface* group = reader(button);
    return group ? group->child(i) : nullptr;
}

const Named kNamed[] = {
    {"Window", [](TMain& w) { return reader(&w); }, QAccessible::Window, "ТАЛВИР - Velkor",
     "TALVIR - Velkor"},
    {"Digits", [](TMain& w) { return reader(ctl<SevenSegmentDigits>(w, "FREQ_M")); }, QAccessible::StaticText,
     "Частота 101,7 МГц", "Frequency 101.7 MHz"},
    {"StationLine", [](TMain& w) { return reader(ctl<QLabel>(w, "CH_NAME")); }, QAccessible::StaticText,
     "Ретро FM", "Ретро FM"},
    {"PreviousStation", [](TMain& w) { return half(ctl<SpinButton>(w, "ChangeChannel"), 0); },
     QAccessible::Button, "Предыдущая станция", "Previous station"},
    {"NextStation", [](TMain& w) { return half(ctl<SpinButton>(w, "ChangeChannel"), 1); },
     QAccessible::Button, "Следующая станция", "Next station"},
    {"FrequencyUp", [](TMain& w) { return half(ctl<SpinButton>(w, "ChangeFreq"), 0); }, QAccessible::Button,
     "Частота выше", "Frequency up"},
    {"FrequencyDown", [](TMain& w) { return half(ctl<SpinButton>(w, "ChangeFreq"), 1); }, QAccessible::Button,
     "Частота ниже", "Frequency down"},
    {"SeekUp", [](TMain& w) { return half(ctl<SpinButton>(w, "SEEK"), 0); }, QAccessible::Button,
     "Поиск вверх", "Seek up"},
    {"SeekDown", [](TMain& w) { return half(ctl<SpinButton>(w, "SEEK"), 1); }, QAccessible::Button,
     "Поиск вниз", "Seek down"},
    {"SeekStop", [](TMain& w) { return reader(ctl<QToolButton>(w, "SEEK_STOP")); }, QAccessible::Button,
     "Остановить поиск", "Stop seeking"},
    {"ViewCorner", [](TMain& w) { return reader(ctl<LabelButton>(w, "MODE")); }, QAccessible::Button,
     "Сменить вид", "Switch view"},
    {"MinimizeCorner", [](TMain& w) { return reader(ctl<LabelButton>(w, "MINMIZE")); }, QAccessible::Button,
     "Свернуть", "Minimize"},
    {"CloseCorner", [](TMain& w) { return reader(ctl<LabelButton>(w, "CLOSE")); }, QAccessible::Button,
     "Закрыть", "Close"},
    // Pressed in while the sound is off: checked, as a reader says it.
    {"Mute", [](TMain& w) { return reader(ctl<QToolButton>(w, "VOLUME_MUTE")); }, QAccessible::CheckBox,
     "Выключить звук", "Mute"},
    {"Volume", [](TMain& w) { return reader(ctl<QSlider>(w, "VOLUME")); }, QAccessible::Slider, "Громкость",
     "Volume"},
    {"Tuning", [](TMain& w) { return reader(ctl<QSlider>(w, "FREQENCY")); }, QAccessible::Slider,
     "Настройка частоты", "Frequency tuning"},
    {"SnrBar", [](TMain& w) { return reader(ctl<GradientBar>(w, "SNR_CUR")); }, QAccessible::ProgressBar,
     "SNR", "SNR"},
    {"RssiBar", [](TMain& w) { return reader(ctl<GradientBar>(w, "RSSI_CUR")); }, QAccessible::ProgressBar,
     "RSSI", "RSSI"},
    {"SnrThreshold", [](TMain& w) { return reader(ctl<QLineEdit>(w, "SNR")); }, QAccessible::EditableText,
     "Порог SNR", "SNR threshold"},
    {"Preset3", [](TMain& w) { return reader(presetEdit(w, 2)); }, QAccessible::EditableText,
     "Станция 3, МГц", "Station 3, MHz"},
    {"PresetsRead", [](TMain& w) { return reader(ctl<QPushButton>(w, "CHANNEL_USB_READ")); },
     QAccessible::Button, "Прочитать станции из приёмника", "Read stations from the receiver"},
    {"AddStation", [](TMain& w) { return reader(ctl<QToolButton>(w, "CHANNEL_ADD")); }, QAccessible::Button,
     "Добавить станцию", "Add station"},
    {"Stereo", [](TMain& w) { return reader(ctl<QCheckBox>(w, "STEREO")); }, QAccessible::CheckBox, "Стерео",
     "Stereo"},
    {"BassBoost", [](TMain& w) { return reader(ctl<QGroupBox>(w, "BASSBOOST")); }, QAccessible::Grouping,
     "Усиление баса", "Bass boost"},
    {"TestId", [](TMain& w) { return reader(ctl<QLineEdit>(w, "TEST_ID")); }, QAccessible::EditableText,
     "Идентификатор приёмника", "Receiver ID"},
};

// Combine makes a test of every row in each of the two languages, so a new row in kNamed brings
// two tests, each with a window of its own.
class NamedInLanguage : public Reader, public ::testing::WithParamInterface<std::tuple<UiLanguage, Named>> {};

TEST_P(NamedInLanguage, HasItsRoleAndName) {
    const auto& [language, c] = GetParam();
    open(language);
    QAccessibleInterface* iface = c.find(w());
    // Stops the test here, since the lines below go through the pointer: a control without an
    // interface is a failure and not a crash.
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(text(iface, QAccessible::Name), language == UiLanguage::English ? c.english : c.russian);
    // The wording of the description is left open on purpose of the table, which holds names only;
    // here it just has to be there.
    EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Controls, NamedInLanguage,
                         ::testing::Combine(::testing::Values(UiLanguage::Russian, UiLanguage::English),
                                            ::testing::ValuesIn(kNamed)),
                         [](const auto& info) {
                             // The language goes in front of the row's name because test names
                             // within a suite must differ: the Mute row gives RussianMute and
                             // EnglishMute.
                             return std::string(std::get<0>(info.param) == UiLanguage::English ? "English"
                                                                                               : "Russian") +
                                    std::get<1>(info.param).what;
                         });

// ---- the whole tree ----

struct Shown {
    QAccessibleInterface* iface;
    // Where the element sits in the tree, for the failure message; an element without a name can
    // be found by it.
    std::string path;
};

// Walks the tree depth first, parents before their children, and appends to `out`. An invisible
// element ends its branch: its children are not visited, even if they do not call themselves
// invisible, just as a reader would not come to them.
void collectShown(QAccessibleInterface* iface, const std::string& path, std::vector<Shown>& out) {
    if (!iface || iface->state().invisible)
        return;
    const QObject* object = iface->object();
    // Elements without an object, or with an unnamed one, get the number of their role as their
    // part of the path, so the path has no empty steps.
    const std::string here = path + "/" +
                             (object && !object->objectName().isEmpty() ? object->objectName().toStdString()
                                                                        : std::to_string(iface->role()));
    out.push_back({iface, here});
    for (int i = 0; i < iface->childCount(); ++i)
        collectShown(iface->child(i), here, out);
}

struct ViewCase {
    const char* name;
    UiLanguage language;
    bool advanced;
};

class WholeTree : public Reader, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(WholeTree, EverythingShownIsNamedAndEveryControlDescribed) {
    open(GetParam().language, GetParam().advanced);
    std::vector<Shown> shown;
    collectShown(reader(&w()), "", shown);
    // Filled before the checks below skip an element, so that it holds everything the walk
    // reached, including the elements from which no name or description is asked. Elements without
    // an object of their own add a null, which matches none of the controls looked for.
    QList<const QObject*> objects;
    for (const Shown& s : shown) {
        objects << s.iface->object();
        const QAccessible::Role role = s.iface->role();
        // The panels are only the frame's background.
        if (role == QAccessible::Border)
            continue;
        // Trimmed, because a name of blanks would be as silent to a listener as an empty one.
        EXPECT_FALSE(s.iface->text(QAccessible::Name).trimmed().isEmpty()) << s.path << " role " << role;
        // A caption says all it has to say in its name.
        if (role == QAccessible::StaticText && !s.iface->state().focusable)
            continue;
        // Reached by the controls and also by static texts that can take the focus: someone who
        // tabs to such a text hears more than a caption, so it needs a description as well.
        EXPECT_FALSE(s.iface->text(QAccessible::Description).trimmed().isEmpty())
            << s.path << " role " << role;
    }
    // The walk reached the controls of either view, and only those of the view.
    for (const QObject* control : std::initializer_list<const QObject*>{
             ctl<SevenSegmentDigits>(w(), "FREQ_M"), ctl<QToolButton>(w(), "VOLUME_MUTE"),
             ctl<LabelButton>(w(), "CLOSE")})
        EXPECT_TRUE(objects.contains(control)) << control->metaObject()->className();
    // An equality, so it works in both directions: in the advanced view the walk has to find the
    // control, in the simple view it must not. A walk that stopped too early would fail the
    // advanced cases instead of passing with little checked.
    EXPECT_EQ(objects.contains(ctl<GradientBar>(w(), "SNR_CUR")), GetParam().advanced);
    EXPECT_EQ(objects.contains(ctl<QPushButton>(w(), "CHANNEL_USB_SAVE")), GetParam().advanced);
}

// Asks the parts directly instead of walking the tree, so a part that wrongly shows up is named in
// the failure. Invisible must be the opposite of advanced for each of them.
TEST_P(WholeTree, WhatTheSimpleViewCutsOffIsNotShownToTheReader) {
    open(GetParam().language, GetParam().advanced);
    for (QWidget* part :
         std::initializer_list<QWidget*>{ctl<QGroupBox>(w(), "GroupFreq"), ctl<QGroupBox>(w(), "CHANNEL_USB"),
                                         ctl<QGroupBox>(w(), "BASSBOOST"), ctl<QLabel>(w(), "CH_NAME")}) {
        QAccessibleInterface* iface = reader(part);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->state().invisible, !GetParam().advanced) << part->metaObject()->className();
    }
    // The kilohertz digits are read within the megahertz' reading, never alone.
    EXPECT_TRUE(reader(ctl<SevenSegmentDigits>(w(), "FREQ_100K"))->state().invisible);
    EXPECT_TRUE(reader(ctl<SevenSegmentDigits>(w(), "FREQ_10K"))->state().invisible);
    EXPECT_FALSE(reader(ctl<SevenSegmentDigits>(w(), "FREQ_M"))->state().invisible);
}

INSTANTIATE_TEST_SUITE_P(Views, WholeTree,
                         ::testing::Values(ViewCase{"RussianAdvanced", UiLanguage::Russian, true},
                                           ViewCase{"RussianSimple", UiLanguage::Russian, false},
                                           ViewCase{"EnglishAdvanced", UiLanguage::English, true},
                                           ViewCase{"EnglishSimple", UiLanguage::English, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the digits ----

struct Reading {
    // Channels are steps of 0.05 MHz from 64 MHz: 755 is 64 + 37.75 = 101.75 MHz. The same number
    // is the value of the tuning slider.
    int channel;
    const char* russian;
    const char* english;
};

class DigitsReading : public Reader, public ::testing::WithParamInterface<std::tuple<UiLanguage, Reading>> {};

// Tunes through the slider, as a user would, and waits until the simulated receiver has taken the
// channel before the digits are read. Their name is then the word for frequency followed by the
// very text of their value, so both are checked against one string.
TEST_P(DigitsReading, IsTheFrequencyTheDigitsShow) {
    const auto& [language, c] = GetParam();
    open(language);
    ctl<QSlider>(w(), "FREQENCY")->setValue(c.channel);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return tw->sim->channel() == c.channel; }));
    const std::string value = language == UiLanguage::English ? c.english : c.russian;
    QAccessibleInterface* digits = reader(ctl<SevenSegmentDigits>(w(), "FREQ_M"));
    EXPECT_EQ(text(digits, QAccessible::Value), value);
    EXPECT_EQ(text(digits, QAccessible::Name),
              (language == UiLanguage::English ? "Frequency " : "Частота ") + value);
    EXPECT_TRUE(digits->state().readOnly);
}

// The two ends of the band and two channels between them. 755 needs its second decimal, while 760
// keeps a single one: "102.0", neither "102" nor "102.00".
INSTANTIATE_TEST_SUITE_P(Channels, DigitsReading,
                         ::testing::Combine(::testing::Values(UiLanguage::Russian, UiLanguage::English),
                                            ::testing::Values(Reading{0, "64,0 МГц", "64.0 MHz"},
                                                              Reading{755, "101,75 МГц", "101.75 MHz"},
                                                              Reading{760, "102,0 МГц", "102.0 MHz"},
                                                              Reading{880, "108,0 МГц", "108.0 MHz"})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == UiLanguage::English ? "English"
                                                                                               : "Russian") +
                                    std::to_string(std::get<1>(info.param).channel);
                         });

// The counts add up from open() on, so they run 0, 1, 2 through the test. A name announced at
// every poll would have a reader repeat the frequency without end, which is what the idle polls
// guard against.
TEST_F(Reader, TheDigitsTellOfANewChannelOnceAndOfAnIdlePollNever) {
    open(UiLanguage::Russian);
    for (int i = 0; i < 3; ++i)
        tw->radio().pollTick();
    TestApp::pump();
    EXPECT_EQ(Announcements::count(ctl<SevenSegmentDigits>(w(), "FREQ_M"), QAccessible::NameChanged), 0);

    ctl<SpinButton>(w(), "ChangeFreq")->press(SpinButton::Half::Up);
    // The step has already put 755 on the digits; this poll reads the same channel back from the
    // receiver and must not announce it a second time.
    tw->radio().pollTick();
    TestApp::pump();
    EXPECT_EQ(Announcements::count(ctl<SevenSegmentDigits>(w(), "FREQ_M"), QAccessible::NameChanged), 1);
    EXPECT_EQ(text(reader(ctl<SevenSegmentDigits>(w(), "FREQ_M")), QAccessible::Value), "101,75 МГц");

    // The receiver tuned from elsewhere (its remote): the poll brings the news.
    tw->sim->registers[3] = 700;
    // Polled twice: one poll is enough to learn of 700, which is 64 + 35 = 99 MHz, and the other
    // must stay silent because nothing has changed since.
    tw->radio().pollTick();
    tw->radio().pollTick();
    TestApp::pump();
    EXPECT_EQ(Announcements::count(ctl<SevenSegmentDigits>(w(), "FREQ_M"), QAccessible::NameChanged), 2);
    EXPECT_EQ(text(reader(ctl<SevenSegmentDigits>(w(), "FREQ_M")), QAccessible::Value), "99,0 МГц");
}

TEST_F(Reader, TheStationIsReadAfterTheFrequencyAndOnItsLine) {
    open(UiLanguage::Russian);
    // The station is the description of the digits, so a reader says it after their name, which
    // carries the frequency.
    EXPECT_EQ(text(reader(ctl<SevenSegmentDigits>(w(), "FREQ_M")), QAccessible::Description),
              kStation.toStdString());
    EXPECT_EQ(text(reader(ctl<QLabel>(w(), "CH_NAME")), QAccessible::Name), kStation.toStdString());

    // Off the station: the line is empty, and says so to a reader.
    ctl<SpinButton>(w(), "ChangeFreq")->press(SpinButton::Half::Down);
    // Lets the window catch up with the step down to 753, a channel for which no name was entered.
    TestApp::pump();
    EXPECT_EQ(text(reader(ctl<QLabel>(w(), "CH_NAME")), QAccessible::Name), "Станция без имени");
    EXPECT_EQ(text(reader(ctl<SevenSegmentDigits>(w(), "FREQ_M")), QAccessible::Description),
              "Станция без имени");
    // At least one and not exactly one: what matters is that the change is told, and the texts
    // checked above already fix what it ends in.
    EXPECT_GE(Announcements::count(ctl<QLabel>(w(), "CH_NAME"), QAccessible::NameChanged), 1);
    EXPECT_GE(Announcements::count(ctl<SevenSegmentDigits>(w(), "FREQ_M"), QAccessible::DescriptionChanged),
              1);
}

// The digits and the receiver's state swap places: when one is invisible the other is to be read.
// The state is a focusable text, so a keyboard user can land on it and hear why there is no
// frequency.
TEST_F(Reader, WithoutAReceiverItsStateIsReadWhereTheDigitsWere) {
    open(UiLanguage::Russian);
    tw->unplug();
    // The window learns of the unplugging through the event loop, so the test waits for the
    // program's own view of it before it reads any texts.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !tw->app().receiverReady(); }));
    QAccessibleInterface* state = reader(ctl<QLabel>(w(), "RECEIVER_STATE"));
    EXPECT_FALSE(state->state().invisible);
    EXPECT_TRUE(state->state().focusable);
    EXPECT_EQ(text(state, QAccessible::Name), "Приёмник не подключён");
    EXPECT_EQ(text(state, QAccessible::Description), "Состояние приёмника");
    EXPECT_TRUE(reader(ctl<SevenSegmentDigits>(w(), "FREQ_M"))->state().invisible);
    EXPECT_EQ(text(reader(ctl<QLabel>(w(), "CH_NAME")), QAccessible::Name), "Нет станции");
    // The greyed buttons are still there to be found, as greyed.
    EXPECT_TRUE(half(ctl<SpinButton>(w(), "ChangeFreq"), 0)->state().disabled);
}

// ---- the bars ----

TEST_F(Reader, TheBarsReadTheirValueWithinTheirRange) {
    open(UiLanguage::Russian);
    const struct {
        GradientBar* bar;
        int value;
        int maximum;
    } bars[] = {{ctl<GradientBar>(w(), "SNR_CUR"), tw->radio().snr(), 255},
                {ctl<GradientBar>(w(), "RSSI_CUR"), tw->radio().rssi(), 31}};
    for (const auto& b : bars) {
        // A reading of zero would equal the bar's minimum, and a bar that was never given a value
        // would pass for a correct one.
        ASSERT_GT(b.value, 0);
        QAccessibleValueInterface* value = reader(b.bar)->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), b.value);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), b.maximum);
        // The text names the range along with the value: an RSSI of 20 would read "20 из 31". It
        // is built from the same numbers as the checks above, so the text and the value interface
        // cannot drift apart unnoticed.
        EXPECT_EQ(text(reader(b.bar), QAccessible::Value),
                  QStringLiteral("%1 из %2").arg(b.value).arg(b.maximum).toStdString());
        EXPECT_TRUE(reader(b.bar)->state().readOnly);
    }
}

TEST_F(Reader, TheBarsTellOfANewValueOnly) {
    open(UiLanguage::English);
    // The value is the one open() already polled, so neither of these polls may announce it again.
    tw->radio().pollTick();
    tw->radio().pollTick();
    TestApp::pump();
    EXPECT_EQ(Announcements::count(ctl<GradientBar>(w(), "SNR_CUR"), QAccessible::ValueChanged), 0);
    EXPECT_EQ(text(reader(ctl<GradientBar>(w(), "SNR_CUR")), QAccessible::Value),
              QStringLiteral("%1 of 255").arg(tw->radio().snr()).toStdString());

    // Two channels off the station the signal is weaker, once the tuner has settled.
    const int before = tw->radio().snr();
    ctl<QSlider>(w(), "FREQENCY")->setValue(kChannel + 2);
    // The condition polls as well as checks, because the timer is stopped and snr() would
    // otherwise keep its old value until the wait ran out.
    ASSERT_TRUE(TestApp::pumpUntil([&] {
        tw->radio().pollTick();
        return tw->radio().snr() != before;
    }));
    // Kept as a number, since the value may change more than once while the tuner settles; the
    // polls after this must leave it as it is.
    const int told = Announcements::count(ctl<GradientBar>(w(), "SNR_CUR"), QAccessible::ValueChanged);
    EXPECT_GE(told, 1);
    // The announcement carries the new value itself, and a reader may speak that without asking
    // the bar. It has to agree with both the radio and the bar's value interface.
    EXPECT_EQ(Announcements::lastValue(ctl<GradientBar>(w(), "SNR_CUR")).toInt(), tw->radio().snr());
    EXPECT_EQ(reader(ctl<GradientBar>(w(), "SNR_CUR"))->valueInterface()->currentValue().toInt(),
              tw->radio().snr());
    tw->radio().pollTick();
    tw->radio().pollTick();
    TestApp::pump();
    EXPECT_EQ(Announcements::count(ctl<GradientBar>(w(), "SNR_CUR"), QAccessible::ValueChanged), told);
}

// ---- what a reader can do ----

TEST_F(Reader, PressingAHalfStepsAsAClickWouldAndNotWhileGreyed) {
    open(UiLanguage::Russian);
    QAccessibleInterface* up = half(ctl<SpinButton>(w(), "ChangeFreq"), 0);
    ASSERT_NE(up->actionInterface(), nullptr);
    up->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(TestApp::pumpUntil([&] { return tw->sim->channel() == kChannel + 1; }));
    half(ctl<SpinButton>(w(), "ChangeFreq"), 1)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(TestApp::pumpUntil([&] { return tw->sim->channel() == kChannel; }));

    tw->unplug();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !ctl<SpinButton>(w(), "ChangeFreq")->isEnabled(); }));
    // The interface was taken while the button was enabled, and a reader may hold on to it in the
    // same way. The press has to be refused at the time it is made.
    up->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Gives a step that was merely queued the chance to run before the check; without the pump the
    // channel would look unchanged either way.
    TestApp::pump(50);
    EXPECT_EQ(tw->radio().channel(), kChannel);
}

TEST_F(Reader, PressingACornerButtonActs) {
    open(UiLanguage::Russian);
    QAccessibleActionInterface* mode = reader(ctl<LabelButton>(w(), "MODE"))->actionInterface();
    ASSERT_NE(mode, nullptr);
    // A reader offers the actions that are listed here, so the press has to be in the list as well
    // as work.
    ASSERT_TRUE(mode->actionNames().contains(QAccessibleActionInterface::pressAction()));
    mode->doAction(QAccessibleActionInterface::pressAction());
    // The window was opened in the advanced view, so one press of the corner switches to the
    // simple one, and the menu's mark shows it.
    EXPECT_TRUE(ctl<QAction>(w(), "MenuModeSimple")->isChecked());
    reader(ctl<LabelButton>(w(), "CLOSE"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(tw->app().closed());
}

TEST_F(Reader, TheFocusedHalfIsTheReadersFocusAndIsAnnounced) {
    open(UiLanguage::Russian);
    // Focus that arrives by Tab lands on the first half. The widget holds Qt's focus for both
    // halves, while the accessible tree tells which of them has it through focusChild and the
    // focused state.
    ctl<SpinButton>(w(), "ChangeFreq")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ctl<SpinButton>(w(), "ChangeFreq")->hasFocus());
    QAccessibleInterface* group = reader(ctl<SpinButton>(w(), "ChangeFreq"));
    EXPECT_EQ(group->focusChild(), group->child(0));
    EXPECT_TRUE(group->child(0)->state().focused);
    // Announced for the button with the half's index as the child, not for the button as a whole:
    // at -1 a reader would not know which half it is on.
    EXPECT_EQ(Announcements::count(ctl<SpinButton>(w(), "ChangeFreq"), QAccessible::Focus, 0), 1);

    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    // Sent straight to the widget, so the test does not depend on the display's keyboard. This Tab
    // moves from half 0 to half 1 inside the button, and the widget keeps the focus.
    QCoreApplication::sendEvent(ctl<SpinButton>(w(), "ChangeFreq"), &tab);
    EXPECT_TRUE(ctl<SpinButton>(w(), "ChangeFreq")->hasFocus());
    EXPECT_EQ(group->focusChild(), group->child(1));
    EXPECT_FALSE(group->child(0)->state().focused);
    EXPECT_EQ(Announcements::count(ctl<SpinButton>(w(), "ChangeFreq"), QAccessible::Focus, 1), 1);
}

} // namespace
