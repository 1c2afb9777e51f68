#include "scan/BandScan.h"

#include "platform/Dialogs.h"
#include "platform/SaveFile.h"
#include "platform/WholeNumber.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"
#include "stations/StationNames.h"
#include "stations/StationTransfer.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// Peaks are compared by SNR first, RSSI breaking a tie.
bool stronger(const ScanPoint& a, const ScanPoint& b) {
    return a.snr != b.snr ? a.snr > b.snr : a.rssi > b.rssi;
}

bool sameStrength(const ScanPoint& a, const ScanPoint& b) {
    return a.snr == b.snr && a.rssi == b.rssi;
}

QString mhzWithDot(int channel) {
    return QString::number((6400 + 5 * channel) / 100.0, 'f', 2);
}

} // namespace

std::vector<ScanPoint> findPeaks(const std::vector<ScanPoint>& sweep, std::uint32_t snrThreshold,
                                 std::uint32_t rssiThreshold) {
    std::vector<ScanPoint> peaks;
    const std::size_t n = sweep.size();
    std::size_t first = 0;
    while (first < n) {
        // A run of neighbours of equal strength is one candidate.
        std::size_t last = first;
        while (last + 1 < n && sameStrength(sweep[last + 1], sweep[first]))
            ++last;
        const ScanPoint& p = sweep[first];
        const bool risesBefore = first == 0 || stronger(p, sweep[first - 1]);
        const bool fallsAfter = last + 1 == n || stronger(p, sweep[last + 1]);
        const bool meets = static_cast<std::uint32_t>(p.snr) >= snrThreshold &&
                           static_cast<std::uint32_t>(p.rssi) >= rssiThreshold;
        if (risesBefore && fallsAfter && meets)
            peaks.push_back(sweep[first + (last - first) / 2]);
        first = last + 1;
    }
    return peaks;
}

QByteArray writeScanCsv(const std::vector<ScanPoint>& sweep) {
    QByteArray out = "Channel,MHz,SNR,RSSI\r\n";
    for (const ScanPoint& p : sweep) {
        out += QByteArray::number(p.channel) + ',' + mhzWithDot(p.channel).toLatin1() + ',' +
               QByteArray::number(p.snr) + ',' + QByteArray::number(p.rssi) + "\r\n";
    }
    return out;
}

BandScan::BandScan(Services& services, Radio& radio, StationBook& book, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_book(book) {
    // The power-off ends the sweep between two channels; the sound stays down.
    connect(&m_radio, &Radio::silenceBegun, this, &BandScan::stop);
}

QString BandScan::needsReceiverText() {
    return tr("Для сканирования диапазона нужен подключённый приёмник.");
}

std::uint32_t BandScan::minimumChannelMs() {
    return ReceiverLink::kRegisterPauseMs + Radio::kSettleMs + 2 * ReceiverLink::kRegisterPauseMs;
}

std::uint32_t BandScan::msLeft() const {
    const int done = static_cast<int>(m_sweep.size());
    const int left = std::max(m_total - done, 0);
    if (done == 0)
        return static_cast<std::uint32_t>(left) * minimumChannelMs();
    const quint32 elapsed = m_services.clock().tickMs() - m_startTick;
    return static_cast<std::uint32_t>(static_cast<quint64>(elapsed) * static_cast<quint64>(left) /
                                      static_cast<quint64>(done));
}

void BandScan::stop() {
    if (m_running)
        m_stopRequested = true;
}

bool BandScan::run(int from, int to, int step) {
    // Seconds before the computer goes down nothing new starts, and nobody
    // needs to be told.
    if (m_running || m_services.closing() || m_radio.silenced())
        return false;
    Dialogs& dialogs = m_services.dialogs();
    if (!m_radio.connected()) {
        dialogs.showMessage(needsReceiverText());
        return false;
    }
    if (m_radio.seeking() || m_radio.sweeping()) {
        dialogs.showMessage(tr("Идёт поиск станции: сканирование можно начать после него."));
        return false;
    }
    const std::optional<qint32> snrThreshold = strToInt(m_radio.thresholdText(Radio::Threshold::Snr));
    const std::optional<qint32> rssiThreshold = strToInt(m_radio.thresholdText(Radio::Threshold::Rssi));
    if (!snrThreshold || !rssiThreshold) {
        dialogs.showMessage(
            tr("Пороги SNR и RSSI должны быть числами: по ним сканирование находит станции."));
        return false;
    }

    from = std::clamp(from, 0, kMaxChannel);
    to = std::clamp(to, 0, kMaxChannel);
    if (from > to)
        std::swap(from, to);
    step = step == kStep50kHz ? kStep50kHz : kStep100kHz;
    m_total = (to - from) / step + 1;
    m_sweep.clear();
    m_sweep.reserve(static_cast<std::size_t>(m_total));
    m_peaks.clear();
    m_status.clear();
    m_stopRequested = false;
    m_running = true;
    // From here to the end the tuner and the sound are the sweep's: the main
    // window, the media keys, the bus, the command line and the schedule
    // would cross its commands and move the tuner off the channel measured.
    m_radio.holdForScan(true);
    emit runningChanged(true);

    // The poll would read channels half settled and move the main window's
    // digits back and forth; it waits for the end.
    m_radio.setPolling(false);
    const HidDevicePtr device = m_radio.device();
    const auto stillThere = [this, &device] { return m_radio.connected() && m_radio.device() == device; };
    Receiver& receiver = m_radio.receiver();
    std::uint32_t listened = 0;
    std::uint32_t audio = 0;
    End end = End::Done;
    if (!receiver.readTunedChannel(listened) || !receiver.readAudio(audio)) {
        end = stillThere() ? End::ReadFailed : End::Unplugged;
    } else {
        m_radio.beginQuietSweep(audio);
        m_startTick = m_services.clock().tickMs();
        for (int ch = from; ch <= to; ch += step) {
            if (m_stopRequested) {
                end = End::Stopped;
                break;
            }
            ScanPoint point;
            const int crossedBefore = receiver.commandsCrossed();
            if (!measure(ch, point)) {
                // A failure right after someone else's command is that command's
                // doing, not the receiver's silence.
                if (m_services.closing())
                    end = End::Closing;
                else if (!stillThere())
                    end = End::Unplugged;
                else
                    end = receiver.commandsCrossed() != crossedBefore ? End::Crossed : End::ReadFailed;
                break;
            }
            m_sweep.push_back(point);
            emit pointAdded(point, static_cast<int>(m_sweep.size()));
            findSettledPeaks(static_cast<std::uint32_t>(*snrThreshold),
                             static_cast<std::uint32_t>(*rssiThreshold));
        }
        // Back to the channel the user listened to, at the user's volume.
        if (stillThere())
            receiver.tune(listened);
        m_radio.endQuietSweep(audio);
    }
    m_radio.holdForScan(false);
    if (!m_services.closing())
        m_radio.setPolling(true);

    const std::size_t known = m_peaks.size();
    m_peaks = findPeaks(m_sweep, static_cast<std::uint32_t>(*snrThreshold),
                        static_cast<std::uint32_t>(*rssiThreshold));
    for (std::size_t i = known; i < m_peaks.size(); ++i)
        emit peakFound(m_peaks[i]);
    finish(end);
    return true;
}

void BandScan::findSettledPeaks(std::uint32_t snrThreshold, std::uint32_t rssiThreshold) {
    // The channels of equal strength at the end may still be the top of a
    // peak, or its middle may move as more come: they wait for a weaker one.
    std::size_t open = m_sweep.size() - 1;
    while (open > 0 && sameStrength(m_sweep[open - 1], m_sweep.back()))
        --open;
    if (open == 0)
        return;
    const std::vector<ScanPoint> settled(m_sweep.begin(),
                                         m_sweep.begin() + static_cast<std::ptrdiff_t>(open) + 1);
    const std::vector<ScanPoint> peaks = findPeaks(settled, snrThreshold, rssiThreshold);
    for (const ScanPoint& p : peaks) {
        if (p.channel >= m_sweep[open].channel)
            break;
        if (m_peaks.empty() || p.channel > m_peaks.back().channel) {
            m_peaks.push_back(p);
            emit peakFound(p);
        }
    }
}

bool BandScan::measure(int channel, ScanPoint& point) {
    if (m_services.closing() || !m_radio.connected())
        return false;
    Receiver& receiver = m_radio.receiver();
    // The settle time runs from the tune's answer, as the seek's does: only then
    // is the request known to have reached the receiver. Counted from the moment
    // it was asked for, a request that waited behind a busy I/O thread or a slow
    // USB transfer would leave the tuner too little time, and the reads would
    // see the channel before.
    receiver.tune(static_cast<std::uint32_t>(channel));
    m_services.waitMs(Radio::kSettleMs);
    // A close cuts the wait short: what the tuner says now is not this channel.
    if (m_services.closing() || !m_radio.connected())
        return false;

    int snr = 0;
    if (!receiver.readSnr(snr))
        return false;
    point.snr = std::clamp(snr, 0, 255);
    int rssi = 0;
    if (!receiver.readRssi(rssi))
        return false;
    point.rssi = std::clamp(rssi, 0, 31);
    point.channel = channel;
    return true;
}

void BandScan::finish(End end) {
    m_end = end;
    const int found = static_cast<int>(m_peaks.size());
    switch (end) {
    case End::Done:
        m_status = tr("Сканирование завершено, найдено станций: %1.").arg(found);
        break;
    case End::Stopped:
        m_status = tr("Сканирование остановлено, найдено станций: %1.").arg(found);
        break;
    case End::Closing:
        m_status = tr("Сканирование прервано: программа закрывается.");
        break;
    case End::Unplugged:
        m_status = tr("Сканирование прервано: приёмник отключён.");
        m_services.log(QStringLiteral("Сканирование диапазона прервано: приёмник отключён."));
        break;
    case End::ReadFailed:
        m_status = tr("Сканирование прервано: приёмник не ответил.");
        m_services.log(QStringLiteral("Сканирование диапазона прервано: приёмник не ответил."));
        break;
    case End::Crossed:
        m_status = tr("Сканирование прервано: приёмнику в это время послали другую команду.");
        m_services.log(
            QStringLiteral("Сканирование диапазона прервано: приёмнику в это время послали другую команду."));
        break;
    }
    m_running = false;
    m_stopRequested = false;
    emit runningChanged(false);
    emit finished(end);
}

void BandScan::addStations(const std::vector<int>& channels) {
    Dialogs& dialogs = m_services.dialogs();
    if (channels.empty()) {
        dialogs.showMessage(tr("Отметьте станции, которые нужно добавить."));
        return;
    }
    std::vector<StationLine> lines;
    lines.reserve(channels.size());
    for (int ch : channels) {
        // Kept in one form and shown in the interface's language, as the default names are.
        lines.push_back(
            {0, foundStationName(static_cast<std::uint32_t>(ch)), ch, ch >= 0 && ch <= kMaxChannel, {}});
    }
    const ImportPlan plan = planImport(m_book, lines, false);
    QStringList listed;
    QStringList noRoom;
    int entry = StationBook::FirstOwn;
    int added = 0;
    for (const ImportPlan::Item& item : plan.items) {
        const QString mhz = channelToText(static_cast<std::uint32_t>(item.station.channel));
        if (item.verdict == ImportPlan::Verdict::Duplicate) {
            // Named with the entry that holds it, a preset's included, so the
            // user sees why a station that was found is not added.
            QString holder;
            for (int i = 0; i < StationBook::Count && holder.isEmpty(); ++i) {
                if (m_book.freq(i) == item.station.channel)
                    holder = m_book.name(i);
            }
            listed << (holder.isEmpty() ? mhz : QStringLiteral("%1 (%2)").arg(mhz, holder));
            continue;
        }
        if (item.verdict != ImportPlan::Verdict::Add) {
            noRoom << mhz;
            continue;
        }
        while (entry < StationBook::Count && isUsedStation(m_book.freq(entry)))
            ++entry;
        if (entry == StationBook::Count) {
            noRoom << mhz;
            continue;
        }
        m_book.setEntry(entry, item.station.name, static_cast<std::int32_t>(item.station.channel));
        ++added;
    }
    if (added > 0) {
        m_book.refresh();
        emit stationsAdded();
    }
    QString text = tr("Добавлено станций: %1.").arg(added);
    if (!listed.isEmpty())
        text += QLatin1Char('\n') + tr("Уже в списке: %1.").arg(listed.join(QStringLiteral(", ")));
    if (!noRoom.isEmpty())
        text += QLatin1Char('\n') +
                tr("Не поместились (список станций полон): %1.").arg(noRoom.join(QStringLiteral(", ")));
    dialogs.showMessage(text);
}

void BandScan::saveCsv() {
    Dialogs& dialogs = m_services.dialogs();
    if (m_sweep.empty()) {
        dialogs.showMessage(tr("Сохранять нечего: сначала просканируйте диапазон."));
        return;
    }
    const QString path = dialogs.saveFileName(tr("Сохранить CSV"), QStringLiteral("scan.csv"),
                                              tr("CSV (*.csv);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    if (!saveWholeFile(path, writeScanCsv(m_sweep)))
        dialogs.showMessage(cannotWriteFileText(path));
}
