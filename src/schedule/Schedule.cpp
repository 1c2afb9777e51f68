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
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cstring>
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
QStringList problemsOf(QStringView line) {
    if (line.trimmed().isEmpty() || line.contains(u';'))
        return {};
    if (line.size() < Schedule::kPatternLength)
        return {QStringLiteral("строка короче шаблона времени и не сработает никогда")};
    const QString action = line.mid(Schedule::kPatternLength + 1).toString();
    if (!action.startsWith(kKeyword))
        return {QStringLiteral("после шаблона времени нет «STATION=», строка не сработает никогда")};
    QStringList problems;
    if (!strToInt(channelField(action)))
        problems << QStringLiteral("канал не число, частота не изменится");
    if (!strToInt(volumeField(action)))
        problems << QStringLiteral("громкость не число, звук останется выключенным");
    return problems;
}

// The first kPatternLength characters as bytes, with a mask that is 0 where
// `wildcards` allows any character; nothing when a character can never be
// one of a stamp's (which are all ASCII).
bool pack(QStringView text, bool wildcards, std::array<quint64, 3>& bytes, std::array<quint64, 3>& mask) {
    std::array<unsigned char, 24> b{};
    std::array<unsigned char, 24> m{};
    for (qsizetype i = 0; i < Schedule::kPatternLength; ++i) {
        const char16_t c = text[i].unicode();
        if (wildcards && c == u'*')
            continue;
        if (c > 0x7F)
            return false;
        b[static_cast<std::size_t>(i)] = static_cast<unsigned char>(c);
        m[static_cast<std::size_t>(i)] = 0xFF;
    }
    std::memcpy(bytes.data(), b.data(), b.size());
    std::memcpy(mask.data(), m.data(), m.size());
    return true;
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
    // Lines that came due during a band scan apply once it has given the radio
    // back, on the next turn, after the sweep's own end.
    connect(
        &m_radio, &Radio::heldForScanChanged, this,
        [this](bool held) {
            if (!held && !m_dueDuringScan.empty())
                check();
        },
        Qt::QueuedConnection);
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
    if (!m_radio.heldForScan() && !m_dueDuringScan.empty()) {
        // The lines a band scan held back, in their order; the file is read
        // again at the next check.
        const auto due = std::exchange(m_dueDuringScan, {});
        for (const auto& [number, action] : due) {
            if (!apply(action)) {
                ended = true;
                break;
            }
            reportApplied(number, action);
            m_timer->setInterval(kAppliedCheckMs);
        }
    } else if (readLines()) {
        reportUnworkable();
        // One stamp for the lines up to the first that applies: its fade takes
        // time, and the lines after it are compared with the time it is then.
        std::optional<Packed> stamp = stampNow();
        for (std::size_t i = 0; stamp && i < m_lines.size(); ++i) {
            if (!matches(m_lines[i], *stamp))
                continue;
            const QString action = m_lines[i].action;
            const int number = m_lines[i].number;
            // A band scan holds the tuner and the sound: the line waits for its
            // end rather than being lost (its minute may pass meanwhile).
            if (m_radio.heldForScan()) {
                if (std::none_of(m_dueDuringScan.begin(), m_dueDuringScan.end(),
                                 [&action](const auto& due) { return due.second == action; }))
                    m_dueDuringScan.emplace_back(number, action);
                continue;
            }
            if (!apply(action)) {
                ended = true;
                break;
            }
            reportApplied(number, action);
            m_timer->setInterval(kAppliedCheckMs);
            stamp = stampNow();
        }
    }

    m_checking = false;
    if (!ended && !m_services.closing() && !m_radio.silenced())
        m_timer->start();
}

bool Schedule::readLines() {
    // A file is parsed once per version: the checks come every few seconds,
    // and it may hold a mebibyte of lines.
    const std::optional<FileStamp> stamp = fileStampOf(m_path);
    if (stamp && stamp == m_fileStamp)
        return m_readable;
    m_fileStamp = stamp;
    m_readable = false;
    m_lines.clear();
    m_notices.clear();
    m_unnamed = 0;
    if (!stamp)
        return false;
    QFile file(m_path);
    // A folder or a device by that name, or a file another program keeps
    // locked, is passed over; the next check looks again once it changed.
    if (!stamp->regular || !file.open(QIODevice::ReadOnly)) {
        // Not kept: a file that cannot be opened now may be readable later
        // without any change to what stat shows (a lock let go).
        m_fileStamp.reset();
        if (!m_unreadableLogged) {
            m_unreadableLogged = true;
            m_services.log(QStringLiteral("Файл расписания не читается: ") +
                           QDir::toNativeSeparators(m_path));
        }
        return false;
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
    parse(bytes);
    m_readable = true;
    return true;
}

void Schedule::parse(const QByteArray& bytes) {
    ++m_parses;
    const QString text = fromCp1251(bytes);
    const QStringView all(text);
    // Lines end at CR LF, CR or LF; the text after the last break is a line too.
    qsizetype start = 0;
    for (int number = 1;; ++number) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = all.sliced(start, end - start);

        if (QStringList problems = problemsOf(line); !problems.isEmpty()) {
            if (static_cast<int>(m_notices.size()) < kNamedLines)
                m_notices.push_back(Notice{number, line.toString(), std::move(problems)});
            else
                ++m_unnamed;
        }
        // Remarks, and lines whose pattern or keyword can never match, are
        // left out here once instead of at every check.
        Line kept;
        if (line.size() > kPatternLength && !line.contains(u';') &&
            line.sliced(kPatternLength + 1).startsWith(kKeyword) &&
            pack(line, true, kept.pattern, kept.mask)) {
            kept.action = line.sliced(kPatternLength + 1).toString();
            kept.number = number;
            m_lines.push_back(std::move(kept));
        }

        if (end >= all.size())
            break;
        start = end + (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n' ? 2 : 1);
    }
    m_lines.shrink_to_fit();
}

std::optional<Schedule::Packed> Schedule::stampNow() const {
    const QString stamp = DateWeekdayTimeStamp(m_services.clock());
    Packed bytes{};
    Packed mask{};
    if (stamp.size() != kPatternLength || !pack(stamp, false, bytes, mask))
        return std::nullopt;
    return bytes;
}

bool Schedule::matches(const Line& line, const Packed& stamp) {
    for (std::size_t w = 0; w < stamp.size(); ++w)
        if (((stamp[w] ^ line.pattern[w]) & line.mask[w]) != 0)
            return false;
    return true;
}

void Schedule::reportUnworkable() {
    if ((m_notices.empty() && m_unnamed == 0) || !m_services.logWanted())
        return;
    for (const Notice& notice : m_notices) {
        // Said once: a line edited since is a new line and is said again.
        const QString key = QString::number(notice.number) + u'\n' + notice.line;
        if (m_reported.contains(key))
            continue;
        m_reported.insert(key);
        m_services.log(QStringLiteral("Файл расписания, строка %1: %2.")
                           .arg(notice.number)
                           .arg(notice.problems.join(u"; ")));
    }
    if (m_unnamed > 0)
        m_services.log(QStringLiteral("Файл расписания: остальные строки с ошибками не названы, их ещё %1.")
                           .arg(m_unnamed));
    m_notices.clear();
    m_unnamed = 0;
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

void Schedule::reportApplied(int number, const QString& action) {
    const std::optional<qint32> volume = strToInt(volumeField(action));
    const int level = volume ? std::clamp(*volume, 0, kMaxVolume) : 0;
    const bool tunes = strToInt(channelField(action)).has_value();
    const std::uint32_t channel = m_radio.channel();
    // The log is a file others read: plain Russian, the frequency as the
    // receiver was left, with a decimal comma.
    QString logged = QStringLiteral("расписание: строка %1").arg(number);
    if (tunes)
        logged += QStringLiteral(", %1 МГц").arg(channelToText(channel, QLocale(QLocale::Russian)));
    logged += QStringLiteral(", громкость %1").arg(level);
    if (m_userMuted)
        logged += QStringLiteral(" (звук оставлен выключенным)");
    m_services.log(logged);

    const QString shown = tunes ? tr("Расписание, строка %1: %2 МГц, громкость %3")
                                      .arg(number)
                                      .arg(channelToText(channel))
                                      .arg(level)
                                : tr("Расписание, строка %1: громкость %2").arg(number).arg(level);
    m_services.confirm(shown);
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
