// The seek: a sweep channel by channel until SNR and RSSI meet the thresholds.
#include "radio/Radio.h"

#include "platform/WholeNumber.h"

#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

constexpr std::uint32_t kInvalidFlashMs = 500;

// Whether a measured value falls short of a typed threshold. The comparison is
// unsigned, as the receiver's own seek compares: a negative threshold can never
// be met. A text that holds no whole number yields nullopt.
std::optional<bool> belowThreshold(const QString& text, int measured) {
    const std::optional<qint32> threshold = strToInt(text);
    if (!threshold)
        return std::nullopt;
    return static_cast<std::uint32_t>(*threshold) > static_cast<std::uint32_t>(measured);
}

} // namespace

void Radio::seekDown() {
    seek(true);
}

void Radio::seekUp() {
    seek(false);
}

void Radio::seekStop() {
    if (!m_seeking)
        return;
    m_seeking = false;
    emit seekingChanged(false);
}

void Radio::beginQuietSweep(std::uint32_t reg4) {
    // A quarter of the set volume keeps the sweep from blaring noise. A poll
    // during the sweep shows that quarter on the slider, so the volume to come
    // back to is kept aside; a volume change meanwhile updates it.
    m_seekVolume = m_volume;
    m_link.WRITE_I2C(REG_AUDIO, withVolume(reg4, m_seekVolume / 4));
}

void Radio::endQuietSweep(std::uint32_t reg4) {
    if (m_seekVolume < 0)
        return;
    const int restored = m_seekVolume;
    m_seekVolume = -1;
    // The power-off has run the sound down meanwhile; it stays down.
    if (m_silenced)
        return;
    // A receiver that has left takes nothing more.
    if (m_connected)
        m_link.WRITE_I2C(REG_AUDIO, withVolume(reg4, restored));
    setVolumeDetached(restored);
}

void Radio::holdForScan(bool held) {
    if (held == m_heldForScan)
        return;
    m_heldForScan = held;
    emit heldForScanChanged(held);
}

QString Radio::scanHoldText() {
    return tr("Идёт сканирование диапазона");
}

void Radio::seek(bool down) {
    if (m_services.closing() || sweeping() || m_silenced || m_heldForScan)
        return;
    // A seek that cannot read its thresholds would silence the receiver and
    // never know when to stop: it does not start, and the edit at fault says so.
    if (!strToInt(m_snrText)) {
        flash(Group::SnrThreshold, Tint::Red, kInvalidFlashMs);
        return;
    }
    if (!strToInt(m_rssiText)) {
        flash(Group::RssiThreshold, Tint::Red, kInvalidFlashMs);
        return;
    }

    m_seeking = true;
    emit seekingChanged(true);
    setTimerEnabled(m_pollTimer, false);

    std::optional<Group> invalid;
    std::uint32_t reg3 = 0;
    std::uint32_t reg4 = 0;
    if (m_link.READ_I2C(REG_CHANNEL, reg3) && m_link.READ_I2C(REG_AUDIO, reg4)) {
        beginQuietSweep(reg4);
        std::uint32_t ch = channelOf(reg3);
        for (;;) {
            // The stop button is the request to stop. A close ends the sweep
            // too, after which the channel is stored as usual.
            if (!m_seeking || m_services.closing())
                break;
            if (down) {
                if (ch == 0)
                    break;
                --ch;
            } else {
                if (ch >= static_cast<std::uint32_t>(kMaxChannel))
                    break;
                ++ch;
            }
            m_link.WRITE_I2C(REG_CHANNEL, channelWriteValue(ch));
            showTunedChannel(ch);
            m_services.waitMs(kSettleMs);

            std::uint32_t value = 0;
            if (!m_link.READ_I2C(REG_SNR, value))
                break;
            const int snr = snrOf(value);
            if (!m_link.READ_I2C(REG_RSSI, value))
                break;
            const int rssi = rssiOf(value);
            setSignal(std::clamp(snr, 0, 255), std::clamp(rssi, 0, 31), m_snrHint, m_rssiHint);

            // The thresholds are read at every step, so an edit made during the
            // sweep counts at once; one emptied meanwhile ends the sweep here.
            const std::optional<bool> snrLow = belowThreshold(m_snrText, snr);
            if (!snrLow) {
                invalid = Group::SnrThreshold;
                break;
            }
            if (*snrLow)
                continue;
            const std::optional<bool> rssiLow = belowThreshold(m_rssiText, rssi);
            if (!rssiLow) {
                invalid = Group::RssiThreshold;
                break;
            }
            if (*rssiLow)
                continue;
            break;
        }

        m_link.WRITE_EEPROM(EE_CHANNEL_LOW, channelLowByte(ch));
        m_link.WRITE_EEPROM(EE_CHANNEL_HIGH, static_cast<std::uint8_t>(ch >> 8));
        m_link.updateRecord([ch](ReceiverLink::Record& record) { record.channel = static_cast<int>(ch); });
        // Back to the volume the user set, which may have changed during the sweep.
        endQuietSweep(reg4);
    }

    setTimerEnabled(m_pollTimer, true);
    seekStop();
    if (invalid)
        flash(*invalid, Tint::Red, kInvalidFlashMs);
}
