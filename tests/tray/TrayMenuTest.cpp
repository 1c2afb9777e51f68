// The tray icon's menu as a desktop tray that draws it itself sees it: exported
// over D-Bus (StatusNotifierItem with a com.canonical.dbusmenu menu). The test
// runs on its own private session bus with a stand-in for the tray's watcher.
#include "support/TestWindow.h"

#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The part of a desktop tray that Qt looks for before it exports an icon: the
// watcher, with a host registered. It lives on a thread of its own, as Qt asks
// it questions synchronously from the thread of the window. Its signals are
// left out: nothing here listens for them.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        QMutexLocker lock(&m_mutex);
        m_items << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

FakeWatcher* g_watcher = nullptr;

// One entry of a dbusmenu layout: (ia{sv}av).
struct LayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<LayoutItem> children;

    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    bool visible() const { return properties.value(QStringLiteral("visible"), true).toBool(); }
    bool separator() const { return properties.value(QStringLiteral("type")).toString() == "separator"; }
};

void readLayout(const QDBusArgument& arg, LayoutItem& item) {
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        LayoutItem c;
        readLayout(qvariant_cast<QDBusArgument>(child.variant()), c);
        item.children << c;
    }
    arg.endArray();
    arg.endStructure();
}

// The menu is served by this very process, so every call waits in the event loop.
QDBusMessage callAndWait(const QDBusMessage& call) {
    QDBusPendingCallWatcher pending(QDBusConnection::sessionBus().asyncCall(call, 5000));
    QEventLoop loop;
    QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(6000, &loop, &QEventLoop::quit);
    if (!pending.isFinished())
        loop.exec();
    return pending.reply();
}

class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QElapsedTimer waited;
        waited.start();
        while (g_watcher->registeredItems().isEmpty() && waited.elapsed() < 5000)
            TestWindow::pump(20);
        ASSERT_FALSE(g_watcher->registeredItems().isEmpty()) << "the tray icon never registered";
        service = g_watcher->registeredItems().constLast();
    }

    LayoutItem layout() {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = callAndWait(call);
        LayoutItem root;
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() == 2)
            readLayout(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), root);
        return root;
    }

    void aboutToShow(int id) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("AboutToShow"));
        call << id;
        const QDBusMessage reply = callAndWait(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        TestWindow::pump(50);
    }

    static const LayoutItem* stations(const LayoutItem& root) {
        for (const LayoutItem& item : root.children)
            if (item.label() == QStringLiteral("Станции"))
                return &item;
        return nullptr;
    }
    static QStringList shownLabels(const LayoutItem& menu) {
        QStringList labels;
        for (const LayoutItem& item : menu.children)
            if (item.visible())
                labels << (item.separator() ? QStringLiteral("|") : item.label());
        return labels;
    }

    TestWindow tw;
    QString service;
};

TEST_F(TrayMenuTest, TheStationSubmenuHoldsTheShownEntries) {
    const LayoutItem root = layout();
    const LayoutItem* menu = stations(root);
    ASSERT_NE(menu, nullptr);
    // At start only the six presets are shown, under their captions.
    EXPECT_EQ(shownLabels(*menu), (QStringList{"Приёмник 1", "Приёмник 2", "Приёмник 3", "Приёмник 4",
                                               "Приёмник 5", "Приёмник 6"}));
    int entries = 0;
    for (const LayoutItem& item : menu->children)
        entries += item.separator() ? 0 : 1;
    EXPECT_EQ(entries, 30);
}

TEST_F(TrayMenuTest, AllThirtyStationsOnceTheTrayOpensTheSubmenu) {
    for (int i = 0; i < 30; ++i)
        tw.stations().setEntry(i, QStringLiteral("Станция №%1").arg(i + 1), 100 + i);
    const LayoutItem first = layout();
    const LayoutItem* before = stations(first);
    ASSERT_NE(before, nullptr);
    const int submenuId = before->id;
    aboutToShow(submenuId); // the tray asks before it draws the submenu

    const LayoutItem root = layout();
    const LayoutItem* menu = stations(root);
    ASSERT_NE(menu, nullptr);
    QStringList expected;
    for (int i = 0; i < 30; ++i) {
        if (i == 10 || i == 20)
            expected << QStringLiteral("|");
        expected << QStringLiteral("Станция №%1").arg(i + 1);
    }
    EXPECT_EQ(shownLabels(*menu), expected);
}

} // namespace

#include "TrayMenuTest.moc"

// Needs a display and a private session bus: CTest starts it under
// dbus-run-session and xvfb-run, never on the desktop's own bus.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        fprintf(stderr, "no private session bus; run under dbus-run-session\n");
        return 1;
    }
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    QThread watcherThread;
    watcherThread.start();
    auto watcher = std::make_unique<FakeWatcher>();
    watcher->moveToThread(&watcherThread);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher.get(),
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(kWatcherService)) {
        fprintf(stderr, "cannot stand in for the tray's watcher: %s\n",
                qPrintable(bus.lastError().message()));
        return 1;
    }
    g_watcher = watcher.get();

    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();

    bus.unregisterService(kWatcherService);
    bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    QMetaObject::invokeMethod(
        watcher.get(), [&watcher] { watcher.reset(); }, Qt::BlockingQueuedConnection);
    watcherThread.quit();
    watcherThread.wait();
    return rc;
}
