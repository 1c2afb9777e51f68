// The pop-up menu's item that calls the power-off countdown off: shown only
// while the countdown runs, just above "Выход", and it stops the countdown.
// The sleep timer's items, the choice of what the remote's power button does,
// the countdown in the window, the volume's note after a power-off and the
// tray icon while the sound is off.
#include "support/TestWindow.h"

#include "platform/TrayIcon.h"
#include "receiver/RegisterMap.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(PowerOffMenu, ShownWhileCountingAndCallsTheCountdownOff) {
    TestWindow tw;
    tw.plug();
    ASSERT_TRUE(tw.radio().connected());
    pollTimerOf(tw.radio()).stop();
    tw.app().powerOff().setSetting(600);
    TMain& w = *tw;

    const QList<QAction*> items = ctl<QMenu>(w, "PopupMenu")->actions();
    const qsizetype at = items.indexOf(ctl<QAction>(w, "MenuPowerOffCancel"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(items.value(at + 1), ctl<QAction>(w, "MenuExit"));
    EXPECT_EQ(ctl<QAction>(w, "MenuPowerOffCancel")->text(), QStringLiteral("Отменить таймер отключения"));
    EXPECT_FALSE(ctl<QAction>(w, "MenuPowerOffCancel")->isVisible());

    tw.sim->injectIrCode(IR_TIMER);
    tw.radio().pollTick();
    pollTimerOf(tw.radio()).stop();
    ASSERT_TRUE(tw.app().powerOff().counting());
    EXPECT_TRUE(ctl<QAction>(w, "MenuPowerOffCancel")->isVisible());
    EXPECT_TRUE(w.trayIcon()->hint().endsWith(QStringLiteral("отключение через 10:00")))
        << w.trayIcon()->hint().toStdString();

    ctl<QAction>(w, "MenuPowerOffCancel")->trigger();
    EXPECT_FALSE(tw.app().powerOff().counting());
    EXPECT_FALSE(tw.app().powerOff().countdownTimer()->isActive());
    EXPECT_FALSE(ctl<QAction>(w, "MenuPowerOffCancel")->isVisible());
    EXPECT_EQ(w.trayIcon()->lastBalloon().text, QStringLiteral("Таймер отключения отменён"));
    EXPECT_FALSE(w.trayIcon()->hint().contains(QStringLiteral("отключение")));
}

// ---- what the remote's power button does ----

struct RemoteChoice {
    const char* item;
    int powerOff;       // the setting, and POWER_OFF in the file, after the click
    const char* marked; // the button's item marked then
    bool delays;        // the timer's delays offered
};

TEST(RemoteButtonMenu, EachChoiceIsWrittenToPowerOffAndMarked) {
    TestWindow tw;
    TMain& w = *tw;
    QMenu* settings = ctl<QAction>(w, "MenuSettings")->menu();
    emit settings->aboutToShow();
    EXPECT_TRUE(ctl<QAction>(w, "MenuRemoteIgnored")->isChecked()) << "the default does nothing";
    EXPECT_FALSE(ctl<QAction>(w, "MenuRemoteDelay30")->isEnabled());
    EXPECT_EQ(ctl<QAction>(w, "MenuRemoteShutsDown")->text(),
              QStringLiteral("Кнопка выключения пульта: выключает компьютер"));

    // In order: each from the state the one before left.
    const RemoteChoice choices[] = {
        {"MenuRemoteCloses", 0, "MenuRemoteCloses", false},
        {"MenuRemoteShutsDown", Application::kDefaultRemoteDelayS, "MenuRemoteShutsDown", true},
        {"MenuRemoteDelay90", 5400, "MenuRemoteShutsDown", true},
        // A button that shut down before keeps its delay.
        {"MenuRemoteCloses", 0, "MenuRemoteCloses", false},
        {"MenuRemoteDelay15", 900, "MenuRemoteShutsDown", true},
        {"MenuRemoteIgnored", -1, "MenuRemoteIgnored", false},
    };
    for (const RemoteChoice& c : choices) {
        ctl<QAction>(w, c.item)->setEnabled(true);
        ctl<QAction>(w, c.item)->trigger();
        EXPECT_EQ(tw.app().powerOff().setting(), c.powerOff) << c.item;
        EXPECT_TRUE(tw.iniText().contains(QStringLiteral("POWER_OFF=%1\n").arg(c.powerOff))) << c.item;
        for (const char* button : {"MenuRemoteIgnored", "MenuRemoteCloses", "MenuRemoteShutsDown"})
            EXPECT_EQ(ctl<QAction>(w, button)->isChecked(), std::string(button) == c.marked) << c.item;
        EXPECT_EQ(ctl<QAction>(w, "MenuRemoteDelay60")->isEnabled(), c.delays) << c.item;
    }
    EXPECT_FALSE(ctl<QAction>(w, "MenuRemoteDelay15")->isChecked());
}

// ---- the sleep timer, and the countdown in the window ----

TEST(SleepMenu, StartsShowsAndCallsOffTheSleepTimer) {
    TestWindow tw;
    tw.plugQuiet(500, 6);
    TMain& w = *tw;
    auto* countdown = ctl<QLabel>(w, "COUNTDOWN");
    EXPECT_FALSE(countdown->isVisibleTo(&w));
    EXPECT_FALSE(ctl<QAction>(w, "MenuSleepCancel")->isEnabled());
    EXPECT_EQ(ctl<QAction>(w, "MenuSleep30")->text(), QStringLiteral("Выключить радио через 30 мин"));

    ctl<QAction>(w, "MenuSleep30")->trigger();
    ASSERT_EQ(tw.app().powerOff().countdown(), PowerOffTimer::Countdown::Sleep);
    EXPECT_EQ(tw.app().powerOff().countdownTimer()->interval(), 30 * 60000);
    EXPECT_TRUE(ctl<QAction>(w, "MenuSleepCancel")->isEnabled());
    // A line above the kilohertz, the digits still in sight.
    EXPECT_TRUE(countdown->isVisibleTo(&w));
    EXPECT_EQ(countdown->text(), QStringLiteral("30:00"));
    EXPECT_FALSE(countdown->geometry().intersects(ctl<QWidget>(w, "FREQ_M")->geometry()));
    EXPECT_EQ(countdown->accessibleName(), QStringLiteral("Время до выключения"));
    EXPECT_TRUE(w.trayIcon()->hint().endsWith(QStringLiteral("радио выключится через 30:00")))
        << w.trayIcon()->hint().toStdString();

    ctl<QAction>(w, "MenuSleepShutdown")->trigger();
    EXPECT_TRUE(tw.app().powerOff().shutdownAfterSleep());
    EXPECT_TRUE(ctl<QAction>(w, "MenuSleepShutdown")->isChecked());

    ctl<QAction>(w, "MenuSleepCancel")->trigger();
    EXPECT_FALSE(tw.app().powerOff().counting());
    EXPECT_FALSE(countdown->isVisibleTo(&w));
    EXPECT_FALSE(ctl<QAction>(w, "MenuSleepCancel")->isEnabled());
    EXPECT_EQ(w.trayIcon()->lastBalloon().text, QStringLiteral("Таймер выключения радио отменён"));
    EXPECT_EQ(tw.shell.shutdowns, 0);
}

TEST(SleepMenu, TheLastMinuteStandsInTheDigitsPlaceAndTheBalloonClickCallsItOff) {
    TestWindow tw;
    tw.plugQuiet(500, 6);
    TMain& w = *tw;
    tw.app().powerOff().setSetting(45);
    tw.sim->injectIrCode(IR_TIMER);
    tw.radio().pollTick();
    pollTimerOf(tw.radio()).stop();
    ASSERT_EQ(tw.app().powerOff().countdown(), PowerOffTimer::Countdown::Remote);
    auto* countdown = ctl<QLabel>(w, "COUNTDOWN");
    EXPECT_TRUE(countdown->isVisibleTo(&w));
    EXPECT_TRUE(countdown->text() == QStringLiteral("0:45") || countdown->text() == QStringLiteral("0:44"))
        << countdown->text().toStdString();
    EXPECT_TRUE(countdown->geometry().contains(ctl<QWidget>(w, "FREQ_M")->geometry().center()));

    // The balloon ten seconds before the end offers to call it off.
    tw.app().powerOff().warnTimer()->start(0);
    TestApp::pump(20);
    ASSERT_TRUE(tw.app().powerOff().offeringCancel());
    EXPECT_TRUE(w.trayIcon()->lastBalloon().text.contains(QStringLiteral("Щёлкните здесь")));
    emit w.trayIcon()->balloonClicked();
    EXPECT_FALSE(tw.app().powerOff().counting());
    EXPECT_FALSE(countdown->isVisibleTo(&w));
    // A click on any other balloon calls nothing off.
    tw.app().powerOff().startSleep(15);
    emit w.trayIcon()->balloonClicked();
    EXPECT_TRUE(tw.app().powerOff().counting());
}

// ---- after a power-off ----

TEST(VolumeNote, TheFirstStartAfterAPowerOffSaysWhyItIsSilent) {
    TestWindow tw({}, false);
    TestApp::writeIni(tw.dir(), "[SETTINGS]\r\nVOLUME_LOWERED=1\r\n");
    tw.create();
    TMain& w = *tw;
    const QString note = QStringLiteral("Громкость была убавлена при выключении");
    EXPECT_EQ(w.trayIcon()->lastBalloon().text, note);
    tw.plugQuiet(500, 0);
    auto* volume = ctl<QSlider>(w, "VOLUME");
    EXPECT_TRUE(volume->toolTip().contains(note)) << volume->toolTip().toStdString();
    volume->setValue(4);
    EXPECT_FALSE(volume->toolTip().contains(note)) << volume->toolTip().toStdString();
}

// ---- the tray icon while the sound is off ----

TEST(TrayMute, TheIconIsStruckThroughWhileTheSoundIsOff) {
    TestWindow tw;
    TMain& w = *tw;
    const qint64 plain = w.trayIcon()->icon().cacheKey();
    EXPECT_FALSE(w.trayIcon()->muted()) << "no receiver: nothing to mute";
    tw.plugQuiet(500, 5);
    EXPECT_FALSE(w.trayIcon()->muted());
    EXPECT_TRUE(w.trayIcon()->hint().endsWith(QStringLiteral("\nГромкость - 5")))
        << w.trayIcon()->hint().toStdString();
    ctl<QSlider>(w, "VOLUME")->setValue(0);
    EXPECT_TRUE(w.trayIcon()->muted());
    EXPECT_NE(w.trayIcon()->icon().cacheKey(), plain);
    EXPECT_TRUE(w.trayIcon()->hint().endsWith(QStringLiteral("\nЗвук выключен")))
        << w.trayIcon()->hint().toStdString();
    ctl<QSlider>(w, "VOLUME")->setValue(2);
    EXPECT_FALSE(w.trayIcon()->muted());
    EXPECT_EQ(w.trayIcon()->icon().cacheKey(), plain);
    // Without a receiver the icon is the plain one again.
    ctl<QSlider>(w, "VOLUME")->setValue(0);
    tw.unplug();
    EXPECT_FALSE(w.trayIcon()->muted());
}

} // namespace
