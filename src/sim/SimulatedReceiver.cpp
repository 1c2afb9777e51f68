#include "sim/SimulatedReceiver.h"

#include "receiver/Commands.h"

#include "VelkorConfig.h"
#include "receiver/RegisterMap.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The EEPROM as it leaves the factory: volume 8, channel 754, six presets,
// bass boost off, stereo, seek thresholds SNR 8 and RSSI 15.
constexpr std::pair<std::uint8_t, std::uint8_t> kFactoryCells[] = {
    {16, 8}, {17, 0xF2}, {18, 2}, {19, 0x4C}, {20, 3}, {21, 0xDE}, {22, 1}, {23, 0x90}, {24, 2}, {25, 0xD2},
    {26, 2}, {27, 0x0C}, {28, 3}, {29, 0x42}, {30, 3}, {31, 0},    {32, 0}, {33, 0},    {34, 8}, {35, 15},
};

// How much of a station's peak reaches a channel d steps away: the signal is
// strong on the station's own channel and gone three channels off.
constexpr int kFalloffPercent[] = {100, 50, 25, 10};
constexpr int kNoiseSnr = 1;
constexpr int kNoiseRssi = 2;

constexpr std::uint16_t kManfId = 0xB002;
constexpr std::uint16_t kChipId = 0x1242;

int nearby(int peak, int distance) {
    if (distance < 0 || distance >= static_cast<int>(std::size(kFalloffPercent)))
        return 0;
    return peak * kFalloffPercent[distance] / 100;
}

std::uint8_t hi(unsigned v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
std::uint8_t lo(unsigned v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

} // namespace

SimulatedReceiver::SimulatedReceiver(QString vendor, const Clock& clock)
    : m_vendor(vendor.isEmpty() ? QStringLiteral(VELKOR_VENDOR_1) : std::move(vendor)), m_clock(&clock) {
    factoryDefaults();
    // Power-up: the tuner and the record start from the EEPROM's channel and volume.
    const std::uint16_t start = static_cast<std::uint16_t>(eeprom[17] | (eeprom[18] & 3) << 8);
    registers = {
        {0, kManfId},
        {1, kChipId},
        {3, static_cast<std::uint16_t>(0x8800 | start)},
        {4, static_cast<std::uint16_t>(eeprom[16] & 0x0F)},
        {5, 0},
    };
    recordChannel = start;
    recordVolume = eeprom[16];
    m_settledChannel = start;
    // A dozen stations of different strength; 382 and 600 are too weak for the
    // default seek thresholds.
    band = {
        {100, 14, 18}, {178, 22, 21}, {240, 9, 16},  {320, 30, 24}, {382, 6, 12},
        {478, 35, 26}, {540, 18, 20}, {600, 12, 13}, {656, 28, 23}, {722, 32, 25},
        {754, 40, 28}, {780, 25, 22}, {834, 20, 21}, {844, 27, 24},
    };
}

namespace {

// The memory's bytes: a tag, the 64 cells, then the record's IR code, channel
// (high byte first) and volume.
const QByteArray kMemoryTag = QByteArrayLiteral("VELKOR-SIM-1\n");
constexpr int kRecordBytes = 4;

} // namespace

QByteArray SimulatedReceiver::memory() const {
    QByteArray bytes = kMemoryTag;
    bytes.append(reinterpret_cast<const char*>(eeprom.data()), static_cast<qsizetype>(eeprom.size()));
    bytes.append(static_cast<char>(irCode));
    bytes.append(static_cast<char>(hi(recordChannel)));
    bytes.append(static_cast<char>(lo(recordChannel)));
    bytes.append(static_cast<char>(recordVolume));
    return bytes;
}

bool SimulatedReceiver::powerUpWith(const QByteArray& memory) {
    const qsizetype size = kMemoryTag.size() + static_cast<qsizetype>(eeprom.size()) + kRecordBytes;
    if (memory.size() != size || !memory.startsWith(kMemoryTag))
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(memory.constData()) + kMemoryTag.size();
    std::copy(bytes, bytes + eeprom.size(), eeprom.begin());
    bytes += eeprom.size();
    irCode = bytes[0];
    recordChannel = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    recordVolume = bytes[3];
    const std::uint16_t start =
        static_cast<std::uint16_t>(eeprom[EE_CHANNEL_LOW] | (eeprom[EE_CHANNEL_HIGH] & 3) << 8);
    registers[3] = static_cast<std::uint16_t>(0x8800 | start);
    // Erased cells (0xFF) hold no choice: the tuner's own defaults stand.
    const int bass = eeprom[EE_BASS_BOOST] <= 3 ? eeprom[EE_BASS_BOOST] : 0;
    registers[4] = withBassBoost(eeprom[EE_VOLUME] & 0x0F, bass);
    registers[5] = withMono(registers[5], eeprom[EE_MONO] == 1);
    m_settledChannel = start;
    return true;
}

void SimulatedReceiver::factoryDefaults() {
    eeprom.fill(0xFF); // erased cells
    for (const auto& [cell, value] : kFactoryCells)
        eeprom[cell] = value;
}

void SimulatedReceiver::stall(int ms, int calls) {
    m_stallCalls = ms > 0 ? calls : 0;
    m_stallMs = std::max(ms, 0);
}

void SimulatedReceiver::stallIfAsked() {
    const int ms = m_stallMs.load();
    if (ms <= 0)
        return;
    int left = m_stallCalls.load();
    if (left == 0)
        return;
    // Only the next N calls: each takes one of them.
    while (left > 0 && !m_stallCalls.compare_exchange_weak(left, left - 1)) {
        if (left == 0)
            return;
    }
    ++m_stalled;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SimulatedReceiver::OpenFile() noexcept {
    stallIfAsked();
    if (callsFail || unplugged || openFails || accessDenied)
        return false;
    opened = true;
    return true;
}

bool SimulatedReceiver::CloseFile() noexcept {
    stallIfAsked();
    if (callsFail)
        return false;
    opened = false;
    return !closeFails;
}

bool SimulatedReceiver::SetFeature(const FeatureReport& report) noexcept {
    stallIfAsked();
    if (callsFail || unplugged)
        return false;
    if (failSends > 0) {
        --failSends;
        return false;
    }
    return deviceCallOr(false, [&] {
        requests.push_back(report);
        requestTimes.push_back(m_clock->tickMs());
        ++m_requestCount;
        while (requests.size() > historyLimit) {
            requests.pop_front();
            requestTimes.pop_front();
        }
        answer(report);
        if (onRequest)
            onRequest(report);
        return true;
    });
}

bool SimulatedReceiver::GetFeature(FeatureReport& report) noexcept {
    stallIfAsked();
    if (callsFail || unplugged)
        return false;
    if (failFetches > 0) {
        --failFetches;
        return false;
    }
    // The report buffer changes only when the firmware has finished the
    // command; until then a fetch reads what the buffer held before.
    if (m_working && m_clock->tickMs() - m_workStart >= m_workMs) {
        m_working = false;
        m_answer = m_pending;
        m_hasAnswer = m_pendingAnswer;
    }
    if (!m_hasAnswer)
        return false;
    report = m_answer;
    return true;
}

int SimulatedReceiver::channel() const {
    const auto it = registers.find(3);
    return it == registers.end() ? 0 : (it->second & 0x3FF);
}

int SimulatedReceiver::volume() const {
    const auto it = registers.find(4);
    return it == registers.end() ? 0 : (it->second & 0x0F);
}

int SimulatedReceiver::snrAt(int ch) const {
    int snr = kNoiseSnr;
    for (const Station& s : band)
        snr = std::max(snr, nearby(s.snr, std::abs(ch - s.channel)));
    return std::min(snr, 255);
}

int SimulatedReceiver::rssiAt(int ch) const {
    int rssi = kNoiseRssi;
    for (const Station& s : band)
        rssi = std::max(rssi, nearby(s.rssi, std::abs(ch - s.channel)));
    return std::min(rssi, 31);
}

void SimulatedReceiver::setEepromChannel(int ch) {
    eeprom[17] = lo(static_cast<unsigned>(ch));
    eeprom[18] = static_cast<std::uint8_t>((static_cast<unsigned>(ch) >> 8) & 3);
}

int SimulatedReceiver::measuredChannel() const {
    if (m_settling && m_clock->tickMs() - m_tunedAt < kSettleMs)
        return m_settledChannel;
    return channel();
}

void SimulatedReceiver::writeChannelRegister(std::uint16_t value) {
    // A retune before the last one settled starts from where the signal was.
    m_settledChannel = measuredChannel();
    m_tunedAt = m_clock->tickMs();
    m_settling = true;
    registers[3] = value;
}

std::uint16_t SimulatedReceiver::readRegister(std::uint8_t reg) const {
    switch (reg) {
    case 18:
        return static_cast<std::uint16_t>(rssiAt(measuredChannel()) << 3);
    case 31:
        return static_cast<std::uint16_t>(snrAt(measuredChannel()));
    default: {
        const auto it = registers.find(reg);
        return it == registers.end() ? 0 : it->second;
    }
    }
}

void SimulatedReceiver::answer(const FeatureReport& rq) {
    FeatureReport an{};
    bool answered = true;
    bool memoryChanged = false;
    quint32 busyMs = 0;
    const std::uint8_t code = rq[1];
    an[1] = code;
    // Once settled the tuner stays settled, however long the tick runs on.
    if (m_settling && m_clock->tickMs() - m_tunedAt >= kSettleMs)
        m_settling = false;

    switch (code) {
    case command::ReadInfo: // family, version (low byte first), id (high byte first)
        an[2] = family;
        an[3] = lo(firmwareVersion);
        an[4] = hi(firmwareVersion);
        an[5] = static_cast<std::uint8_t>(deviceId >> 24);
        an[6] = static_cast<std::uint8_t>(deviceId >> 16);
        an[7] = static_cast<std::uint8_t>(deviceId >> 8);
        an[8] = static_cast<std::uint8_t>(deviceId);
        break;
    case command::WriteId: // write id
        if (refuseIdWrite) {
            answered = false;
            break;
        }
        deviceId =
            (std::uint32_t{rq[5]} << 24) | (std::uint32_t{rq[6]} << 16) | (std::uint32_t{rq[7]} << 8) | rq[8];
        an = rq;
        busyMs = kIdWriteBusyMs;
        break;
    case command::ReadEeprom: // read cell; cells beyond the chip read as erased
        an[2] = rq[2];
        an[3] = rq[2] < eeprom.size() ? eeprom[rq[2]] : 0xFF;
        break;
    case command::WriteEeprom: // write cell
        if (refusedCells.count(rq[2]) != 0) {
            answered = false;
            break;
        }
        if (rq[2] < eeprom.size() && eeprom[rq[2]] != rq[3]) {
            eeprom[rq[2]] = rq[3];
            memoryChanged = true;
        }
        an = rq;
        busyMs = kEepromWriteBusyMs;
        break;
    case command::ReadI2c: { // read register
        const std::uint16_t v = readRegister(rq[2]);
        an[2] = rq[2];
        an[3] = hi(v);
        an[4] = lo(v);
        busyMs = kRegisterBusyMs;
        break;
    }
    case command::WriteI2c: { // write register; 18 and 31 are measurements and ignore writes
        const auto value = static_cast<std::uint16_t>(rq[3] << 8 | rq[4]);
        if (rq[2] == 3)
            writeChannelRegister(value);
        else if (rq[2] != 18 && rq[2] != 31)
            registers[rq[2]] = value;
        an = rq;
        busyMs = kRegisterBusyMs;
        break;
    }
    case command::ReadRecord: // the record as last stored
        an[2] = irCode;
        an[3] = hi(recordChannel);
        an[4] = lo(recordChannel);
        an[5] = recordVolume;
        break;
    case command::WriteRecord: { // write record: the three fields are stored as sent; the tuner stays as it is
        const auto channel = static_cast<std::uint16_t>(rq[3] << 8 | rq[4]);
        // The poll writes the record back every half second, mostly as it was.
        memoryChanged = irCode != rq[2] || recordChannel != channel || recordVolume != rq[5];
        irCode = rq[2];
        recordChannel = channel;
        recordVolume = rq[5];
        an = rq;
        break;
    }
    default:
        answered = false; // unknown command: the firmware stays silent
        break;
    }

    an[0] = 0;
    if (wrongEcho)
        an[1] = static_cast<std::uint8_t>(~code);
    m_pending = an;
    m_pendingAnswer = answered && !answerless;
    if (memoryChanged && onMemoryChanged)
        onMemoryChanged();
    m_working = true;
    m_workStart = m_clock->tickMs();
    m_workMs = busyMs;
}

std::vector<FeatureReport> SimulatedReceiver::requestsWithCode(std::uint8_t code) const {
    std::vector<FeatureReport> out;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(out),
                 [code](const FeatureReport& r) { return r[1] == code; });
    return out;
}

std::vector<std::pair<int, int>> SimulatedReceiver::registerWrites() const {
    std::vector<std::pair<int, int>> out;
    for (const FeatureReport& r : requestsWithCode(command::WriteI2c))
        out.emplace_back(r[2], r[3] << 8 | r[4]);
    return out;
}

void SimulatedReceiver::clearRequests() {
    requests.clear();
    requestTimes.clear();
    m_requestCount = 0;
}

std::vector<std::pair<int, int>> SimulatedReceiver::eepromWrites() const {
    std::vector<std::pair<int, int>> out;
    for (const FeatureReport& r : requestsWithCode(command::WriteEeprom))
        out.emplace_back(r[2], r[3]);
    return out;
}
