#include "support/TestWindow.h"

#include "platform/TrayIcon.h"
#include "ui/SevenSegmentDigits.h"
#include "window/ViewGeometry.h"

#include "receiver/RegisterMap.h"
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "VelkorConfig.h"

namespace {

QString testWord() {
    return QString::fromUtf8(VELKOR_TEST_WORD_1) + QString::fromUtf8(VELKOR_TEST_WORD_2) +
           QString::fromUtf8(VELKOR_TEST_WORD_3);
}

void sendPress(QWidget* target, QPoint pos) {
    QMouseEvent ev(QEvent::MouseButtonPress, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &ev);
}

void sendRelease(QWidget* target, QPoint pos) {
    QMouseEvent ev(QEvent::MouseButtonRelease, QPointF(pos), target->mapToGlobal(QPointF(pos)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &ev);
}

void sendMove(QWidget* target, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent ev(QEvent::MouseMove, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::NoButton, buttons,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(target, &ev);
}

} // namespace

struct ViewCase {
    const char* name;
    bool advanced;
    QSize size;
    int modeLeft, minimizeLeft, closeLeft;
};

class ViewGeometryTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewGeometryTest, SizeAndCornerLabels) {
    const ViewCase& c = GetParam();
    TestWindow tw;
    tw->Menu_Mode(c.advanced ? View::Advanced : View::Simple);
    EXPECT_EQ(tw->size(), c.size);
    EXPECT_EQ(ctl<QFrame>(tw, "PANEL")->geometry(), QRect(QPoint(0, 0), c.size));
    EXPECT_EQ(ctl<LabelButton>(tw, "MODE")->pos(), QPoint(c.modeLeft, 5));
    EXPECT_EQ(ctl<LabelButton>(tw, "MINMIZE")->pos(), QPoint(c.minimizeLeft, 5));
    EXPECT_EQ(ctl<LabelButton>(tw, "CLOSE")->pos(), QPoint(c.closeLeft, 5));
    EXPECT_FALSE(ctl<QFrame>(tw, "PANEL")->isHidden());
    EXPECT_TRUE(ctl<QFrame>(tw, "TESTING")->isHidden());
    EXPECT_TRUE(pollTimerOf(tw.radio()).isActive());
}

INSTANTIATE_TEST_SUITE_P(Views, ViewGeometryTest,
                         ::testing::Values(ViewCase{"simple", false, {200, 97}, 146, 164, 178},
                                           ViewCase{"advanced", true, {385, 240}, 331, 349, 363}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Views, SimpleViewShowsOnlyTheTopLeftStrip) {
    TestWindow tw;
    const QRect visible(0, 0, 200, 97);
    EXPECT_TRUE(visible.contains(ctl<SevenSegmentDigits>(tw, "FREQ_M")->geometry()));
    EXPECT_TRUE(visible.contains(ctl<QSlider>(tw, "VOLUME")->geometry()));
    EXPECT_FALSE(visible.intersects(ctl<QLabel>(tw, "CH_NAME")->geometry()));
    EXPECT_FALSE(visible.intersects(ctl<QGroupBox>(tw, "BASSBOOST")->geometry()));
    EXPECT_FALSE(visible.intersects(ctl<QGroupBox>(tw, "GroupFreq")->geometry()));
    EXPECT_FALSE(visible.intersects(ctl<QGroupBox>(tw, "CHANNEL_USB")->geometry()));
}

TEST(Views, EachViewRemembersItsOwnPosition) {
    TestWindow tw;
    ASSERT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    tw->move(150, 160);
    tw->toggleView(); // to advanced
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeAdvanced")->isChecked());
    EXPECT_EQ(tw->pos(), QPoint(100, 100));
    EXPECT_TRUE(tw.iniText().contains("TOP_S=160\nLEFT_S=150\n"));
    EXPECT_TRUE(tw.iniText().contains("MODE=ADVANCED\n"));

    tw->move(300, 310);
    tw->toggleView(); // back to simple
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    EXPECT_EQ(tw->pos(), QPoint(150, 160));
    EXPECT_TRUE(tw.iniText().contains("TOP_A=310\nLEFT_A=300\n"));

    tw->Menu_Mode(View::Advanced);
    EXPECT_EQ(tw->pos(), QPoint(300, 310));
}

// Positions from the file that would leave the window where no screen shows
// it (the offscreen screen is 800 x 600) give way to the view's default.
struct StoredPositionCase {
    const char* name;
    const char* left;
    const char* top;
    QPoint expected;
};

class StoredPosition : public ::testing::TestWithParam<StoredPositionCase> {};

TEST_P(StoredPosition, WindowStaysWithinReach) {
    const StoredPositionCase& c = GetParam();
    for (const bool advanced : {false, true}) {
        TestWindow tw({}, false);
        const QByteArray suffix = advanced ? "_A" : "_S";
        TestWindow::writeIni(tw.dir(), "[VIEW]\r\nMODE=" + QByteArray(advanced ? "ADVANCED" : "SIMPLE") +
                                           "\r\nLEFT" + suffix + "=" + c.left + "\r\nTOP" + suffix + "=" +
                                           c.top + "\r\n");
        tw.create();
        EXPECT_EQ(tw->pos(), c.expected) << (advanced ? "advanced" : "simple");
        EXPECT_TRUE(tw->isVisible());
        // The close stores where the window really stood.
        tw->close();
        const QString suffixText = QString::fromLatin1(suffix);
        EXPECT_TRUE(tw.iniText().contains(QString("TOP%1=%2\n").arg(suffixText).arg(c.expected.y())) &&
                    tw.iniText().contains(QString("LEFT%1=%2\n").arg(suffixText).arg(c.expected.x())))
            << tw.iniText().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPosition,
    ::testing::Values(StoredPositionCase{"Extremes", "2147483647", "-2147483648", QPoint(100, 100)},
                      StoredPositionCase{"OtherExtremes", "-2147483648", "2147483647", QPoint(100, 100)},
                      StoredPositionCase{"FarRight", "5000", "10", QPoint(100, 100)},
                      StoredPositionCase{"Above", "10", "-500", QPoint(100, 100)},
                      StoredPositionCase{"FarLeft", "-1000", "10", QPoint(100, 100)},
                      StoredPositionCase{"PartlyOffTheLeftEdge", "-150", "10", QPoint(-150, 10)},
                      StoredPositionCase{"BottomRightCorner", "750", "570", QPoint(750, 570)},
                      StoredPositionCase{"Ordinary", "300", "200", QPoint(300, 200)}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file that takes no writes: a switch still happens whole, and the
// failure is reported once for it.
TEST(Views, SwitchWithFailingSettingsWriteHappensWhole) {
    TestWindow tw({}, false);
    ASSERT_TRUE(QDir(tw.dir()).mkdir("Velkor.ini"));
    tw.create();
    tw.enableLog();
    const QString message = "Unable to write to " + tw.dir() + "/Velkor.ini";
    const qsizetype before = tw.logText().count(message);

    tw->move(150, 160);
    tw->Menu_Mode(View::Advanced);
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeAdvanced")->isChecked());
    EXPECT_FALSE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    EXPECT_EQ(tw->size(), QSize(385, 240));
    EXPECT_EQ(tw->pos(), QPoint(100, 100));
    EXPECT_TRUE(tw->isVisible());
    EXPECT_FALSE(ctl<QFrame>(tw, "PANEL")->isHidden());
    EXPECT_EQ(ctl<QFrame>(tw, "PANEL")->size(), QSize(385, 240));
    EXPECT_EQ(ctl<LabelButton>(tw, "CLOSE")->x(), 385 - 22);
    EXPECT_EQ(tw.logText().count(message), before + 1);

    tw->toggleView();
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    EXPECT_EQ(tw->size(), QSize(200, 97));
    EXPECT_EQ(tw.logText().count(message), before + 2);
    EXPECT_EQ(tw.dialogs.messages, QStringList{QStringLiteral("Не удалось записать файл ") +
                                               QDir::toNativeSeparators(tw.dir() + "/Velkor.ini")});
}

TEST(Views, TestViewStoresNoPositionAndStopsThePoll) {
    TestWindow tw(QStringList{testWord()});
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeTest")->isChecked());
    EXPECT_FALSE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    EXPECT_EQ(tw->size(), QSize(300, 200));
    EXPECT_TRUE(ctl<QFrame>(tw, "PANEL")->isHidden());
    EXPECT_FALSE(ctl<QFrame>(tw, "TESTING")->isHidden());
    EXPECT_FALSE(pollTimerOf(tw.radio()).isActive());
    // The test panel's controls keep their left edges and widen with the panel.
    EXPECT_EQ(ctl<QLineEdit>(tw, "TEST_ID")->geometry(), QRect(40, 48, 161 + 59, 32));
    EXPECT_EQ(ctl<QPushButton>(tw, "TEST_RUN")->geometry(), QRect(32, 128, 177 + 59, 65));
    EXPECT_EQ(ctl<QLabel>(tw, "LabelTEST")->width(), 298);
    tw->move(7, 8);
    tw->Menu_Mode(View::Simple);
    EXPECT_EQ(tw->pos(), QPoint(100, 100));
    EXPECT_FALSE(tw.iniText().contains("TOP_"));
    tw->Menu_Mode(View::Test);
    tw->close(); // closing in the test view stores no position either
    EXPECT_FALSE(tw.iniText().contains("TOP_"));
    EXPECT_FALSE(tw.iniText().contains("LEFT_"));
}

struct CentreCase {
    QRect desktop;
    QPoint expected;
};

class TestViewCentre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(TestViewCentre, CentredOnTheAreaAllMonitorsSpan) {
    EXPECT_EQ(centredOnDesktop(GetParam().desktop, QSize(300, 200)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, TestViewCentre,
    ::testing::Values(CentreCase{QRect(0, 0, 1920, 1080), {810, 440}},
                      // two monitors side by side, the second one taller
                      CentreCase{QRect(0, 0, 1920, 1080).united(QRect(1920, 0, 1280, 1024)), {1450, 440}},
                      // odd spare room rounds down
                      CentreCase{QRect(0, 0, 1025, 767), {362, 283}},
                      // a desktop smaller than the window: never before its edge
                      CentreCase{QRect(0, 0, 200, 100), {0, 0}}));

TEST(Drag, FirstMoveOnlySetsTheAnchorThenTheWindowFollows) {
    TestWindow tw;
    tw->move(500, 400);
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {10, 10}, Qt::NoButton);
    EXPECT_FALSE(tw->dragging());
    sendPress(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {10, 10});
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {10, 10}, Qt::LeftButton);
    EXPECT_TRUE(tw->dragging());
    EXPECT_EQ(tw->pos(), QPoint(500, 400));
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {40, 0}, Qt::LeftButton);
    EXPECT_EQ(tw->pos(), QPoint(530, 390));
    sendRelease(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {40, 0});
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {40, 0}, Qt::NoButton);
    EXPECT_FALSE(tw->dragging());
    EXPECT_EQ(tw->pos(), QPoint(530, 390));
}

// Where the window system moves windows itself (Wayland, a window manager
// that offers it) it is asked once per press, and the window is not also moved
// by hand; where it refuses, the window follows the pointer as before.
TEST(Drag, TheWindowSystemsOwnMoveIsAskedOncePerPress) {
    TestWindow tw;
    tw->move(500, 400);
    int asked = 0;
    bool systemMoves = true;
    tw->startSystemMove = [&] {
        ++asked;
        return systemMoves;
    };
    sendPress(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {10, 10});
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {10, 10}, Qt::LeftButton);
    EXPECT_EQ(asked, 0); // the first move only sets the anchor
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {40, 0}, Qt::LeftButton);
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {60, 0}, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tw->pos(), QPoint(500, 400));
    EXPECT_FALSE(tw->dragging());
    // The window system took the release; the next press starts afresh.
    systemMoves = false;
    sendPress(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {10, 10});
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {10, 10}, Qt::LeftButton);
    sendMove(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {40, 0}, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(tw->pos(), QPoint(530, 390));
    sendRelease(ctl<SevenSegmentDigits>(tw, "FREQ_M"), {40, 0});
}

TEST(Drag, PressOnASliderDoesNotDrag) {
    TestWindow tw;
    tw->move(500, 400);
    sendPress(ctl<QSlider>(tw, "VOLUME"), {5, 5});
    sendMove(ctl<QSlider>(tw, "VOLUME"), {5, 5}, Qt::LeftButton);
    sendMove(ctl<QSlider>(tw, "VOLUME"), {60, 5}, Qt::LeftButton);
    sendRelease(ctl<QSlider>(tw, "VOLUME"), {60, 5});
    EXPECT_EQ(tw->pos(), QPoint(500, 400));
    // The same over a check box, which does not take the moves itself.
    sendPress(ctl<QGroupBox>(tw, "BASSBOOST")->findChild<QWidget*>(), {2, 2});
    sendMove(ctl<QGroupBox>(tw, "BASSBOOST")->findChild<QWidget*>(), {40, 30}, Qt::LeftButton);
    EXPECT_EQ(tw->pos(), QPoint(500, 400));
    EXPECT_FALSE(tw->dragging());
}

// The radio's and the stations' controls lie in two panels over the whole
// window; the pointer reaches whatever stands at a point, and the window's
// ground (a drag surface) wherever no control does.
struct PointCase {
    const char* name;
    QPoint at; // in the window, advanced view
    const char* reaches;
};

class WhatThePointerReaches : public ::testing::TestWithParam<PointCase> {};

TEST_P(WhatThePointerReaches, InTheAdvancedView) {
    TestWindow tw;
    tw.plug();
    ASSERT_TRUE(tw.app().receiverReady());
    tw->Menu_Mode(View::Advanced);
    QWidget* hit = tw->childAt(GetParam().at);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->objectName().toStdString(), GetParam().reaches);
    if (std::string(GetParam().reaches) == "PANEL") {
        EXPECT_TRUE(hit->property("velkorDrag").toBool());
    }
}

INSTANTIATE_TEST_SUITE_P(Points, WhatThePointerReaches,
                         ::testing::Values(PointCase{"Digits", {30, 30}, "FREQ_M"},
                                           PointCase{"StationSwitch", {160, 35}, "ChangeChannel"},
                                           PointCase{"GroundBesideTheSwitch", {195, 40}, "PANEL"},
                                           PointCase{"GroundBetweenTheGroups", {228, 150}, "PANEL"},
                                           PointCase{"GroundUnderTheGroups", {100, 236}, "PANEL"},
                                           PointCase{"NameLine", {100, 104}, "CH_NAME"},
                                           PointCase{"TuningGroupBetweenItsControls", {95, 215}, "GroupFreq"},
                                           PointCase{"AddInTheTuningGroup", {120, 215}, "CHANNEL_ADD"},
                                           PointCase{"DeleteInTheTuningGroup", {198, 215}, "CHANNEL_DEL"},
                                           PointCase{"StereoInTheTuningGroup", {30, 214}, "STEREO"},
                                           PointCase{"SecondBassItem", {260, 60}, "BassBoostItem1"},
                                           PointCase{"FirstPreset", {255, 140}, "CHANNEL_USB1"},
                                           PointCase{"CloseLabel", {366, 12}, "CLOSE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Drag, MouseMovesPushThePollBack) {
    TestWindow tw;
    tw.radio().setUpdateStateInterval(500);
    pollTimerOf(tw.radio()).setInterval(500);
    pollTimerOf(tw.radio()).stop();
    sendMove(ctl<QFrame>(tw, "PANEL"), {3, 3}, Qt::NoButton);
    EXPECT_TRUE(pollTimerOf(tw.radio()).isActive());
    EXPECT_GT(pollTimerOf(tw.radio()).remainingTime(), 400);
}

TEST(Menu, StructureCaptionsAndShortcuts) {
    TestWindow tw;
    QStringList top;
    // The menu as it opens; items shown only at times have tests of their own.
    for (QAction* a : ctl<QMenu>(tw, "PopupMenu")->actions())
        if (a->isVisible())
            top << a->text();
    EXPECT_EQ(top, (QStringList{"Показать", "Станции", "Экспорт станций…", "Импорт станций…",
                                "Сохранить память приёмника…", "Восстановить память приёмника…",
                                "Сканировать диапазон…", "Настройки", "WWW", "Инфо", "Обновление", "Свернуть",
                                "Таймер сна", "Выход"}));
    EXPECT_FALSE(ctl<QAction>(tw, "MenuUpdate")->isEnabled());
    EXPECT_EQ(ctl<QAction>(tw, "MenuMinimize")->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(ctl<QAction>(tw, "MenuExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_TRUE(tw->actions().contains(ctl<QAction>(tw, "MenuMinimize")));
    EXPECT_TRUE(tw->actions().contains(ctl<QAction>(tw, "MenuExit")));

    QStringList settings;
    for (QAction* a : ctl<QAction>(tw, "MenuSettings")->menu()->actions())
        settings << a->text();
    EXPECT_EQ(settings,
              (QStringList{"Вид", "Свернуть при запуске", "Системные сообщения", "Вести лог действий",
                           "Запускать при входе в систему", "Язык", "Кнопка выключения пульта"}));
    QStringList sleep;
    for (QAction* a : ctl<QAction>(tw, "MenuSleep")->menu()->actions())
        if (!a->isSeparator())
            sleep << a->text();
    EXPECT_EQ(sleep, (QStringList{"Выключить радио через 15 мин", "Выключить радио через 30 мин",
                                  "Выключить радио через 60 мин", "Выключить радио через 90 мин",
                                  "и выключить компьютер", "Отменить"}));
    QStringList modes;
    for (QAction* a : ctl<QAction>(tw, "MenuMode")->menu()->actions())
        modes << a->text();
    EXPECT_EQ(modes, (QStringList{"Простой", "Расширенный", "Тестовый"}));
    EXPECT_FALSE(ctl<QAction>(tw, "MenuModeTest")->isVisible());
    QStringList www;
    for (QAction* a : ctl<QAction>(tw, "MenuWWW")->menu()->actions())
        www << a->text();
    EXPECT_EQ(www, (QStringList{"Новинки Зорвин", "Помощь"}));

    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(stationItem(tw, i)->text(),
                  i < 6 ? QStringLiteral("Приёмник %1").arg(i + 1) : QStringLiteral("Станция %1").arg(i + 1));
        EXPECT_EQ(stationItem(tw, i)->isVisible(), i < 6) << i;
        EXPECT_TRUE(stationItem(tw, i)->isCheckable());
    }
}

// A hidden window comes back from the tray's menu as well as from its icon.
TEST(Menu, TheFirstItemShowsOrHidesTheWindow) {
    TestWindow tw;
    tw->trayIcon()->setTrayProbe([] { return true; });
    tw->Menu_Mode(View::Simple);
    ASSERT_EQ(ctl<QMenu>(tw, "PopupMenu")->actions().first(), ctl<QAction>(tw, "MenuShow"));
    emit ctl<QMenu>(tw, "PopupMenu")->aboutToShow();
    EXPECT_EQ(ctl<QAction>(tw, "MenuShow")->text(), QStringLiteral("Скрыть"));
    ctl<QAction>(tw, "MenuShow")->trigger();
    EXPECT_FALSE(tw->isVisible());
    emit ctl<QMenu>(tw, "PopupMenu")->aboutToShow();
    EXPECT_EQ(ctl<QAction>(tw, "MenuShow")->text(), QStringLiteral("Показать"));
    ctl<QAction>(tw, "MenuShow")->trigger();
    EXPECT_TRUE(tw->isVisible());
    EXPECT_FALSE(tw->isMinimized());
}

// Esc is the menu entry's short-cut, so it reaches the entry also while the
// menu is open: there it only closes the menu. A click on the entry hides.
TEST(Menu, EscInAnOpenMenuClosesOnlyTheMenu) {
    TestWindow tw;
    tw->trayIcon()->setTrayProbe([] { return true; });
    tw->Menu_Mode(View::Simple);
    ctl<QMenu>(tw, "PopupMenu")->popup(tw->mapToGlobal(QPoint(10, 10)));
    TestWindow::pump(50);
    ASSERT_EQ(QApplication::activePopupWidget(), ctl<QMenu>(tw, "PopupMenu"));
    ctl<QAction>(tw, "MenuMinimize")->trigger();
    EXPECT_FALSE(ctl<QMenu>(tw, "PopupMenu")->isVisible());
    EXPECT_TRUE(tw->isVisible());
    EXPECT_FALSE(tw->isMinimized());

    ctl<QMenu>(tw, "PopupMenu")->popup(tw->mapToGlobal(QPoint(10, 10)));
    TestWindow::pump(50);
    const QPointF at = ctl<QMenu>(tw, "PopupMenu")->actionGeometry(ctl<QAction>(tw, "MenuMinimize")).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, ctl<QMenu>(tw, "PopupMenu")->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ctl<QMenu>(tw, "PopupMenu"), &click);
    }
    // However slow the machine (Wine's window system is).
    EXPECT_TRUE(TestWindow::pumpUntil([&tw] { return !tw->isVisible(); }));
}

TEST(Menu, WebLinksOpenTheirPagesAndTheSubmenuItselfNothing) {
    TestWindow tw;
    ctl<QAction>(tw, "MenuWWW")->trigger();
    EXPECT_TRUE(tw.shell.opened.isEmpty());
    ctl<QAction>(tw, "MenuWWWZorvinNews")->trigger();
    ctl<QAction>(tw, "MenuWWWSite")->trigger();
    EXPECT_EQ(tw.shell.opened, (QStringList{QStringLiteral("http://%1/main/bynew.php").arg(VELKOR_NEWS_HOST),
                                            QStringLiteral("http://%1/Velkor_FAQ").arg(VELKOR_HELP_HOST)}));
}

TEST(Menu, MinimizeNeverLosesTheWindowAndAViewSwitchBringsItBack) {
    TestWindow tw;
    ASSERT_TRUE(tw->isVisible());
    ctl<QAction>(tw, "MenuMinimize")->trigger();
    // Without a tray (as here) the window goes to the taskbar, not out of reach.
    EXPECT_TRUE(!tw->isVisible() || tw->isMinimized());
    tw->Menu_Mode(View::Advanced);
    EXPECT_TRUE(tw->isVisible());
    EXPECT_FALSE(tw->isMinimized());
}

// Whether there is a tray to hide to is asked at each hide: a tray host can come and go.
TEST(Menu, HidingGoesToTheTrayOnlyWhileThereIsOne) {
    TestWindow tw;
    bool tray = true;
    tw->trayIcon()->setTrayProbe([&tray] { return tray; });
    struct Step {
        bool tray;
        void (TMain::*hide)();
    };
    for (const Step step :
         {Step{true, &TMain::Menu_Minimize}, Step{false, &TMain::Menu_Minimize},
          Step{true, &TMain::TimerAutoHideTimer}, Step{false, &TMain::TimerAutoHideTimer}}) {
        tray = step.tray;
        tw->Menu_Mode(View::Simple);
        ASSERT_TRUE(tw->isVisible() && !tw->isMinimized());
        ((*tw).*step.hide)();
        if (step.tray) {
            EXPECT_FALSE(tw->isVisible()); // only the tray icon is left
        } else {
            EXPECT_TRUE(tw->isVisible()); // still on the taskbar, minimised
            EXPECT_TRUE(tw->isMinimized());
        }
    }
    // A double click on the window hides the same way.
    tray = false;
    tw->Menu_Mode(View::Simple);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(60, 80), tw->mapToGlobal(QPointF(60, 80)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tw.w.get(), &dbl);
    EXPECT_TRUE(tw->isVisible() && tw->isMinimized());
}

// A panel that starts after the program (at login) gets the icon; a tray that
// goes away with the window hidden in it gives the window back to the taskbar,
// and the user is told once how to bring a minimised window back.
TEST(Menu, ATrayThatComesLateOrGoesAwayIsFollowed) {
    TestWindow tw;
    bool tray = false;
    TrayIcon& icon = *tw->trayIcon();
    icon.setTrayProbe([&tray] { return tray; });
    icon.checkTray();
    EXPECT_FALSE(icon.iconShown());

    tray = true;
    icon.checkTray();
    EXPECT_TRUE(icon.iconShown());
    tw->Menu_Mode(View::Simple);
    tw->Menu_Minimize();
    ASSERT_FALSE(tw->isVisible());

    const int before = icon.lastBalloon().count;
    tray = false;
    icon.checkTray();
    EXPECT_FALSE(icon.iconShown());
    EXPECT_TRUE(tw->isVisible());
    EXPECT_TRUE(tw->isMinimized());
    EXPECT_EQ(icon.lastBalloon().count, before + 1);
    EXPECT_TRUE(icon.lastBalloon().text.contains(QStringLiteral("--show")))
        << icon.lastBalloon().text.toStdString();

    // Said once a run, not at every minimise.
    tw->Menu_Mode(View::Simple);
    tw->Menu_Minimize();
    EXPECT_TRUE(tw->isMinimized());
    EXPECT_EQ(icon.lastBalloon().count, before + 1);
}

TEST(Menu, AutoHideHidesAboutASecondAfterStart) {
    TestWindow tw({}, false);
    TestWindow::writeIni(tw.dir(), "[VIEW]\r\nAUTOHIDE=1\r\n");
    tw.create();
    EXPECT_TRUE(ctl<QAction>(tw, "MenuSettingsAutoHide")->isChecked());
    EXPECT_TRUE(tw->isVisible());
    EXPECT_TRUE(ctl<QTimer>(tw, "TimerAutoHide")->isActive());
    TestWindow::pump(1150);
    EXPECT_FALSE(ctl<QTimer>(tw, "TimerAutoHide")->isActive());
    EXPECT_TRUE(!tw->isVisible() || tw->isMinimized());
}

TEST(Menu, CornerLabelsAct) {
    TestWindow tw;
    auto click = [](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    };
    click(ctl<LabelButton>(tw, "MODE"));
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeAdvanced")->isChecked());
    click(ctl<LabelButton>(tw, "MODE"));
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    click(ctl<LabelButton>(tw, "CLOSE"));
    EXPECT_TRUE(tw.app().closed());
}

TEST(Menu, StationItemsTenAndTwentyBeginAGroupWhenShown) {
    TestWindow tw;
    // The submenu holds the thirty entries themselves, in order, with bars before 10 and 20.
    QList<QAction*> entries;
    QList<int> barsBefore;
    for (QAction* a : ctl<QMenu>(tw, "MenuChannelMenu")->actions()) {
        if (a->isSeparator())
            barsBefore << int(entries.size());
        else
            entries << a;
    }
    QList<QAction*> stationItems;
    for (int i = 0; i < StationBook::Count; ++i)
        stationItems << stationItem(tw, i);
    EXPECT_EQ(entries, stationItems);
    EXPECT_EQ(barsBefore, (QList<int>{10, 20}));

    auto shownBars = [&tw] {
        int shown = 0;
        for (QAction* a : ctl<QMenu>(tw, "MenuChannelMenu")->actions())
            if (a->isSeparator() && a->isVisible())
                ++shown;
        return shown;
    };
    struct Case {
        int lastUsed; // entries 6..lastUsed hold stations
        int bars;
    };
    for (const Case c : {Case{5, 0}, Case{9, 0}, Case{10, 1}, Case{19, 1}, Case{20, 2}, Case{29, 2}}) {
        for (int i = 6; i < 30; ++i)
            tw.stations().setEntry(i, tw.stations().name(i), i <= c.lastUsed ? 100 + i : 1024);
        emit ctl<QMenu>(tw, "MenuChannelMenu")->aboutToShow();
        EXPECT_EQ(shownBars(), c.bars) << c.lastUsed;
    }
}

// The station entries are reached with the keyboard: down to "Станции", right into the
// submenu, down to an entry, Return.
TEST(Menu, KeyboardPicksAStation) {
    TestWindow tw;
    tw.plug(); // the stations are there to be tuned only with a receiver
    tw.stations().setEntry(6, tw.stations().name(6), 500);
    tw.stations().setEntry(7, tw.stations().name(7), 510);
    int picked = -1;
    for (int i = 0; i < 30; ++i)
        QObject::connect(stationItem(tw, i), &QAction::triggered, [&picked, i] { picked = i; });
    auto key = [](QWidget* w, Qt::Key k) {
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &down);
    };
    ctl<QMenu>(tw, "PopupMenu")->popup(tw->mapToGlobal(QPoint(20, 20)));
    TestWindow::pump(50);
    key(ctl<QMenu>(tw, "PopupMenu"), Qt::Key_Down);
    key(ctl<QMenu>(tw, "PopupMenu"), Qt::Key_Down);
    ASSERT_EQ(ctl<QMenu>(tw, "PopupMenu")->activeAction(), ctl<QAction>(tw, "MenuChannel"));
    key(ctl<QMenu>(tw, "PopupMenu"), Qt::Key_Right);
    TestWindow::pump(50);
    ASSERT_TRUE(ctl<QMenu>(tw, "MenuChannelMenu")->isVisible());
    // Six presets and entries 6 and 7 are shown; the eighth entry down is entry 7.
    for (int n = 0; n < 7; ++n)
        key(ctl<QMenu>(tw, "MenuChannelMenu"), Qt::Key_Down);
    EXPECT_EQ(ctl<QMenu>(tw, "MenuChannelMenu")->activeAction(), stationItem(tw, 7));
    key(ctl<QMenu>(tw, "MenuChannelMenu"), Qt::Key_Return);
    TestWindow::pump(50);
    EXPECT_EQ(picked, 7);
    EXPECT_FALSE(ctl<QMenu>(tw, "PopupMenu")->isVisible());
}

// The scan window beside the main window: the first side with room, slid
// along it onto the screen; with no room on any side, where it covers least.
struct BesideCase {
    const char* name;
    QRect owner;
    QSize size;
    QRect screen;
    QPoint expected;
};

class BesideWindowTest : public ::testing::TestWithParam<BesideCase> {};

TEST_P(BesideWindowTest, CoversNoneOfTheOwnerWhereTheScreenAllows) {
    const BesideCase& c = GetParam();
    const QPoint at = besideWindow(c.owner, c.size, c.screen);
    EXPECT_EQ(at, c.expected);
    const QRect placed(at, c.size);
    EXPECT_TRUE(c.screen.contains(placed)) << placed.x() << "," << placed.y();
}

INSTANTIATE_TEST_SUITE_P(
    Sides, BesideWindowTest,
    ::testing::Values(BesideCase{"right", {100, 100, 385, 240}, {560, 500}, {0, 0, 1280, 1024}, {493, 100}},
                      // Near the right edge: on the left, its top kept level with the owner's.
                      BesideCase{"left", {700, 100, 385, 240}, {560, 500}, {0, 0, 1280, 1024}, {132, 100}},
                      // Low on the screen: slid up along the side, never over the owner.
                      BesideCase{
                          "rightSlidUp", {100, 700, 385, 240}, {560, 500}, {0, 0, 1280, 1024}, {493, 524}},
                      // Neither side is wide enough: below, then above.
                      BesideCase{"below", {300, 50, 385, 240}, {560, 500}, {0, 0, 1024, 900}, {300, 298}},
                      BesideCase{"above", {300, 600, 385, 240}, {560, 500}, {0, 0, 1024, 900}, {300, 92}},
                      // No room anywhere: on the screen, over as little of the owner as can be.
                      BesideCase{"noRoom", {300, 200, 385, 240}, {560, 500}, {0, 0, 800, 600}, {0, 100}}),
    [](const auto& info) { return std::string(info.param.name); });
