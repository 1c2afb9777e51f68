#pragma once

#include <QObject>

class QTimer;
class Radio;

// Lets the volume climb to a level, one step at a time, through the radio's
// volume control, so the receiver hears what a user's clicks would send. The
// schedule starts it after a line's fade and tune. A volume the user turns up
// to or past the level meanwhile ends it there, and so do the user's mute
// (Radio::muteBegun) and the power-off's silence (Radio::silenceBegun).
class VolumeRamp : public QObject {
    Q_OBJECT
public:
    // The pace until a schedule line sets one.
    static constexpr int kDefaultPaceMs = 1000;

    explicit VolumeRamp(Radio& radio, QObject* parent = nullptr);

    // From the next step on, one step up every `paceMs` until the volume
    // reaches `level`; a pace of 0 or less keeps the last one. A level of 0,
    // or a radio already silenced, starts nothing and stops a running ramp.
    void rampTo(int level, int paceMs);
    void stop();
    bool running() const;
    // The level it climbs to, and its pace.
    int level() const { return m_level; }
    int paceMs() const;

    // One step: the volume up by one, or the end of the ramp once it is at
    // the level (or past it).
    void step();

signals:
    // A step found the volume at or past the level (or the receiver
    // silenced) and the climb is over.
    void ended();

private:
    Radio& m_radio;
    QTimer* m_timer;
    int m_level = 0;
};
