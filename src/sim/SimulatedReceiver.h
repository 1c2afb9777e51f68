#pragma once

#include "platform/Clock.h"
#include "receiver/HidFeatureDevice.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

// The receiver's firmware emulated behind HidFeatureDevice: family 0x2F, a
// firmware version, a device ID, a 64-byte EEPROM holding the factory defaults,
// the tuner registers 0, 1, 3, 4, 5, 18 and 31 over a small band of stations,
// and the IR-CH-VL record, which is the firmware's own stored copy: a read
// returns what was last written there, and a write stores the three fields and
// touches neither the tuner nor the EEPROM.
//
// It keeps the firmware's pace as well: an answer is there to fetch only once
// the command's work is done (5 ms for a register access or an EEPROM write,
// 20 ms for the device ID); a fetch before that gets the previous answer. After
// a new channel the tuner needs 50 ms to settle, and until then its SNR and
// RSSI registers still describe the channel it came from.
//
// It can stall as a busy or failing USB device does: every call, or only the
// next N of them, first blocks the calling thread for a while (the I/O thread,
// when it is driven through one as the program drives it).
//
// For tests it can inject an IR code, fail sends, fail the next N fetches,
// answer with a wrong echo, refuse writes to chosen EEPROM cells or of the
// device ID, fail every call as a broken device does, be unplugged, and it keeps the most recent
// requests it received with the tick at which each arrived.
class SimulatedReceiver : public HidFeatureDevice {
public:
    struct Station {
        int channel;
        int snr;  // peak SNR at the station's channel
        int rssi; // peak RSSI at the station's channel
    };

    // How long the firmware works on a command before its answer can be fetched.
    static constexpr quint32 kRegisterBusyMs = 5;
    static constexpr quint32 kEepromWriteBusyMs = 5;
    static constexpr quint32 kIdWriteBusyMs = 20;
    // How long the tuner takes to settle on a new channel.
    static constexpr quint32 kSettleMs = 50;
    // Requests kept by default: a few hours of polling, about a megabyte.
    static constexpr std::size_t kDefaultHistory = 100000;

    explicit SimulatedReceiver(QString vendor = QString(), const Clock& clock = SystemClock::instance());
    // The clock its work and its tuner's settling are timed on: the program's.
    void setClock(const Clock& clock) { m_clock = &clock; }

    // HidFeatureDevice
    QString VendorName() const noexcept override { return m_vendor; }
    bool OpenFile() noexcept override;
    bool AccessDenied() const noexcept override { return accessDenied; }
    QString NodePath() const noexcept override { return nodePath; }
    bool CloseFile() noexcept override;
    // A request runs the test's and the program's hooks (onRequest,
    // onMemoryChanged); whatever they throw fails the send.
    bool SetFeature(const FeatureReport& report) noexcept override;
    bool GetFeature(FeatureReport& report) noexcept override;

    // --- firmware state ---
    std::uint8_t family = 0x2F;
    std::uint16_t firmwareVersion = 0x0109;
    std::uint32_t deviceId = 1;
    std::array<std::uint8_t, 64> eeprom{};
    std::map<std::uint8_t, std::uint16_t> registers; // 0, 1, 3, 4, 5 (18 and 31 are derived)
    // The IR-CH-VL record. At power-up the firmware fills it from the EEPROM's
    // channel and volume, as it tunes the tuner.
    std::uint8_t irCode = 0xFF;
    std::uint16_t recordChannel = 0;
    std::uint8_t recordVolume = 0;
    std::vector<Station> band;

    // Current tuned channel (low 10 bits of register 3) and volume.
    int channel() const;
    int volume() const;
    // SNR and RSSI that registers 31 and 18 report for a channel the tuner has settled on.
    int snrAt(int channel) const;
    int rssiAt(int channel) const;
    void setEepromChannel(int channel);

    // --- faults and inspection for tests ---
    bool opened = false;
    bool openFails = false;
    // Present but out of reach: the open fails as it does when the user has no
    // rights on the device node.
    bool accessDenied = false;
    QString nodePath = QStringLiteral("/dev/hidraw0");
    bool unplugged = false;   // every call fails
    bool callsFail = false;  // every call fails, the close included: a broken device
    bool closeFails = false; // the close fails (the device is closed all the same)
    int failSends = 0;       // the next N sends fail
    int failFetches = 0;     // the next N fetches fail
    bool wrongEcho = false;  // answers carry a wrong command echo
    bool answerless = false; // sends succeed but nothing is answered (fetch fails)
    // Worn-out cells: a write to one of them is taken but never answered, and
    // the cell keeps its value. The same for the device ID.
    std::set<std::uint8_t> refusedCells;
    bool refuseIdWrite = false;
    // Runs after each request has been received and recorded.
    std::function<void(const FeatureReport&)> onRequest;
    void injectIrCode(std::uint8_t code) { irCode = code; }
    // From now on every call (calls < 0) or the next `calls` calls block for
    // `ms` before they answer or fail; ms <= 0 ends the stall. Safe to call
    // from any thread while another one is in a call.
    void stall(int ms, int calls = -1);
    // Calls that have blocked so far.
    int stalledCalls() const { return m_stalled.load(); }

    // The most recent requests received, oldest first, at most historyLimit of
    // them; requestTimes holds the clock tick at which each arrived.
    std::deque<FeatureReport> requests;
    std::deque<quint32> requestTimes;
    std::size_t historyLimit = kDefaultHistory;
    // Requests received since the last clearRequests(), including those that
    // have dropped out of the history.
    std::uint64_t requestCount() const { return m_requestCount; }
    // Requests with the given command code.
    std::vector<FeatureReport> requestsWithCode(std::uint8_t code) const;
    // (register, value) of every register write, in order.
    std::vector<std::pair<int, int>> registerWrites() const;
    // (cell, value) of every EEPROM write, in order.
    std::vector<std::pair<int, int>> eepromWrites() const;
    void clearRequests();

    // Restores the EEPROM to the factory defaults.
    void factoryDefaults();

    // What a real receiver keeps through a power cycle, the EEPROM and the
    // IR-CH-VL record, as a few bytes; and back, as a power-up with that memory
    // (the tuner starts from the EEPROM's channel, volume, bass and mono).
    // False, and nothing changed, for bytes that are not such a memory.
    QByteArray memory() const;
    bool powerUpWith(const QByteArray& memory);
    // Runs (on the calling thread of the write) after a write changed the
    // EEPROM or the record.
    std::function<void()> onMemoryChanged;

private:
    void stallIfAsked();
    void answer(const FeatureReport& rq);
    std::uint16_t readRegister(std::uint8_t reg) const;
    void writeChannelRegister(std::uint16_t value);
    // The channel whose signal the measurement registers report right now.
    int measuredChannel() const;

    QString m_vendor;
    const Clock* m_clock;
    FeatureReport m_answer{}; // what a fetch returns
    bool m_hasAnswer = false;
    FeatureReport m_pending{}; // the answer being worked on
    bool m_pendingAnswer = false;
    bool m_working = false;
    quint32 m_workStart = 0;
    quint32 m_workMs = 0;
    int m_settledChannel = 0; // the channel the tuner last settled on
    quint32 m_tunedAt = 0;
    bool m_settling = false;
    std::uint64_t m_requestCount = 0;
    std::atomic<int> m_stallMs{0};
    std::atomic<int> m_stallCalls{0}; // negative: every call
    std::atomic<int> m_stalled{0};
};
