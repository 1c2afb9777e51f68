#include "app/TMain.h"
#include "platform/WholeNumber.h"
#include "receiver/RegisterMap.h"
#include "ui/GradientBar.h"
#include "ui/SpinButton.h"

#include <QColor>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

constexpr std::uint32_t kSeekSettleMs = 50;
constexpr std::uint32_t kInvalidFlashMs = 500;

// Whether a measured value falls short of the threshold typed in `edit`. The
// comparison is unsigned, as the receiver's own seek compares: a negative
// threshold can never be met. An edit that holds no whole number yields nullopt.
std::optional<bool> belowThreshold(const QLineEdit* edit, int measured) {
    const std::optional<qint32> threshold = strToInt(edit->text());
    if (!threshold)
        return std::nullopt;
    return static_cast<std::uint32_t>(*threshold) > static_cast<std::uint32_t>(measured);
}

} // namespace

void TMain::SEEK_DOWN(QObject* Sender) {
    if (closing())
        return;
    // A seek that cannot read its thresholds would silence the receiver and
    // never know when to stop: it does not start, and the edit at fault says so.
    for (QLineEdit* edit : {SNR, RSSI}) {
        if (!strToInt(edit->text())) {
            flash(edit, Qt::red, kInvalidFlashMs);
            return;
        }
    }

    const bool down = Sender != nullptr && Sender == SEEK;
    SEEK_STOP->show();
    SEEK->hide();
    setTimerEnabled(TimerUpdateState, false);

    QLineEdit* invalidEdit = nullptr;
    std::uint32_t reg3 = 0;
    std::uint32_t reg4 = 0;
    if (Link.READ_I2C(REG_CHANNEL, reg3) && Link.READ_I2C(REG_AUDIO, reg4)) {
        // A quarter of the set volume keeps the sweep from blaring noise. A poll
        // during the sweep shows that quarter on the slider, so the volume to
        // come back to is kept aside; a volume change meanwhile updates it.
        m_seekVolume = VOLUME->value();
        Link.WRITE_I2C(REG_AUDIO, withVolume(reg4, m_seekVolume / 4));
        std::uint32_t ch = channelOf(reg3);
        for (;;) {
            // The stop button hides itself; that is the request to stop. A close
            // ends the sweep too, after which the channel is stored as usual.
            if (SEEK_STOP->isHidden() || closing())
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
            Link.WRITE_I2C(REG_CHANNEL, channelWriteValue(ch));
            ShowChannel(Sender, ch);
            WaitMs(kSeekSettleMs);

            std::uint32_t value = 0;
            if (!Link.READ_I2C(REG_SNR, value))
                break;
            const int snr = snrOf(value);
            if (!Link.READ_I2C(REG_RSSI, value))
                break;
            const int rssi = rssiOf(value);
            SNR_CUR->setPosition(snr);
            RSSI_CUR->setPosition(rssi);

            // The thresholds are read at every step, so an edit made during the
            // sweep counts at once; one emptied meanwhile ends the sweep here.
            const std::optional<bool> snrLow = belowThreshold(SNR, snr);
            if (!snrLow) {
                invalidEdit = SNR;
                break;
            }
            if (*snrLow)
                continue;
            const std::optional<bool> rssiLow = belowThreshold(RSSI, rssi);
            if (!rssiLow) {
                invalidEdit = RSSI;
                break;
            }
            if (*rssiLow)
                continue;
            break;
        }

        Link.WRITE_EEPROM(EE_CHANNEL_LOW, channelLowByte(ch));
        Link.WRITE_EEPROM(EE_CHANNEL_HIGH, static_cast<std::uint8_t>(ch >> 8));
        std::uint8_t irCode = 0;
        int recordChannel = 0;
        std::uint8_t volume = 0;
        if (Link.READ_IR_CH_VL(irCode, recordChannel, volume))
            Link.WRITE_IR_CH_VL(irCode, static_cast<std::uint16_t>(ch), volume);
        // Back to the volume the user set, which may have changed during the sweep.
        const int restored = m_seekVolume;
        m_seekVolume = -1;
        Link.WRITE_I2C(REG_AUDIO, withVolume(reg4, restored));
        const QSignalBlocker quiet(VOLUME);
        VOLUME->setValue(restored);
    }

    setTimerEnabled(TimerUpdateState, true);
    SEEK__STOP(nullptr);
    if (invalidEdit)
        flash(invalidEdit, Qt::red, kInvalidFlashMs);
}

void TMain::SEEK_UP(QObject*) {
    SEEK_DOWN(nullptr);
}

void TMain::SEEK__STOP(QObject*) {
    SEEK_STOP->hide();
    SEEK->show();
}
