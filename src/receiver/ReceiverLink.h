#pragma once

#include "platform/Clock.h"
#include "receiver/FeatureReport.h"
#include "receiver/HidFeatureDevice.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// The receiver's command layer: one 9-byte request, an optional pause, one
// 9-byte answer with its echo checked, up to three attempts per command. Every
// command returns true on success and leaves its failure in the action log; none
// throws or shows anything. The two report buffers are shared by all commands,
// exactly as the firmware protocol is driven: a command started during another
// one's wait refills them, and the outer command then fails its echo test.
class ReceiverLink {
public:
    using LogFn = std::function<void(const QString&)>;

    ReceiverLink(LogFn log, const Clock& clock = SystemClock::instance());

    // The pause a register read or write leaves the firmware before its answer.
    static constexpr std::uint32_t kRegisterPauseMs = 5;

    // The device the commands talk to; null when no receiver is attached.
    HidFeatureDevice* HidDevice = nullptr;
    FeatureReport OutReport{};
    FeatureReport InReport{};

    void ClearReports();
    bool USB_SEND();
    bool USB_RECEIVE();
    void WaitMs(std::uint32_t ms) const;
    // Whether a command is under way (its device calls and its pause between
    // request and answer all keep the event loop running).
    bool waiting() const { return m_waiting > 0; }
    // Commands begun while another was under way, since the start: each one
    // refilled the reports the other waited on, and that one failed.
    int crossings() const { return m_crossings; }

    // Commands in a row that got no answer at all before the receiver counts
    // as not answering; one answered command makes it answer again.
    static constexpr int kSilentCommands = 3;
    // Whether the receiver answers. A command answered with a wrong echo has
    // still been answered: that is a crossing of two commands, not a silence.
    bool answering() const { return m_silent < kSilentCommands; }
    // Whether the last command tried got an answer at all.
    bool lastAnswered() const { return m_silent == 0; }
    // Called when answering() changes; a new receiver starts out answering.
    void setAnsweringChanged(std::function<void(bool)> changed) { m_answeringChanged = std::move(changed); }
    void resetAnswering();
    // Since when the program is closing (a tick of the link's clock); nothing
    // while it is not. A close must not wait on a slow or silent receiver: what
    // the close still sends it (the handlers finishing their work, the close's
    // own writes) shares kCloseBudgetMs from the close's start. A call is begun
    // only while it can end within that budget even if it takes the device's
    // whole bound; from then on, and from the first unanswered call after the
    // close began, commands fail at once without calling the device, and the
    // first one skipped says so in the log.
    void setClosing(std::function<std::optional<quint32>()> closingSince) {
        m_closingSince = std::move(closingSince);
    }
    static constexpr std::uint32_t kCloseBudgetMs = 2000;

    bool READ_FAMILY(std::uint8_t& family);
    bool READ_VERSION(int& version);
    bool READ_ID(std::uint32_t& id);
    bool WRITE_ID(std::uint32_t id);
    bool READ_EEPROM(std::uint8_t cell, std::uint8_t& value);
    bool WRITE_EEPROM(std::uint8_t cell, std::uint8_t value);
    bool READ_I2C(std::uint8_t reg, std::uint32_t& value);
    bool WRITE_I2C(std::uint8_t reg, std::uint16_t value);
    bool READ_IR_CH_VL(std::uint8_t& irCode, int& channel, std::uint8_t& volume);
    bool WRITE_IR_CH_VL(std::uint8_t irCode, std::uint16_t channel, std::uint8_t volume);

    // The IR-CH-VL record as a whole: the remote's pending request, and the
    // channel and volume the receiver keeps for itself.
    struct Record {
        std::uint8_t irCode = 0;
        int channel = 0;
        std::uint8_t volume = 0;
    };
    // Reads the record, lets `change` alter it and writes it back: the one way
    // a part of the record changes, so the rest is kept as the receiver has
    // it. Nothing is written when the read fails, nor when `writeWanted`
    // (asked after the read, whose wait may have changed the caller's mind)
    // says no. True when the record was read and written back.
    bool updateRecord(const std::function<void(Record&)>& change,
                      const std::function<bool()>& writeWanted = {});

    const Clock& clock() const { return m_clock; }

private:
    // The attempt loop shared by every command. `request` fills OutReport after
    // it is cleared; `take` copies results out of InReport and returns whether
    // the echo test holds.
    bool run(std::uint8_t code, std::uint32_t waitMs, const std::function<void()>& request,
             const std::function<bool()>& take, const char* failure);

    // A write whose answer must echo bytes `from`..`to` of its request `own`.
    bool write(const FeatureReport& own, std::uint32_t waitMs, int from, int to, const char* failure);
    // One of the three commands that share the identity request.
    bool readIdentity(const std::function<void()>& take, const char* failure);

    // Whether a device call may still be made (see setClosing).
    bool mayCall();
    void noteAnswered(bool answered);

    LogFn m_log;
    const Clock& m_clock;
    mutable int m_waiting = 0;
    int m_crossings = 0;
    int m_silent = 0; // commands in a row without an answer
    std::function<void(bool)> m_answeringChanged;
    std::function<std::optional<quint32>()> m_closingSince;
    bool m_closeSeen = false;
    bool m_failedInClose = false;
    bool m_skipLogged = false;
    // The last send or fetch was left out for the close, not tried: nothing
    // failed, so nothing is logged or counted against the receiver.
    bool m_skipped = false;
};

// Failure messages of the lower layer (the command messages live with each command).
inline constexpr const char* kSendFailed = "Ошибка записи в USB-устройство!";
inline constexpr const char* kReceiveFailed = "Ошибка чтения из USB-устройства";
inline constexpr const char* kCloseSkipped =
    "Закрытие: приёмник не успевает, остальные команды ему не посланы.";
