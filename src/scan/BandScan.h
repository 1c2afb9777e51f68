#pragma once

#include "platform/Services.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class Radio;
class StationBook;

// What the receiver measured on one channel of a sweep.
struct ScanPoint {
    int channel = 0;
    int snr = 0;
    int rssi = 0;
    bool operator==(const ScanPoint&) const = default;
};

// The stations of a sweep: the local peaks whose SNR and RSSI meet both
// thresholds (compared unsigned, as the seek compares). A peak spread over
// several neighbouring channels of equal strength counts once, at its middle.
std::vector<ScanPoint> findPeaks(const std::vector<ScanPoint>& sweep, std::uint32_t snrThreshold,
                                 std::uint32_t rssiThreshold);
// The sweep for spreadsheets: UTF-8, CR LF, a header, then channel, MHz with a
// dot and two decimals, SNR and RSSI per line.
QByteArray writeScanCsv(const std::vector<ScanPoint>& sweep);

// The band scan: tunes every channel of a range in turn, lets the tuner settle
// as the seek does and reads SNR and RSSI, with the sound lowered as during a
// seek. At the end the sound and the channel are back as they were. A stop, a
// close of the program or the receiver leaving end the sweep between channels;
// so does the power-off, after which the sound stays down.
class BandScan : public QObject {
    Q_OBJECT
public:
    // How a sweep ended.
    // Crossed: another command reached the receiver in the middle of one of
    // the sweep's, which failed for it.
    enum class End { Done, Stopped, Closing, Unplugged, ReadFailed, Crossed };

    static constexpr int kStep100kHz = 2;
    static constexpr int kStep50kHz = 1;

    BandScan(Services& services, Radio& radio, StationBook& book, QObject* parent = nullptr);

    // Sweeps `from`..`to` (channels) every `step` channels and returns when the
    // sweep ends; the event loop runs meanwhile. False when it cannot start
    // (no receiver, another sweep, a threshold that is no number): the user is told.
    bool run(int from, int to, int step);
    void stop();
    bool running() const { return m_running; }

    const std::vector<ScanPoint>& sweep() const { return m_sweep; }
    const std::vector<ScanPoint>& peaks() const { return m_peaks; }
    // Channels the running (or last) sweep visits.
    int total() const { return m_total; }
    // What is left of the running sweep, from the pace so far.
    std::uint32_t msLeft() const;
    End end() const { return m_end; }
    // A line for the user on how the last sweep went.
    QString status() const { return m_status; }

    // Adds the given channels to the user's own stations; a channel the table
    // already holds (a preset or an own entry) is skipped and named with that
    // entry, and what does not fit is said.
    void addStations(const std::vector<int>& channels);
    // Asks for a file name and writes the sweep there.
    void saveCsv();

    // What the receiver needs to measure one channel at least: the pause of the
    // tune request, the settle time and the pauses of the two signal reads.
    static std::uint32_t minimumChannelMs();
    // What is said when a scan is asked for with no receiver attached.
    static QString needsReceiverText();

signals:
    void runningChanged(bool running);
    // A channel was measured; done of total().
    void pointAdded(const ScanPoint& point, int done);
    // A station is known for certain: a channel after it measured weaker.
    // peaks() holds it already; the end adds one still rising at the range's end.
    void peakFound(const ScanPoint& peak);
    // The sweep has ended and its peaks are known.
    void finished(BandScan::End end);
    // Stations went into the table: time to save it.
    void stationsAdded();

private:
    bool measure(int channel, ScanPoint& point);
    // The peaks of the sweep so far that no later channel can change, each
    // announced once.
    void findSettledPeaks(std::uint32_t snrThreshold, std::uint32_t rssiThreshold);
    void finish(End end);

    Services& m_services;
    Radio& m_radio;
    StationBook& m_book;
    bool m_running = false;
    bool m_stopRequested = false;
    std::vector<ScanPoint> m_sweep;
    std::vector<ScanPoint> m_peaks;
    int m_total = 0;
    quint32 m_startTick = 0;
    End m_end = End::Done;
    QString m_status;
};
