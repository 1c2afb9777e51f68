// Balloons without a tray go to the desktop's notification service; a fake
// service on the private bus records what it was asked to show.
#include "desktop/DesktopNotifications.h"

#include "platform/TrayIcon.h"
#include "support/TestApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QIcon>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString app;
        uint replaces;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout;
    };
    std::vector<Notice> notices;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        notices.push_back({app, replaces, summary, body, hints, timeout});
        return static_cast<uint>(notices.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject(kPath, &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(kService));
        tray.setTrayProbe([this] { return trayThere; });
        tray.setFallback(&notifications);
    }
    void TearDown() override {
        service.unregisterService(kService);
        service.unregisterObject(kPath);
    }
    bool received(std::size_t n) {
        return TestApp::pumpUntil([&] { return fake.notices.size() >= n; }, 5000);
    }

    // The service's own connection; the program's notices come over another.
    QDBusConnection service =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifier"));
    FakeNotifications fake;
    QWidget window;
    TrayIcon tray{&window, QIcon()};
    DesktopNotifications notifications{QDBusConnection::sessionBus()};
    bool trayThere = false;
};

TEST_F(NotificationsTest, WithoutATrayABalloonBecomesANoticeWithItsUrgencyAndTimeout) {
    struct Case {
        Balloons::BalloonKind kind;
        int ms;
        int urgency;
    };
    const Case cases[] = {
        {Balloons::btInfo, 3000, 1}, {Balloons::btError, 5000, 2}, {Balloons::btWarning, 4000, 1}};
    std::size_t n = 0;
    for (const Case& c : cases) {
        const QString text = QStringLiteral("Текст %1").arg(n);
        tray.BalloonHint(QStringLiteral("Velkor - Информация"), text, c.kind, c.ms);
        ASSERT_TRUE(received(++n));
        const FakeNotifications::Notice& notice = fake.notices.back();
        EXPECT_EQ(notice.app, "Velkor");
        EXPECT_EQ(notice.summary, "Velkor - Информация");
        EXPECT_EQ(notice.body, text);
        EXPECT_EQ(notice.timeout, c.ms);
        // The notification service takes the urgency as a byte.
        const QVariant urgency = notice.hints.value("urgency");
        EXPECT_EQ(urgency.metaType(), QMetaType::fromType<uchar>()) << urgency.typeName();
        EXPECT_EQ(urgency.toInt(), c.urgency);
        // The tray keeps its record all the same.
        EXPECT_EQ(tray.lastBalloon().text, text);
    }
}

TEST_F(NotificationsTest, WithATrayNothingGoesToTheService) {
    trayThere = true;
    tray.BalloonHint("Velkor - Информация", "в трее", Balloons::btInfo, 3000);
    trayThere = false;
    tray.BalloonHint("Velkor - Информация", "без трея", Balloons::btInfo, 3000);
    // Calls over one connection arrive in order: had the first been sent, it
    // would be here before the second.
    ASSERT_TRUE(received(1));
    TestApp::pump(20);
    ASSERT_EQ(fake.notices.size(), 1u);
    EXPECT_EQ(fake.notices[0].body, "без трея");
}

TEST_F(NotificationsTest, WithoutAServiceTheNoticeIsDropped) {
    service.unregisterService(kService);
    tray.BalloonHint("Velkor - Информация", "никому", Balloons::btError, 3000);
    // The bus handles one connection's messages in order: once this question
    // is answered the notice has been refused. A service that appears later
    // gets only what comes after.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(kService);
    ASSERT_TRUE(service.registerService(kService));
    tray.BalloonHint("Velkor - Информация", "позже", Balloons::btInfo, 3000);
    ASSERT_TRUE(received(1));
    TestApp::pump(20);
    ASSERT_EQ(fake.notices.size(), 1u);
    EXPECT_EQ(fake.notices[0].body, "позже");
}

} // namespace

#include "NotificationsTest.moc"
