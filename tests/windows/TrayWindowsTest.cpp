// On Windows the balloons are the tray's own notifications: a balloon the
// program asks for goes to the tray icon, which stands in the tray from the
// start and hands it to Windows (QSystemTrayIcon::showMessage, the shell's
// notification), with no other way round it. Run on Qt's windows platform.
#include "support/TestWindow.h"

#include "platform/TrayIcon.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

TEST(WindowsBalloons, GoToTheTrayIconAndOnToWindows) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
    TestWindow tw;
    TrayIcon* tray = tw->trayIcon();
    ASSERT_NE(tray, nullptr);
    // What the icon needs to pass a balloon on to Windows.
    EXPECT_TRUE(tray->trayAvailable());
    EXPECT_TRUE(tray->iconShown());
    EXPECT_TRUE(QSystemTrayIcon::supportsMessages());
    const int before = tray->lastBalloon().count;
    tw.app().services().balloon(QStringLiteral("Velkor - Информация"), QStringLiteral("Проверка"),
                                Balloons::btInfo, 3000);
    EXPECT_EQ(tray->lastBalloon().count, before + 1);
    EXPECT_EQ(tray->lastBalloon().text, QStringLiteral("Проверка"));
    EXPECT_EQ(tray->lastBalloon().kind, Balloons::btInfo);
}
