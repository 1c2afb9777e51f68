#include "desktop/MediaControls.h"

#include "platform/Services.h"
#include "radio/Radio.h"
#include "stations/StationBook.h"

#include <QTimer>

MediaControls::MediaControls(Services& services, Radio& radio, StationBook& stations, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_stations(stations) {}

bool MediaControls::canControl() const {
    // A band scan holds the tuner and the sound until it ends.
    return m_radio.connected() && !m_radio.heldForScan();
}

void MediaControls::later(std::function<void()> action) {
    QTimer::singleShot(0, this, [this, action = std::move(action)] {
        if (!m_services.closing())
            action();
    });
}

// The station list runs from the presets to the user's own entries; the
// switch's down step walks it forward.
void MediaControls::next() {
    later([this] {
        if (canControl())
            m_stations.changeChannelDown();
    });
}

void MediaControls::previous() {
    later([this] {
        if (canControl())
            m_stations.changeChannelUp();
    });
}

void MediaControls::play() {
    later([this] {
        if (canControl() && m_radio.volume() == 0)
            m_radio.volumeMute();
    });
}

void MediaControls::pause() {
    later([this] {
        if (canControl() && m_radio.volume() != 0)
            m_radio.volumeMute();
    });
}

void MediaControls::playPause() {
    later([this] {
        if (canControl())
            m_radio.volumeMute();
    });
}

void MediaControls::setVolume(int level) {
    later([this, level] {
        // The slider takes no input while a fade runs; neither do these.
        if (canControl() && m_radio.audioControlsEnabled())
            m_radio.setVolume(level);
    });
}

void MediaControls::stepVolume(int by) {
    later([this, by] {
        if (canControl() && m_radio.audioControlsEnabled())
            m_radio.setVolume(m_radio.volume() + by);
    });
}
