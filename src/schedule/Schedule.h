#pragma once

#include "platform/FileStamp.h"
#include "platform/Services.h"
#include "schedule/VolumeRamp.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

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

    // Lines that cannot work as written are named in the log up to this many
    // per version of the file; the rest are only counted.
    static constexpr int kNamedLines = 10;

    // One check: the file is read again if it changed, and every matching line
    // applied, in file order. The timer is stopped meanwhile and started again
    // at the end.
    void check();
    bool checking() const { return m_checking; }
    // How many times the file has been read and parsed (for tests).
    int parses() const { return m_parses; }

    // The program closes (nothing waits any more): a line that has reached
    // its tune but not the end of its climb leaves the receiver at the level
    // it was going to, as a quicker climb would have. A close during a fade
    // has put the user's level back already.
    void finishForClose();

private:
    // The pattern or the stamp as bytes, eight to a word (the last three unused).
    using Packed = std::array<quint64, 3>;
    // What a check needs of a line that can match: its pattern, a mask that
    // leaves out its "*" places, and its action (behind pattern and separator).
    struct Line {
        Packed pattern{};
        Packed mask{};
        QString action;
        int number = 0; // from 1, for the log
    };
    // A line that cannot work, waiting for the log to be on.
    struct Notice {
        int number = 0; // from 1
        QString line;
        QStringList problems;
    };

    // Brings the parsed lines up to date with the file, reading and parsing it
    // only when it changed; false when there is nothing to follow (no file, or
    // one that cannot be read).
    bool readLines();
    // Keeps the lines that can match and the notices of those that cannot work.
    void parse(const QByteArray& bytes);
    // Now's stamp, packed; nothing when it has not the pattern's length.
    std::optional<Packed> stampNow() const;
    static bool matches(const Line& line, const Packed& stamp);
    // Names the lines that can never work as written in the log, with their
    // numbers; each such line once per run, the first few of a file only.
    void reportUnworkable();
    // False when a close or the power-off ended the fade: the check stops there.
    bool apply(const QString& action);
    // Tells what line `number` did: a log line, and a balloon when the user
    // wants messages.
    void reportApplied(int number, const QString& action);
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
    // The file as last read: its stamp, whether it could be read, what it holds.
    std::optional<FileStamp> m_fileStamp;
    bool m_readable = false;
    std::vector<Line> m_lines;
    // What came due while a band scan held the radio (line number, action), once each.
    std::vector<std::pair<int, QString>> m_dueDuringScan;
    int m_parses = 0;
    // Unworkable lines not named yet, and how many more there are.
    std::vector<Notice> m_notices;
    int m_unnamed = 0;
    // Number and text of the lines already named as unworkable.
    QSet<QString> m_reported;
};
