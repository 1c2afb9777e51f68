#pragma once

#include "platform/Services.h"
#include "schedule/VolumeRamp.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QTimer;
class Radio;
class StationBook;

// The schedule file, Velkor.shd: every few seconds each line's time pattern is
// compared with the local time, and a line that matches fades the sound out,
// tunes its channel and lets the volume climb back to its level. It drives the
// receiver only through the frequency and volume controls and its VolumeRamp,
// so the receiver hears exactly what a user's moves would send.
//
// Line: a 21-character pattern of the stamp "dd.mm.yyyy w hh:mm:ss" ("*"
// matches any character), one separator, then "STATION=channel,volume,interval".
// A line with ";" anywhere is a remark.
class Schedule : public QObject {
    Q_OBJECT
public:
    // The stamp "dd.mm.yyyy w hh:mm:ss" that a line's pattern is compared with.
    static constexpr int kPatternLength = 21;
    static constexpr int kFirstCheckMs = 3000;
    static constexpr int kIdleCheckMs = 5000;
    // After a line was applied: long enough that a ten-second pattern
    // ("hh:mm:0*") is not applied twice.
    static constexpr int kAppliedCheckMs = 11000;
    static constexpr int kFadeStepMs = 100;
    // More than any hand-written schedule needs; the rest of a larger file is
    // not read.
    static constexpr qint64 kMaxFileBytes = qint64(1024) * 1024;

    // `timer` paces the checks; it is started by whoever owns it and restarted
    // here at the end of every check.
    Schedule(Services& services, Radio& radio, StationBook& stations, QTimer* timer, const QString& folder,
             QObject* parent = nullptr);

    QString filePath() const { return m_path; }
    // The ramp that brings the sound back after a line's fade and tune.
    VolumeRamp& ramp() { return m_ramp; }

    // One check: the file is read afresh and every matching line applied, in
    // file order. The timer is stopped meanwhile and started again at the end.
    void check();
    bool checking() const { return m_checking; }

    // The program closes (nothing waits any more): a line that has reached
    // its tune but not the end of its climb leaves the receiver at the level
    // it was going to, as a quicker climb would have. A close during a fade
    // has put the user's level back already.
    void finishForClose();

private:
    // The file's lines; nothing when it is missing or cannot be read.
    std::optional<QStringList> readLines();
    // Whether the line's pattern matches now and it carries an action; the
    // action text (behind pattern and separator) goes to `action`.
    bool matches(const QString& line, QString& action) const;
    // Names a line that can never work as written in the log, with its number
    // (from 1); each such line once per run.
    void reportUnworkable(int number, const QString& line);
    // False when a close or the power-off ended the fade: the check stops there.
    bool apply(const QString& action);
    bool fadeOut();

    Services& m_services;
    Radio& m_radio;
    StationBook& m_stations;
    VolumeRamp m_ramp;
    QTimer* m_timer;
    QString m_path;
    bool m_checking = false;
    // The level the line under way is going to, from its tune to the end of
    // its climb; -1 outside that span.
    int m_lineLevel = -1;
    // The user muted during the line under way: its climb does not start.
    bool m_userMuted = false;
    bool m_unreadableLogged = false;
    bool m_oversizeLogged = false;
    // Number and text of the lines already named as unworkable.
    QSet<QString> m_reported;
};
