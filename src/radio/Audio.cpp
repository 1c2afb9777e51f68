// Volume and its mute fade, bass boost, mono/stereo, and the seek thresholds.
#include "radio/Radio.h"

#include "platform/Dialogs.h"
#include "platform/WholeNumber.h"
#include "receiver/RegisterMap.h"

#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

constexpr std::uint32_t kFadeStepMs = 10;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;

} // namespace

void Radio::setVolume(int volume) {
    // The receiver is being left silent: no level may reach it any more. A
    // band scan keeps the sound down to its quarter until it ends.
    if (m_silenced || m_heldForScan)
        return;
    const int before = m_volume;
    setVolumeDetached(volume);
    if (m_volume != before)
        volumeChange();
}

void Radio::setVolumeDetached(int volume) {
    volume = std::clamp(volume, 0, kMaxVolume);
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged(volume);
}

void Radio::volumeChange() {
    // A seek running underneath ends at the volume set now.
    if (m_seekVolume >= 0)
        m_seekVolume = m_volume;
    setTimerEnabled(m_pollTimer, false);
    // Every command below waits with the event loop running, and the power-off
    // may begin its silence in any of those waits: it is asked for again right
    // before each write, and a write it stops is simply not made.
    const auto heard = [this] { return !m_silenced; };
    std::uint32_t audio = 0;
    if (m_connected && m_link.READ_I2C(REG_AUDIO, audio) && heard()) {
        const int volume = m_volume;
        m_link.WRITE_I2C(REG_AUDIO, withVolume(audio, volume));
        // The receiver keeps its volume in the record and in EEPROM, so it
        // plays at this level on its own too.
        if (heard() &&
            m_link.updateRecord(
                [volume](ReceiverLink::Record& record) { record.volume = static_cast<std::uint8_t>(volume); },
                heard) &&
            heard())
            m_link.WRITE_EEPROM(EE_VOLUME, static_cast<std::uint8_t>(volume));
    }
    setTimerEnabled(m_pollTimer, true);
}

void Radio::volumeMute() {
    // While a fade runs its controls take no input, from the window or from
    // anywhere else (the media keys, the bus): a second fade started inside the
    // first would keep a level on the way down as the user's.
    if (!m_connected || m_services.closing() || m_silenced || !m_audioEnabled || m_heldForScan)
        return;
    // The user cannot fight the fade while it runs.
    m_audioEnabled = false;
    emit audioControlsEnabledChanged(false);

    // Each level goes through the volume setter, so volumeChange() writes it.
    // A receiver that leaves during the fade ends it where it was last heard;
    // a close ends it at once at the level it was heading for; the power-off
    // ends it where it is, for the run-down to take over.
    const int volume = m_volume;
    if (volume != 0) {
        m_mutedVolume = volume;
        emit muteBegun();
    }
    const int target = volume != 0 ? 0 : unmuteLevel();
    const int step = target < volume ? -1 : 1;
    for (int n = volume; n != target + step && m_connected && !m_silenced; n += step) {
        if (m_services.closing()) {
            setVolume(target);
            break;
        }
        setVolume(n);
        m_services.waitMs(kFadeStepMs);
    }

    m_audioEnabled = !m_silenced;
    emit audioControlsEnabledChanged(m_audioEnabled);
}

int Radio::unmuteLevel() {
    if (m_mutedVolume > 0)
        return m_mutedVolume;
    // Nothing kept in this run (the receiver came silent, or the sound was
    // taken off by a line without a level): an unmute to 0 would be no unmute.
    std::uint8_t stored = 0;
    if (m_link.READ_EEPROM(EE_VOLUME, stored) && stored > 0 && stored <= kMaxVolume)
        return stored;
    return kUnmuteDefaultVolume;
}

void Radio::setStereo(bool stereo) {
    if (m_heldForScan)
        return;
    setStereoDetached(stereo ? Stereo::Stereo : Stereo::Mono);
    monoStereo();
}

void Radio::setStereoDetached(Stereo stereo) {
    if (stereo == m_stereo)
        return;
    m_stereo = stereo;
    emit stereoChanged(stereo);
}

void Radio::monoStereo() {
    std::uint32_t mono = 0;
    if (!m_link.READ_I2C(REG_MONO, mono))
        return;
    const std::uint16_t value = withMono(mono, m_stereo != Stereo::Stereo);
    m_link.WRITE_I2C(REG_MONO, value);
    m_link.WRITE_EEPROM(EE_MONO, static_cast<std::uint8_t>(value >> 15));
}

void Radio::chooseBassBoost(int level) {
    if (m_heldForScan)
        return;
    setBassDetached(level);
    bassBoostHandler();
}

void Radio::setBassDetached(int level) {
    if (level < 0 || level > 3 || level == m_bassBoost)
        return;
    m_bassBoost = level;
    emit bassBoostChanged(level);
}

void Radio::bassBoostHandler() {
    std::uint32_t audio = 0;
    if (!m_link.READ_I2C(REG_AUDIO, audio)) {
        flash(Group::BassBoost, Tint::Red, 500);
        return;
    }
    const int level = m_bassBoost;
    const bool written = m_link.WRITE_I2C(REG_AUDIO, withBassBoost(audio, level));
    const bool stored = m_link.WRITE_EEPROM(EE_BASS_BOOST, static_cast<std::uint8_t>(level));
    // A short blink tells whether the receiver took the level.
    flash(Group::BassBoost, written && stored ? Tint::Normal : Tint::Red, 50);
}

QString Radio::thresholdText(Threshold which) const {
    return which == Threshold::Snr ? m_snrText : m_rssiText;
}

void Radio::setThresholdText(Threshold which, const QString& text) {
    QString& mine = which == Threshold::Snr ? m_snrText : m_rssiText;
    if (mine == text)
        return;
    mine = text;
    emit thresholdChanged(which);
}

bool Radio::thresholdKeyPress(Threshold which, int key) {
    if (key != kKeyEnter)
        return key == kKeyBackspace || (key >= '0' && key <= '9');
    // The write would cross the band scan's commands.
    if (m_heldForScan)
        return true;

    // Only the low eight bits count, as the EEPROM cell holds them.
    const std::optional<qint32> number = strToInt(thresholdText(which));
    const int low = number ? (*number & 0xFF) : 0;
    if (which == Threshold::Snr) {
        if (low == 0)
            m_services.dialogs().showMessage(tr("Недопустимое значение параметра SNR!"));
        else
            m_link.WRITE_EEPROM(EE_SNR_THRESHOLD, static_cast<std::uint8_t>(low));
    } else {
        if (low == 0 || low > 31)
            m_services.dialogs().showMessage(tr("Недопустимое значение параметра RSSI!"));
        else
            m_link.WRITE_EEPROM(EE_RSSI_THRESHOLD, static_cast<std::uint8_t>(low));
    }
    // Enter itself reaches the edit.
    return true;
}
