#include "app/TMain.h"
#include "platform/Dialogs.h"
#include "platform/WholeNumber.h"
#include "receiver/RegisterMap.h"

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

constexpr std::uint32_t kFadeStepMs = 10;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
const QColor kNavy(0, 0, 128);

} // namespace

void TMain::VOLUMEChange(QObject*) {
    // A seek running underneath ends at the volume set now.
    if (m_seekVolume >= 0)
        m_seekVolume = VOLUME->value();
    setTimerEnabled(TimerUpdateState, false);
    std::uint32_t audio = 0;
    if (Connected && Link.READ_I2C(REG_AUDIO, audio)) {
        const int volume = VOLUME->value();
        Link.WRITE_I2C(REG_AUDIO, withVolume(audio, volume));
        std::uint8_t irCode = 0;
        int channel = 0;
        std::uint8_t recordVolume = 0;
        // The receiver keeps its volume in the record and in EEPROM, so it
        // plays at this level on its own too.
        if (Link.READ_IR_CH_VL(irCode, channel, recordVolume)) {
            Link.WRITE_IR_CH_VL(irCode, static_cast<std::uint16_t>(channel),
                                static_cast<std::uint8_t>(volume));
            Link.WRITE_EEPROM(EE_VOLUME, static_cast<std::uint8_t>(volume));
        }
    }
    setTimerEnabled(TimerUpdateState, true);
}

void TMain::VOLUME__MUTE(QObject*) {
    if (!Connected || closing())
        return;
    // The user cannot fight the fade while it runs.
    VOLUME_MUTE->setEnabled(false);
    VOLUME->setEnabled(false);

    // Each level goes through the slider, so VOLUMEChange writes it. A
    // receiver that leaves during the fade ends it where it was last heard; a
    // close ends it at once at the level it was heading for.
    const int volume = VOLUME->value();
    const int target = volume != 0 ? 0 : MutedVolume;
    if (volume != 0)
        MutedVolume = volume;
    const int step = target < volume ? -1 : 1;
    for (int n = volume; n != target + step && Connected; n += step) {
        if (closing()) {
            VOLUME->setValue(target);
            break;
        }
        VOLUME->setValue(n);
        WaitMs(kFadeStepMs);
    }

    VOLUME_MUTE->setEnabled(true);
    VOLUME->setEnabled(true);
}

void TMain::Timer_VolUp(QObject*) {
    if (VOLUME->value() == VolumeTarget)
        setTimerEnabled(TimerVolUp, false);
    else
        VOLUME->setValue(VOLUME->value() + 1);
}

void TMain::MONO_STEREO(QObject*) {
    std::uint32_t mono = 0;
    if (!Link.READ_I2C(REG_MONO, mono))
        return;
    const std::uint16_t value = withMono(mono, STEREO->checkState() != Qt::Checked);
    Link.WRITE_I2C(REG_MONO, value);
    Link.WRITE_EEPROM(EE_MONO, static_cast<std::uint8_t>(value >> 15));
}

void TMain::BASS_BOOST(QObject*) {
    std::uint32_t audio = 0;
    if (!Link.READ_I2C(REG_AUDIO, audio)) {
        flash(BASSBOOST, Qt::red, 500);
        return;
    }
    const int level = bassItemIndex();
    const bool written = Link.WRITE_I2C(REG_AUDIO, withBassBoost(audio, level));
    const bool stored = Link.WRITE_EEPROM(EE_BASS_BOOST, static_cast<std::uint8_t>(level));
    // A short blink tells whether the receiver took the level.
    flash(BASSBOOST, written && stored ? kNavy : QColor(Qt::red), 50);
}

bool TMain::FindKeyPress(QObject* Sender, int key) {
    if (key != kKeyEnter)
        return key == kKeyBackspace || (key >= '0' && key <= '9');

    // Only the low eight bits count, as the EEPROM cell holds them.
    if (Sender == SNR) {
        const std::optional<qint32> number = strToInt(SNR->text());
        const int low = number ? (*number & 0xFF) : 0;
        if (low == 0)
            dialogs().showMessage("Недопустимое значение параметра SNR!");
        else
            Link.WRITE_EEPROM(EE_SNR_THRESHOLD, static_cast<std::uint8_t>(low));
    } else if (Sender == RSSI) {
        const std::optional<qint32> number = strToInt(RSSI->text());
        const int low = number ? (*number & 0xFF) : 0;
        if (low == 0 || low > 31)
            dialogs().showMessage("Недопустимое значение параметра RSSI!");
        else
            Link.WRITE_EEPROM(EE_RSSI_THRESHOLD, static_cast<std::uint8_t>(low));
    }
    // Enter itself reaches the edit.
    return true;
}
