#include "schedule/Schedule.h"

#include "platform/Stamps.h"
#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

const QString kKeyword = QStringLiteral("STATION=");

// Everything after the first occurrence of `c`; the whole text when it has none.
QString afterFirst(const QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    return at < 0 ? text : text.mid(at + 1);
}

// Everything before the first occurrence of `c`; the whole text when it has none.
QString beforeFirst(const QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    return at < 0 ? text : text.left(at);
}

// The three fields of an action ("STATION=channel,volume,interval"), read as
// the line is applied. Without a second "," the interval text is the volume
// text again; without any "," the volume text is the whole action.
QString channelField(const QString& action) {
    return beforeFirst(afterFirst(action, u'='), u',');
}

QString volumeField(const QString& action) {
    return beforeFirst(afterFirst(action, u','), u',');
}

QString intervalField(const QString& action) {
    return afterFirst(afterFirst(action, u','), u',');
}

// Why a line can never work as its writer meant; empty for a good line, a
// remark or a blank line.
QStringList problemsOf(const QString& line) {
    if (line.trimmed().isEmpty() || line.contains(u';'))
        return {};
    if (line.size() < Schedule::kPatternLength)
        return {QStringLiteral("строка короче шаблона времени и не сработает никогда")};
    const QString action = line.mid(Schedule::kPatternLength + 1);
    if (!action.startsWith(kKeyword))
        return {QStringLiteral("после шаблона времени нет «STATION=», строка не сработает никогда")};
    QStringList problems;
    if (!strToInt(channelField(action)))
        problems << QStringLiteral("канал не число, частота не изменится");
    if (!strToInt(volumeField(action)))
        problems << QStringLiteral("громкость не число, звук останется выключенным");
    return problems;
}

} // namespace

Schedule::Schedule(Services& services, Radio& radio, StationBook& stations, QTimer* timer,
                   const QString& folder, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_stations(stations), m_ramp(radio),
      m_timer(timer), m_path(folder + QStringLiteral("/Velkor.shd")) {
    connect(m_timer, &QTimer::timeout, this, &Schedule::check);
    // The receiver is being switched off: no line may tune it or raise the sound.
    connect(&m_radio, &Radio::silenceBegun, m_timer, &QTimer::stop);
    connect(&m_radio, &Radio::silenceBegun, this, [this] { m_lineLevel = -1; });
    // The user's mute wins over the line: the sound stays off.
    connect(&m_radio, &Radio::muteBegun, this, [this] {
        m_userMuted = true;
        m_lineLevel = -1;
    });
    connect(&m_ramp, &VolumeRamp::ended, this, [this] { m_lineLevel = -1; });
}

void Schedule::check() {
    if (m_checking || m_services.closing() || m_radio.silenced())
        return;
    m_checking = true;
    // Stopped for the whole check, so that checks never overlap and the pause
    // counts from the end of this one, fades included.
    m_timer->stop();
    m_timer->setInterval(kIdleCheckMs);

    bool ended = false;
    if (const std::optional<QStringList> lines = readLines()) {
        for (qsizetype i = 0; i < lines->size(); ++i) {
            const QString& line = lines->at(i);
            reportUnworkable(static_cast<int>(i + 1), line);
            QString action;
            if (!matches(line, action))
                continue;
            if (!apply(action)) {
                ended = true;
                break;
            }
            m_timer->setInterval(kAppliedCheckMs);
        }
    }

    m_checking = false;
    if (!ended && !m_services.closing() && !m_radio.silenced())
        m_timer->start();
}

std::optional<QStringList> Schedule::readLines() {
    const QFileInfo info(m_path);
    if (!info.exists())
        return std::nullopt;
    QFile file(m_path);
    // A folder or a device by that name, or a file another program keeps
    // locked, is passed over; the next check looks again.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (!m_unreadableLogged) {
            m_unreadableLogged = true;
            m_services.log(QStringLiteral("Файл расписания не читается: ") +
                           QDir::toNativeSeparators(m_path));
        }
        return std::nullopt;
    }

    QByteArray bytes = file.read(kMaxFileBytes);
    if (!file.atEnd()) {
        // Only whole lines of the first part count.
        const qsizetype cut = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(cut < 0 ? 0 : cut);
        if (!m_oversizeLogged) {
            m_oversizeLogged = true;
            m_services.log(QStringLiteral("Файл расписания больше 1 МБ, прочитано только его начало: ") +
                           QDir::toNativeSeparators(m_path));
        }
    }
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    return fromCp1251(bytes).split(kLineBreak);
}

bool Schedule::matches(const QString& line, QString& action) const {
    if (line.contains(u';'))
        return false;
    // Taken afresh for every line: a long check compares its later lines with
    // a later time.
    QString stamp = DateWeekdayTimeStamp(m_services.clock());
    const QString pattern = line.left(stamp.size());
    if (pattern.size() != stamp.size())
        return false;
    for (qsizetype j = 0; j < stamp.size(); ++j)
        if (pattern[j] == u'*')
            stamp[j] = u'*';
    if (pattern != stamp)
        return false;
    action = line.mid(stamp.size() + 1);
    return action.startsWith(kKeyword);
}

void Schedule::reportUnworkable(int number, const QString& line) {
    if (!m_services.logWanted())
        return;
    const QStringList problems = problemsOf(line);
    if (problems.isEmpty())
        return;
    // Said once: the file is read every few seconds. A line edited since is a
    // new line and is said again.
    const QString key = QString::number(number) + u'\n' + line;
    if (m_reported.contains(key))
        return;
    m_reported.insert(key);
    m_services.log(QStringLiteral("Файл расписания, строка %1: %2.").arg(number).arg(problems.join(u"; ")));
}

bool Schedule::apply(const QString& action) {
    // A mute fade already under way is the user's word too.
    m_userMuted = !m_radio.audioControlsEnabled();
    m_lineLevel = -1;
    if (!fadeOut())
        return false;

    // The ramp stops only when it reaches its level, so the level must be one
    // the volume can take. A line without a pace keeps the last one.
    const std::optional<qint32> volume = strToInt(volumeField(action));
    const std::optional<qint32> interval = strToInt(intervalField(action));
    const int level = volume ? std::clamp(*volume, 0, kMaxVolume) : 0;
    if (!m_userMuted)
        m_lineLevel = level;

    // The slider clamps the channel and tunes only when it changes.
    if (const std::optional<qint32> channel = strToInt(channelField(action))) {
        try {
            m_radio.setChannel(*channel);
        } catch (...) {
            // A receiver that fails the tune leaves the rest of the line standing.
        }
    }
    m_stations.refresh();

    // The tune waits for the receiver; a close may have come meanwhile (it
    // leaves the line's level, finishForClose), the power-off (the ramp
    // starts nothing) or the user's mute (the sound stays off).
    if (m_services.closing())
        return false;
    m_ramp.rampTo(m_userMuted ? 0 : level, interval ? *interval : 0);
    if (!m_ramp.running())
        m_lineLevel = -1;
    return !m_radio.silenced();
}

void Schedule::finishForClose() {
    const int level = std::exchange(m_lineLevel, -1);
    m_ramp.stop();
    // A volume the user turned past the level stays, as it does for the climb.
    if (level > m_radio.volume() && m_radio.connected() && !m_radio.silenced())
        m_radio.setVolume(level);
}

bool Schedule::fadeOut() {
    // A ramp an earlier line started would raise the volume against the fade;
    // this line sets its own.
    m_ramp.stop();
    // A close during the fade leaves the receiver as the user had it, not part
    // way down: the line it was fading for never applies.
    const int before = m_radio.volume();
    // The level the mute button brings back should the line leave the sound
    // off (a line without a level).
    if (before > 0)
        m_radio.setMutedVolume(before);
    while (m_radio.volume() > 0) {
        m_services.waitMs(kFadeStepMs);
        if (m_services.closing() || m_radio.silenced())
            break;
        m_radio.setVolume(m_radio.volume() - 1);
    }
    if (!m_services.closing() && !m_radio.silenced())
        return true;
    // A power-off's silence is left as it is; only a close puts the level back.
    if (!m_radio.silenced() && m_radio.connected() && m_radio.volume() != before)
        m_radio.setVolume(before);
    return false;
}
