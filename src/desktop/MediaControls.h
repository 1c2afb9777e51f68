#pragma once

#include <QObject>
#include <functional>

class Radio;
class Services;
class StationBook;

// What a media player's controls do to the radio, for every way they arrive
// (the session bus's player, the keyboard's media keys): next and previous
// run the station switch, play and pause the mute, the volume is the
// receiver's 0..15. Every action reaches the core on the next turn of the
// event loop, so the caller is answered at once while the receiver's fade or
// step still runs; a closing program does nothing more.
class MediaControls : public QObject {
public:
    MediaControls(Services& services, Radio& radio, StationBook& stations, QObject* parent = nullptr);

    // Whether a receiver is there to act on, and no band scan holds it.
    bool canControl() const;

    void next();
    void previous();
    void play();
    void pause();
    void playPause();
    void setVolume(int level);
    // One step up (+1) or down (-1) from the level the receiver has then.
    void stepVolume(int by);

private:
    void later(std::function<void()> action);

    Services& m_services;
    Radio& m_radio;
    StationBook& m_stations;
};
