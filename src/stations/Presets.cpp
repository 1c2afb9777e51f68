// The six presets kept in the receiver's EEPROM.
#include "stations/StationBook.h"

#include "platform/Dialogs.h"
#include "platform/WholeNumber.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"

#include <QTimer>
#include <optional>

namespace {

constexpr std::uint32_t kFailureFlashMs = 500;

} // namespace

void StationBook::setPresetText(int k, const QString& text) {
    if (k < 0 || k >= PresetCount || m_presetTexts[k] == text)
        return;
    m_presetTexts[k] = text;
    emit presetTextChanged(k);
}

void StationBook::setPresetsTint(Tint tint) {
    m_presetsTint = tint;
    emit presetsTintChanged(tint);
}

void StationBook::flashPresets() {
    setPresetsTint(Tint::Red);
    m_services.waitMs(kFailureFlashMs);
    setPresetsTint(Tint::Normal);
}

void StationBook::setPending(int from, bool pending) {
    bool changed = false;
    for (int k = from; k < PresetCount; ++k) {
        changed = changed || m_presetPending[k] != pending;
        m_presetPending[k] = pending;
    }
    if (changed)
        emit presetsPendingChanged();
}

void StationBook::presetsRead() {
    if (!readPresets(true))
        flashPresets();
}

bool StationBook::readPresets(bool all) {
    // The poll's commands would share the reports with these and fail them
    // (each waits with the event loop running): it pauses until the read is done.
    const bool polling = m_radio.polling();
    m_radio.setPolling(false);
    Receiver& receiver = m_radio.receiver();
    bool ok = true;
    for (int k = 0; k < PresetCount && ok; ++k) {
        if (!all && !m_presetPending[k])
            continue;
        std::uint32_t value = 0;
        // Presets read so far keep their new values; the rest keep the old ones
        // and are read again later.
        if (!receiver.readPreset(k, value)) {
            ok = false;
            if (m_radio.connected()) {
                setPending(k, true);
                if (!m_services.closing())
                    m_presetRetry->start();
            }
            break;
        }
        setPresetText(k, channelToText(value));
        m_freqs[k] = static_cast<std::int32_t>(value);
        if (m_presetPending[k]) {
            m_presetPending[k] = false;
            emit presetsPendingChanged();
        }
    }
    if (polling && !m_services.closing())
        m_radio.setPolling(true);
    emit tableChanged();
    return ok;
}

void StationBook::retryPresets() {
    if (!m_radio.connected() || m_services.closing())
        return;
    // A command under way would be failed by ours: the try waits its turn.
    if (m_radio.commandUnderWay()) {
        m_presetRetry->start();
        return;
    }
    readPresets(false);
}

void StationBook::presetsSave() {
    // Every text is checked before the first write: a preset outside the band
    // would later be sent to the tuner as it stands, and a half-written set is
    // worse than none.
    std::array<std::uint16_t, PresetCount> channels{};
    for (int k = 0; k < PresetCount; ++k) {
        const QString text = m_presetTexts[k];
        const std::optional<long long> channel = textToChannel(text);
        if (!channel || !mhzTextInBand(text)) {
            m_services.dialogs().showMessage(tr("Недопустимое значение частоты радиостанции %1!").arg(k + 1));
            flashPresets();
            return;
        }
        channels[k] = static_cast<std::uint16_t>(*channel);
    }

    Receiver& receiver = m_radio.receiver();
    for (int k = 0; k < PresetCount; ++k) {
        m_freqs[k] = channels[k];
        if (!receiver.writePreset(k, channels[k])) {
            emit tableChanged();
            flashPresets();
            return;
        }
    }
    emit tableChanged();
    // Nothing in the window changes on a good write; without a word the user
    // cannot tell it from a click that did nothing.
    m_services.confirm(tr("Радиостанции 1-6 записаны в приёмник."));
}

bool StationBook::presetKeyPress(int key) {
    constexpr int kBackspace = 8;
    // Either separator key works whatever the locale (an English keyboard has
    // no handy comma habit, a Russian one no point); the text is read either way.
    return (key >= '0' && key <= '9') || key == kBackspace || isDecimalSeparatorKey(key);
}
