/*
 * Presents the radio on the session bus through two adaptors that pass the bus's calls to one
 * Mpris object. Playback requests go on to the shared media controls, while raise and quit run the
 * callbacks given at construction. In the other direction, signals from the radio and the station
 * book lead to announce(), which sends the properties that differ from the last snapshot. Nothing
 * is sent until registerOn() has succeeded, nor after unregister().
 */
#include "desktop/Mpris.h"

#include "platform/Services.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";

} // namespace

Mpris::Mpris(Services& services, Radio& radio, StationBook& stations, std::function<void()> raise,
             std::function<void()> quit, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_stations(stations),
      m_controls(services, radio, stations), m_raise(std::move(raise)), m_quit(std::move(quit)) {
    // The adaptors need no pointer kept: as children they are deleted with this object, and
    // ExportAdaptors finds them among the children when the object is registered.
    new MprisRoot(this);
    new MprisPlayer(this);
    connect(&m_radio, &Radio::connectedChanged, this, &Mpris::announce);
    // A band scan takes the controls for its time: the player says it cannot be controlled.
    connect(&m_radio, &Radio::heldForScanChanged, this, &Mpris::announce);
    connect(&m_radio, &Radio::volumeChanged, this, &Mpris::announce);
    connect(&m_radio, &Radio::channelChanged, this, &Mpris::announce);
    connect(&m_stations, &StationBook::captionChanged, this, &Mpris::announce);
    connect(&m_stations, &StationBook::tableChanged, this, &Mpris::announce);
    m_announced = playerProperties();
}

Mpris::~Mpris() {
    unregister();
}

bool Mpris::registerOn(QDBusConnection bus) {
    if (!bus.isConnected())
        return false;
    // The object goes up before the name is taken, so a client that sees the name appear finds a
    // player already answering behind it.
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    if (!bus.registerService(QString::fromLatin1(ServiceName))) {
        // The name could not be had, so the object is taken back and a later attempt starts clean.
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
        return false;
    }
    m_bus = bus;
    m_registered = true;
    // A fresh baseline: clients read the full state for themselves, and only changes from here on
    // need a signal.
    m_announced = playerProperties();
    return true;
}

// A closing program no longer answers media keys.
void Mpris::unregister() {
    // Makes a second call harmless, since the destructor calls this again after a close that
    // already did.
    if (!m_registered)
        return;
    m_registered = false;
    m_bus.unregisterService(QString::fromLatin1(ServiceName));
    m_bus.unregisterObject(QString::fromLatin1(ObjectPath));
}

QString Mpris::playbackStatus() const {
    const Radio& radio = m_radio;
    if (!radio.connected())
        return QStringLiteral("Stopped");
    return radio.volume() == 0 ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

QVariantMap Mpris::metadata() const {
    const Radio& radio = m_radio;
    const StationBook& stations = m_stations;
    const int channel = radio.channel();
    const QString frequency = channelToText(static_cast<std::uint32_t>(channel));
    const int entry = stations.current();
    // A negative entry means no station is current; then, as with an empty name, the frequency
    // becomes the title.
    QString title = entry >= 0 ? stations.shownName(entry) : QString();
    if (title.isEmpty())
        title = QCoreApplication::translate("Mpris", "%1 МГц").arg(frequency);
    QVariantMap map;
    // One id per channel: the same station is the same track whenever it comes back.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/velkor/channel/%1").arg(channel))));
    map.insert(QStringLiteral("xesam:title"), title);
    map.insert(QStringLiteral("xesam:album"), frequency);
    return map;
}

double Mpris::volume() const {
    // The cast keeps the fraction: level 3 of 15 gives 0.2, where integer division would give 0.
    return static_cast<double>(m_radio.volume()) / kMaxVolume;
}

bool Mpris::canControl() const {
    return m_controls.canControl();
}

QVariantMap Mpris::playerProperties() const {
    const bool control = canControl();
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), control},
        {QStringLiteral("CanGoPrevious"), control},
        {QStringLiteral("CanPlay"), control},
        {QStringLiteral("CanPause"), control},
        {QStringLiteral("CanControl"), control},
    };
}

// Several signals may report one change; after the first has updated the snapshot, the others find
// no difference and send nothing.
void Mpris::announce() {
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    // The snapshot moves on even while unregistered, so it always holds the latest state compared.
    m_announced = now;
    if (changed.isEmpty() || !m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument is the list of properties invalidated without a value; it stays empty
    // because each changed one carries its new value.
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}

void Mpris::later(std::function<void()> action) {
    // The closing check is made when the action runs, not when it is queued, so a close that
    // begins in between still stops it. With this object as the context, a pending action is
    // dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, action = std::move(action)] {
        if (!m_services.closing())
            action();
    });
}

void Mpris::raise() {
    later([this] {
        if (m_raise)
            m_raise();
    });
}

void Mpris::quit() {
    later([this] {
        if (m_quit)
            m_quit();
    });
}

void Mpris::next() {
    m_controls.next();
}

void Mpris::previous() {
    m_controls.previous();
}

void Mpris::play() {
    m_controls.play();
}

void Mpris::pause() {
    m_controls.pause();
}

void Mpris::stop() {
    // Stop acts as pause, so a connected radio then reports Paused; Stopped is reported only
    // without a receiver.
    m_controls.pause();
}

void Mpris::playPause() {
    m_controls.playPause();
}

void Mpris::setVolume(double volume) {
    // NaN would pass through the clamp and has no defined integer result, so it is dropped here
    // along with the infinities.
    if (!std::isfinite(volume))
        return;
    // Rounds to the nearest level: 0.5 becomes 7.5 and then 8, which clients read back as about
    // 0.53. Values outside 0..1 end at the nearest limit.
    m_controls.setVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * kMaxVolume)));
}

// ---- the bus's two faces ----

MprisRoot::MprisRoot(Mpris* player) : QDBusAbstractAdaptor(player), m_player(player) {}

void MprisRoot::Raise() {
    m_player->raise();
}

void MprisRoot::Quit() {
    m_player->quit();
}

MprisPlayer::MprisPlayer(Mpris* player) : QDBusAbstractAdaptor(player), m_player(player) {}

void MprisPlayer::Next() {
    m_player->next();
}

void MprisPlayer::Previous() {
    m_player->previous();
}

void MprisPlayer::Pause() {
    m_player->pause();
}

void MprisPlayer::PlayPause() {
    m_player->playPause();
}

void MprisPlayer::Stop() {
    m_player->stop();
}

void MprisPlayer::Play() {
    m_player->play();
}

// A radio has no position to move.
void MprisPlayer::Seek(qlonglong) {}

void MprisPlayer::SetPosition(const QDBusObjectPath&, qlonglong) {}

// Does nothing, in keeping with the empty lists of URI schemes and MIME types the root interface
// reports.
void MprisPlayer::OpenUri(const QString&) {}
