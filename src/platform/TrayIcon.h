#pragma once

#include "platform/Balloons.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The tray icon behind a thin wrapper that remembers the last hint and balloon
// (tests read them). When the desktop has no tray, hiding the window minimizes
// it to the taskbar instead, so it can never be lost.
class TrayIcon : public QObject, public Balloons {
    Q_OBJECT
public:
    TrayIcon(QWidget* window, const QIcon& icon, QObject* parent = nullptr);
    ~TrayIcon() override;

    void setContextMenu(QMenu* menu);
    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }

    // Shows a balloon, replacing one still shown.
    void BalloonHint(const QString& title, const QString& text, BalloonKind kind, int ms) override;
    const Balloon& lastBalloon() const { return m_last; }

    // Hides the window and its taskbar entry, leaving the icon; without a tray
    // the window is minimized instead.
    void HideApplication();
    // Shows the window again and brings it to the front.
    void ShowApplication();
    // Asked at every hide, not once at start: a tray host can come and go.
    bool trayAvailable() const;
    // Replaces the question to the desktop whether it has a tray (tests).
    void setTrayProbe(std::function<bool()> probe) { m_probe = std::move(probe); }
    // Where balloons go while there is no tray to show them; null: nowhere.
    void setFallback(Balloons* fallback) { m_fallback = fallback; }

    // Looks whether a tray has come or gone (a panel that starts after the
    // program at login, or one that is restarted): the icon goes into a tray
    // that appeared, and a window hidden to a tray that went is put on the
    // taskbar so it cannot be lost. Runs every few seconds on its own.
    void checkTray();
    // Whether the icon is meant to stand in a tray now.
    bool iconShown() const;
    // The sound is off: the icon shows it, struck through.
    void setMuted(bool muted);
    bool muted() const { return m_muted; }
    // The icon the tray shows now.
    QIcon icon() const;

signals:
    // A left click on the icon (after it has shown or hidden the window).
    void clicked();
    // The user clicked a balloon.
    void balloonClicked();

private:
    QWidget* m_window;
    QSystemTrayIcon* m_icon;
    QIcon m_plainIcon;
    QIcon m_mutedIcon; // made at the first mute
    bool m_muted = false;
    QString m_hint;
    Balloon m_last;
    std::function<bool()> m_probe;
    Balloons* m_fallback = nullptr;
    class QTimer* m_watch = nullptr;
    bool m_trayThere = false;
    bool m_toldHowToReturn = false;
};
