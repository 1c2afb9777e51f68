/*
 * Sends each notice as an asynchronous Notify call and remembers the id the service answers with.
 * The next call passes that id back, so the service replaces the notice still on screen instead of
 * stacking another.
 */
#include "desktop/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The urgency levels org.freedesktop.Notifications defines.
constexpr uchar kNormal = 1;
// A uchar travels as a D-Bus BYTE, the type the urgency hint must have; an int would go out as
// INT32.
constexpr uchar kCritical = 2;

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {}

void DesktopNotifications::BalloonHint(const QString& title, const QString& text, BalloonKind kind, int ms) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kind == btError ? kCritical : kNormal));
    call << QStringLiteral("Velkor") << m_shown << QStringLiteral("velkor") << title << text << QStringList()
         << hints << ms;
    // As a child of this object the watcher dies with it, so a late answer never reaches a
    // destroyed m_shown.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        // No service, or one that failed: the notice is dropped, as without a tray.
        if (!reply.isError())
            m_shown = reply.value();
        done->deleteLater();
    });
}
