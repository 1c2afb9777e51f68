#pragma once

#include "desktop/MediaControls.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Radio;
class Services;
class StationBook;

// The radio as a media player on the session bus, so media keys, the
// desktop's media panels and playerctl drive it. Next and previous run the
// station switch, play and pause the mute, the volume maps 0..1 onto 0..15.
// The actions are the media controls' (`MediaControls`), which the window's
// media keys share: the bus gets its answer at once.
class Mpris : public QObject {
    Q_OBJECT
public:
    static constexpr const char* ServiceName = "org.mpris.MediaPlayer2.velkor";
    static constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";

    // `raise` brings the program's window forward, as a tray click does;
    // `quit` asks the program to close. Whoever begins the close calls
    // unregister(): a closing program no longer answers media keys.
    Mpris(Services& services, Radio& radio, StationBook& stations, std::function<void()> raise,
          std::function<void()> quit, QObject* parent = nullptr);
    ~Mpris() override;

    // Takes the player's name and object on `bus`. False (and nothing held)
    // when the bus is missing or the name is taken.
    bool registerOn(QDBusConnection bus);
    void unregister();

    // ---- what the player shows ----
    QString playbackStatus() const;
    QVariantMap metadata() const;
    double volume() const;
    bool canControl() const;

    // ---- what it is asked ----
    void raise();
    void quit();
    void next();
    void previous();
    void play();
    void pause();
    void playPause();
    void stop();
    void setVolume(double volume);

private:
    // Compares what the player shows with what was last announced and sends
    // the difference.
    void announce();
    QVariantMap playerProperties() const;
    void later(std::function<void()> action);

    Services& m_services;
    Radio& m_radio;
    StationBook& m_stations;
    MediaControls m_controls;
    std::function<void()> m_raise;
    std::function<void()> m_quit;
    QDBusConnection m_bus{QString()};
    bool m_registered = false;
    QVariantMap m_announced;
};

class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRoot(Mpris* player);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Velkor"); }
    QString desktopEntry() const { return QStringLiteral("velkor"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    Mpris* m_player;
};

class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayer(Mpris* player);

    QString playbackStatus() const { return m_player->playbackStatus(); }
    // A radio plays at its own pace.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const { return m_player->metadata(); }
    double volume() const { return m_player->volume(); }
    void setVolume(double volume) { m_player->setVolume(volume); }
    qlonglong position() const { return 0; }
    bool canControl() const { return m_player->canControl(); }
    bool canSeek() const { return false; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    void OpenUri(const QString& uri);

signals:
    void Seeked(qlonglong position);

private:
    Mpris* m_player;
};
