/*
 * Lends the window's tray a notification fallback, then puts a media player on the session bus.
 * Both live in Parts, so the pointer that prepare() hands to the tray stays valid only as long as
 * this object does.
 */
#include "window/DesktopIntegration.h"

#include "app/Application.h"
#include "desktop/DesktopNotifications.h"
#include "desktop/Mpris.h"
#include "platform/TrayIcon.h"
#include "window/TMain.h"

#include <QDBusConnection>
#include <optional>

struct DesktopIntegration::Parts {
    explicit Parts(Application& app) : app(app), notifications(QDBusConnection::sessionBus()) {}
    Application& app;
    DesktopNotifications notifications;
    // Empty until start() emplaces it; a second start() would destroy the first player and build
    // another.
    std::optional<Mpris> mediaPlayer;
};

DesktopIntegration::DesktopIntegration(Application& app) : m_parts(std::make_unique<Parts>(app)) {}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::prepare(TMain& window) {
    window.trayIcon()->setFallback(&m_parts->notifications);
}

void DesktopIntegration::start() {
    // Media keys and the desktop's media panels; a desktop without a session
    // bus simply has none.
    Application& app = m_parts->app;
    Mpris& player = m_parts->mediaPlayer.emplace(
        app.services(), app.radio(), app.stations(), [&app] { emit app.showRequested({}); },
        [&app] { app.requestClose(Application::CloseReason::User); });
    // Leaves the bus when closing starts, not only once this object is destroyed.
    QObject::connect(&app, &Application::closingStarted, &player, &Mpris::unregister);
    player.registerOn(QDBusConnection::sessionBus());
}
