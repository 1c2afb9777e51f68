#include "platform/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

QSystemTrayIcon::MessageIcon messageIcon(TrayIcon::BalloonKind kind) {
    switch (kind) {
    case TrayIcon::btError:
        return QSystemTrayIcon::Critical;
    case TrayIcon::btInfo:
        return QSystemTrayIcon::Information;
    case TrayIcon::btWarning:
        return QSystemTrayIcon::Warning;
    case TrayIcon::btNone:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

} // namespace

TrayIcon::TrayIcon(QWidget* window, const QIcon& icon, QObject* parent)
    : QObject(parent), m_window(window), m_icon(new QSystemTrayIcon(icon, this)) {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->show();
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger)
            return;
        if (m_window->isVisible() && !m_window->isMinimized())
            HideApplication();
        else
            ShowApplication();
        emit clicked();
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::setContextMenu(QMenu* menu) {
    m_icon->setContextMenu(menu);
}

void TrayIcon::setHint(const QString& hint) {
    m_hint = hint;
    m_icon->setToolTip(hint);
}

void TrayIcon::BalloonHint(const QString& title, const QString& text, BalloonKind kind, int ms) {
    m_last = Balloon{title, text, kind, ms, m_last.count + 1};
    // A new message replaces the one still shown, which is what the program wants.
    if (!trayAvailable()) {
        if (m_fallback)
            m_fallback->BalloonHint(title, text, kind, ms);
        return;
    }
    if (m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(title, text, messageIcon(kind), ms);
}

void TrayIcon::HideApplication() {
    if (trayAvailable()) {
        // The tray may have appeared after start (a panel restarted late).
        if (!m_icon->isVisible())
            m_icon->show();
        m_window->hide();
    } else {
        // Nowhere to click the window back from: keep it on the taskbar.
        m_window->showMinimized();
    }
}

void TrayIcon::ShowApplication() {
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

bool TrayIcon::trayAvailable() const {
    return m_probe ? m_probe() : QSystemTrayIcon::isSystemTrayAvailable();
}
