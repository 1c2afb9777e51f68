#pragma once

#include "platform/Balloons.h"

#include <QDBusConnection>
#include <QObject>

// Balloons as the desktop's own notifications (org.freedesktop.Notifications),
// for desktops without a tray. Nothing waits for the service: without one on
// the bus a notice is simply not shown.
class DesktopNotifications : public QObject, public Balloons {
    Q_OBJECT
public:
    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // Replaces the notice still shown, as a new balloon does.
    void BalloonHint(const QString& title, const QString& text, BalloonKind kind, int ms) override;

private:
    QDBusConnection m_bus;
    uint m_shown = 0; // the service's id of the last notice; 0: none
};
