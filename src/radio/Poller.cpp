#include "app/TMain.h"
#include "platform/Shell.h"
#include "platform/TrayIcon.h"
#include "receiver/RegisterMap.h"
#include "ui/GradientBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

const QString kSnrHint = QStringLiteral("Текущее значение SNR=");
const QString kRssiHint = QStringLiteral("Текущее значение RSSI=");

// The threshold edits are filled from the receiver only while they still show
// the start-up "0"; whatever the user typed is left alone.
void fillThreshold(ReceiverLink& link, std::uint8_t cell, QLineEdit* edit) {
    std::uint8_t value = 0;
    if (link.READ_EEPROM(cell, value) && edit->text() == QLatin1String("0"))
        edit->setText(QString::number(value));
}

// Shows a measured value on its bar. A failed read keeps the bar where it was
// but empties the hint, so a stale number is not offered as current.
void showSignal(ReceiverLink& link, std::uint8_t reg, int (*field)(std::uint32_t), GradientBar* bar,
                const QString& hintPrefix) {
    std::uint32_t value = 0;
    if (link.READ_I2C(reg, value)) {
        bar->setPosition(field(value));
        bar->setToolTip(hintPrefix + QString::number(bar->position()));
    } else {
        bar->setToolTip(QString());
    }
}

} // namespace

void TMain::TimerUpdateStateTimer(QObject* Sender) {
    if (TestMode)
        return;

    // Re-applied on every tick: the attach step shortens it once.
    const bool running = TimerUpdateState->isActive();
    TimerUpdateState->setInterval(UpdateStateInterval);
    setTimerEnabled(TimerUpdateState, running);

    if (!Connected) {
        SNR_CUR->setToolTip(QString());
        RSSI_CUR->setToolTip(QString());
        return;
    }

    // The commands below wait with the event loop running; no tick may start
    // in the middle of this one.
    setTimerEnabled(TimerUpdateState, false);

    std::uint32_t value = 0;
    if (Link.READ_I2C(REG_CHANNEL, value)) {
        const QSignalBlocker quiet(FREQENCY);
        ShowChannel(Sender, value);
    }
    if (Link.READ_I2C(REG_AUDIO, value)) {
        {
            const QSignalBlocker quiet(VOLUME);
            VOLUME->setValue(volumeOf(value));
        }
        const QSignalBlocker quiet(BassBoostItems);
        setBassItemIndex(bassBoostOf(value));
    }
    if (Link.READ_I2C(REG_MONO, value)) {
        const QSignalBlocker quiet(STEREO);
        STEREO->setTristate(false);
        STEREO->setCheckState(stereoAllowed(value) ? Qt::Checked : Qt::Unchecked);
    }
    fillThreshold(Link, EE_SNR_THRESHOLD, SNR);
    fillThreshold(Link, EE_RSSI_THRESHOLD, RSSI);
    showSignal(Link, REG_SNR, snrOf, SNR_CUR, kSnrHint);
    showSignal(Link, REG_RSSI, rssiOf, RSSI_CUR, kRssiHint);

    TrayIconWrapper->setHint(composeTrayHint());

    std::uint8_t irCode = 0;
    int channel = 0;
    std::uint8_t volume = 0;
    if (Link.READ_IR_CH_VL(irCode, channel, volume)) {
        // Whatever the request, it is taken off the record so it is served once.
        Link.WRITE_IR_CH_VL(IR_NONE, static_cast<std::uint16_t>(channel), volume);
        if (irCode == IR_POWER) {
            PowerOffRequest(irCode, channel);
        } else if (irCode == IR_TIMER && PowerOffSetting >= 0) {
            TrayIconWrapper->BalloonHint("Velkor - Информация",
                                         "Задействован таймер отключения (" +
                                             QString::number(PowerOffSetting) + " секунд)!",
                                         TrayIcon::btInfo, 5000);
            // A second request starts the countdown again from the full delay.
            // The interval is a signed 32-bit count of milliseconds; a longer
            // delay waits as long as the timer can.
            const qint64 ms = qint64(PowerOffSetting) * 1000;
            setTimerEnabled(TimerPowerOff, false);
            TimerPowerOff->setInterval(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
            setTimerEnabled(TimerPowerOff, true);
        }
    }

    // A power-off request closes the window: there is nothing left to poll.
    if (!closing())
        setTimerEnabled(TimerUpdateState, true);
}

void TMain::PowerOffRequest(std::uint8_t irCode, int channel) {
    if (PowerOffSetting < 0)
        return;
    if (PowerOffSetting > 0)
        shell().requestShutdown();

    std::uint32_t audio = 0;
    if (Link.READ_I2C(REG_AUDIO, audio)) {
        // The sound runs down audibly before the program goes; the window is
        // about to close, so blocking it for these few steps does no harm.
        for (int n = volumeOf(audio); n >= 1; --n) {
            Link.WRITE_I2C(REG_AUDIO, withVolume(audio, n));
            QThread::msleep(50);
        }
        Link.WRITE_I2C(REG_AUDIO, withVolume(audio, 0));
    }
    // A seek this request interrupted must not bring the sound back at its end.
    if (m_seekVolume >= 0)
        m_seekVolume = 0;
    Link.WRITE_IR_CH_VL(irCode, static_cast<std::uint16_t>(channel), 0);
    Link.WRITE_EEPROM(EE_VOLUME, 0);
    // The computer may be going down: nobody is there to answer a box.
    requestClose(CloseReason::Unattended);
}

QString TMain::composeTrayHint() const {
    QString hint = "Зорвин\nVelkor(V" + QString::number(ProgramVersion) + ") - USB FM радио";
    if (MenuModeSimple->isChecked())
        hint += "\nПростой режим";
    if (MenuModeAdvanced->isChecked())
        hint += "\nРасширенный режим";
    if (MenuModeTest->isChecked())
        hint += "\nТестовый режим";
    hint += "\nЧастота - " + channelToText(static_cast<std::uint32_t>(FREQENCY->value())) + "МГц";
    hint += "\nРадиостанция - " + CH_NAME->text();
    hint += "\nSNR - " + QString::number(SNR_CUR->position()) + ", RSSI - " +
            QString::number(RSSI_CUR->position());
    // Before the first poll the box is greyed, which counts as not ticked.
    hint += STEREO->checkState() == Qt::Checked ? ", СТЕРЕО" : ", МОНО";
    return hint;
}
