// The pop-up menu's item that calls the power-off countdown off: shown only
// while the countdown runs, just above "Выход", and it stops the countdown.
#include "support/TestWindow.h"

#include "platform/TrayIcon.h"
#include "receiver/RegisterMap.h"

#include <QAction>
#include <QMenu>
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

} // namespace
