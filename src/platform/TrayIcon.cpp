#include "platform/TrayIcon.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// How often the desktop is asked whether a tray has come or gone. Qt answers
// from the tray selection's owner and the status-notifier watcher's name,
// both kept by the display and the bus: the question is cheap.
constexpr int kTrayWatchMs = 2000;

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

// The icon with the sound struck off: a red bar across it, in every size it has.
QIcon struckThrough(const QIcon& icon) {
    QIcon out;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(32, 32)};
    for (const QSize& size : sizes) {
        QPixmap pixmap = icon.pixmap(size);
        if (pixmap.isNull()) {
            pixmap = QPixmap(size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal w = pixmap.width();
        const qreal h = pixmap.height();
        painter.setPen(QPen(QColor(230, 0, 0), std::max<qreal>(2, w / 8), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(w * 0.12, h * 0.88), QPointF(w * 0.88, h * 0.12));
        painter.end();
        out.addPixmap(pixmap);
    }
    return out;
}

} // namespace

TrayIcon::TrayIcon(QWidget* window, const QIcon& icon, QObject* parent)
    : QObject(parent), m_window(window), m_icon(new QSystemTrayIcon(icon, this)), m_plainIcon(icon),
      m_watch(new QTimer(this)) {
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);
    m_trayThere = QSystemTrayIcon::isSystemTrayAvailable();
    if (m_trayThere)
        m_icon->show();
    m_watch->setInterval(kTrayWatchMs);
    connect(m_watch, &QTimer::timeout, this, &TrayIcon::checkTray);
    m_watch->start();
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

void TrayIcon::setMuted(bool muted) {
    if (muted == m_muted)
        return;
    m_muted = muted;
    if (muted && m_mutedIcon.isNull())
        m_mutedIcon = struckThrough(m_plainIcon);
    m_icon->setIcon(muted ? m_mutedIcon : m_plainIcon);
}

QIcon TrayIcon::icon() const {
    return m_icon->icon();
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
        return;
    }
    // Nowhere to click the window back from: keep it on the taskbar, and say
    // once how to bring it back where a desktop has no taskbar either.
    m_window->showMinimized();
    if (!m_toldHowToReturn) {
        m_toldHowToReturn = true;
        BalloonHint(infoBalloonTitle(),
                    tr("Окно свёрнуто. Вернуть его: запустите Velkor ещё раз или выполните «Velkor --show»."),
                    btInfo, 10000);
    }
}

bool TrayIcon::iconShown() const {
    return m_icon->isVisible();
}

void TrayIcon::checkTray() {
    const bool there = trayAvailable();
    if (there == m_trayThere)
        return;
    m_trayThere = there;
    if (there) {
        m_icon->show();
        return;
    }
    // The tray went away with the window hidden in it: back to the taskbar.
    m_icon->hide();
    if (!m_window->isVisible())
        HideApplication();
}

void TrayIcon::ShowApplication() {
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

bool TrayIcon::trayAvailable() const {
    return m_probe ? m_probe() : QSystemTrayIcon::isSystemTrayAvailable();
}
