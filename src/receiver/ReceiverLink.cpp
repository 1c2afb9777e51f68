#include "receiver/ReceiverLink.h"

#include "receiver/Commands.h"

#include <QScopeGuard>

#include "platform/WaitMs.h"

#include <utility>

namespace {

constexpr int kAttempts = 3;
constexpr int kFetchTries = 3;

// Pauses between request and answer that the firmware needs for slow work.
constexpr std::uint32_t kWaitWriteId = 20;
constexpr std::uint32_t kWaitEeprom = 5;
constexpr std::uint32_t kWaitI2c = ReceiverLink::kRegisterPauseMs;

} // namespace

ReceiverLink::ReceiverLink(LogFn log, const Clock& clock) : m_log(std::move(log)), m_clock(clock) {}

void ReceiverLink::ClearReports() {
    OutReport.fill(0);
    InReport.fill(0);
}

void ReceiverLink::resetAnswering() {
    const bool was = answering();
    m_silent = 0;
    if (!was && m_answeringChanged)
        m_answeringChanged(true);
}

void ReceiverLink::noteAnswered(bool answered) {
    const bool was = answering();
    m_silent = answered ? 0 : m_silent + 1;
    if (answering() != was && m_answeringChanged)
        m_answeringChanged(answering());
}

bool ReceiverLink::mayCall() {
    const std::optional<quint32> since = m_closingSince ? m_closingSince() : std::nullopt;
    if (!since)
        return true;
    m_closeSeen = true;
    // Measured on the program's clock from the close's start: a call that was
    // under way then has used up part of the budget already.
    const quint32 spent = m_clock.tickMs() - *since;
    if (!m_failedInClose && spent + static_cast<quint32>(kDeviceCallBoundMs) <= kCloseBudgetMs)
        return true;
    if (!m_skipLogged) {
        m_skipLogged = true;
        if (m_log)
            m_log(QString::fromUtf8(kCloseSkipped));
    }
    return false;
}

bool ReceiverLink::USB_SEND() {
    bool ok = false;
    m_skipped = HidDevice && !mayCall();
    if (HidDevice && !m_skipped)
        ok = HidDevice->SetFeature(OutReport);
    if (!ok && m_closeSeen)
        m_failedInClose = true;
    if (!ok && m_log && !m_skipped)
        m_log(QString::fromUtf8(kSendFailed));
    return ok;
}

bool ReceiverLink::USB_RECEIVE() {
    bool ok = false;
    for (int i = 0; i < kFetchTries && !ok; ++i) {
        // HidDevice is looked up afresh for every try: a removal handled while a
        // backend waits in the event loop may take it away. The answer lands in
        // InReport only when the fetch succeeded, so a failed fetch never leaves
        // half an answer behind.
        HidFeatureDevice* device = HidDevice;
        m_skipped = device && !mayCall();
        if (!device || m_skipped)
            continue;
        FeatureReport answer = InReport;
        ok = device->GetFeature(answer);
        if (ok)
            InReport = answer;
        else if (m_closeSeen)
            m_failedInClose = true;
    }
    if (!ok && m_log && !m_skipped)
        m_log(QString::fromUtf8(kReceiveFailed));
    return ok;
}

void ReceiverLink::WaitMs(std::uint32_t ms) const {
    ++m_waiting;
    ::WaitMs(ms, m_clock);
    --m_waiting;
}

bool ReceiverLink::run(std::uint8_t code, std::uint32_t waitMs, const std::function<void()>& request,
                       const std::function<bool()>& take, const char* failure) {
    // The whole exchange counts as a wait: a device call keeps the event loop
    // running too, and a close that ran inside it would let the receiver go
    // before the handler that sent it has put back what it changed.
    if (m_waiting > 0)
        ++m_crossings;
    ++m_waiting;
    const auto done = qScopeGuard([this] { --m_waiting; });
    ClearReports();
    m_skipped = false;
    OutReport[1] = code;
    if (request)
        request();

    bool ok = false;
    bool answered = false;
    const bool attached = HidDevice != nullptr;
    for (int attempt = 0; attempt < kAttempts && !ok; ++attempt) {
        // Later attempts re-send whatever OutReport holds now: a command run
        // during our wait has replaced it, and then every attempt fails its echo.
        if (!USB_SEND())
            continue;
        if (waitMs > 0)
            WaitMs(waitMs);
        if (!USB_RECEIVE())
            continue;
        answered = true;
        ok = take();
    }
    // A command with no receiver to send to says nothing of whether it
    // answers, nor does one the close left out: neither was tried.
    if (attached && !m_skipped)
        noteAnswered(answered);
    if (!ok && m_log && !m_skipped)
        m_log(QString::fromUtf8(failure));
    return ok;
}

// A write's answer must echo the request bytes still in OutReport, and those must
// still be the ones this command put there. Both hold in a plain exchange; when
// another command has refilled the buffers meanwhile, the write is reported as
// failed unless that command was the very same request.
namespace {

bool echoes(const FeatureReport& in, const FeatureReport& out, const FeatureReport& own, int from, int to) {
    for (int i = from; i <= to; ++i) {
        if (in[i] != out[i] || out[i] != own[i])
            return false;
    }
    return true;
}

} // namespace

bool ReceiverLink::write(const FeatureReport& own, std::uint32_t waitMs, int from, int to,
                         const char* failure) {
    const std::uint8_t code = own[1];
    return run(
        code, waitMs, [&] { OutReport = own; },
        [&] {
            return InReport[1] == code && OutReport[1] == code && echoes(InReport, OutReport, own, from, to);
        },
        failure);
}

// One request (0x1D) answers family, firmware version and device ID together;
// each command keeps its own field, and only from an answer that echoes the code.
bool ReceiverLink::readIdentity(const std::function<void()>& take, const char* failure) {
    return run(
        command::ReadInfo, 0, nullptr,
        [&] {
            if (InReport[1] != command::ReadInfo)
                return false;
            take();
            return true;
        },
        failure);
}

bool ReceiverLink::READ_FAMILY(std::uint8_t& family) {
    return readIdentity([&] { family = InReport[2]; }, "Ошибка чтения FAMILY!");
}

bool ReceiverLink::READ_VERSION(int& version) {
    return readIdentity([&] { version = InReport[3] + 256 * InReport[4]; },
                        "Ошибка чтения номера версии прошивки");
}

bool ReceiverLink::READ_ID(std::uint32_t& id) {
    return readIdentity(
        [&] {
            id = (std::uint32_t{InReport[5]} << 24) | (std::uint32_t{InReport[6]} << 16) |
                 (std::uint32_t{InReport[7]} << 8) | InReport[8];
        },
        "Ошибка чтения ID устройства");
}

bool ReceiverLink::WRITE_ID(std::uint32_t id) {
    const FeatureReport own{0,
                            command::WriteId,
                            0,
                            0,
                            0,
                            static_cast<std::uint8_t>(id >> 24),
                            static_cast<std::uint8_t>(id >> 16),
                            static_cast<std::uint8_t>(id >> 8),
                            static_cast<std::uint8_t>(id)};
    return write(own, kWaitWriteId, 5, 8, "Ошибка записи ID устройства");
}

bool ReceiverLink::READ_EEPROM(std::uint8_t cell, std::uint8_t& value) {
    return run(
        command::ReadEeprom, 0, [&] { OutReport[2] = cell; },
        [&] {
            value = InReport[3];
            return InReport[1] == command::ReadEeprom && InReport[2] == cell;
        },
        "Ошибка чтения EEPROM");
}

bool ReceiverLink::WRITE_EEPROM(std::uint8_t cell, std::uint8_t value) {
    const FeatureReport own{0, command::WriteEeprom, cell, value, 0, 0, 0, 0, 0};
    return write(own, kWaitEeprom, 2, 3, "Ошибка записи EEPROM");
}

bool ReceiverLink::READ_I2C(std::uint8_t reg, std::uint32_t& value) {
    return run(
        command::ReadI2c, kWaitI2c, [&] { OutReport[2] = reg; },
        [&] {
            value = InReport[3] * 256u + InReport[4];
            return InReport[1] == command::ReadI2c && InReport[2] == reg;
        },
        "Ошибка чтения I2C");
}

bool ReceiverLink::WRITE_I2C(std::uint8_t reg, std::uint16_t value) {
    const FeatureReport own{0,
                            command::WriteI2c,
                            reg,
                            static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value),
                            0,
                            0,
                            0,
                            0};
    return write(own, kWaitI2c, 2, 4, "Ошибка записи I2C");
}

bool ReceiverLink::READ_IR_CH_VL(std::uint8_t& irCode, int& channel, std::uint8_t& volume) {
    return run(
        command::ReadRecord, 0, nullptr,
        [&] {
            irCode = InReport[2];
            channel = InReport[3] * 256 + InReport[4];
            volume = InReport[5];
            return InReport[1] == command::ReadRecord;
        },
        "Ошибка чтения IR-CH-VL");
}

bool ReceiverLink::updateRecord(const std::function<void(Record&)>& change,
                                const std::function<bool()>& writeWanted) {
    Record record;
    if (!READ_IR_CH_VL(record.irCode, record.channel, record.volume))
        return false;
    if (writeWanted && !writeWanted())
        return false;
    change(record);
    WRITE_IR_CH_VL(record.irCode, static_cast<std::uint16_t>(record.channel), record.volume);
    return true;
}

bool ReceiverLink::WRITE_IR_CH_VL(std::uint8_t irCode, std::uint16_t channel, std::uint8_t volume) {
    const FeatureReport own{0,
                            command::WriteRecord,
                            irCode,
                            static_cast<std::uint8_t>(channel >> 8),
                            static_cast<std::uint8_t>(channel),
                            volume,
                            0,
                            0,
                            0};
    return write(own, 0, 2, 5, "Ошибка записи IR-CH-VL");
}
