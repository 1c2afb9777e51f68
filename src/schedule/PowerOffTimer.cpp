#include "schedule/PowerOffTimer.h"

#include "platform/Shell.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"

#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int kMinuteMs = 60000;
constexpr int kSecondMs = 1000;

} // namespace

PowerOffTimer::PowerOffTimer(Services& services, Radio& radio, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_countdown(new QTimer(this)),
      m_closeTimer(new QTimer(this)), m_secondTimer(new QTimer(this)), m_warnTimer(new QTimer(this)) {
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    m_secondTimer->setSingleShot(true);
    m_warnTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: minutes, on a 90-minute
    // countdown. The end, the warning and the shown seconds keep to the clock.
    for (QTimer* timer : {m_countdown, m_secondTimer, m_warnTimer})
        timer->setTimerType(Qt::PreciseTimer);
    connect(m_countdown, &QTimer::timeout, this, &PowerOffTimer::TimerPowerOffTimer);
    connect(&m_radio, &Radio::remoteRequest, this, &PowerOffTimer::remoteRequest);
    connect(m_secondTimer, &QTimer::timeout, this, &PowerOffTimer::secondTick);
    connect(m_warnTimer, &QTimer::timeout, this, &PowerOffTimer::warn);
    connect(m_closeTimer, &QTimer::timeout, this, &PowerOffTimer::closeRequested);
}

void PowerOffTimer::remoteRequest(std::uint8_t irCode, int channel) {
    // A press the setting leaves without effect is said in the log, so that a
    // user who finds the button dead learns why; each press is found once.
    if ((irCode == IR_POWER || irCode == IR_TIMER) && m_setting < 0) {
        m_services.log(
            irCode == IR_POWER
                ? QStringLiteral("Кнопка выключения пульта не действует (POWER_OFF=%1)").arg(m_setting)
                : QStringLiteral("Кнопка таймера пульта не действует (POWER_OFF=%1)").arg(m_setting));
        return;
    }
    if (irCode == IR_POWER)
        powerOffRequest(irCode, channel);
    else if (irCode == IR_TIMER)
        arm();
}

void PowerOffTimer::arm() {
    m_services.balloon(infoBalloonTitle(), tr("Задействован таймер отключения (%1 секунд)!").arg(m_setting),
                       Balloons::btInfo, 5000);
    startCountdown(Countdown::Remote, qint64(m_setting) * 1000);
}

void PowerOffTimer::startSleep(int minutes) {
    if (m_ending || m_services.closing())
        return;
    if (minutes <= 0) {
        cancel();
        return;
    }
    m_services.balloon(infoBalloonTitle(), tr("Радио выключится через %1 мин").arg(minutes), Balloons::btInfo,
                       3000);
    startCountdown(Countdown::Sleep, qint64(minutes) * kMinuteMs);
}

void PowerOffTimer::setShutdownAfterSleep(bool on) {
    if (m_shutdownAfterSleep == on)
        return;
    m_shutdownAfterSleep = on;
    emit shutdownAfterSleepChanged(on);
}

void PowerOffTimer::startCountdown(Countdown kind, qint64 ms) {
    // A second request starts the countdown again from the full delay. The
    // interval is a signed 32-bit count of milliseconds; a longer delay waits
    // as long as the timer can.
    m_kind = kind;
    m_warned = false;
    m_countdown->stop();
    m_countdown->setInterval(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    if (m_countdown->interval() > 0)
        m_countdown->start();
    m_deadline = m_services.clock().tickMs() + static_cast<quint32>(m_countdown->interval());
    m_warnTimer->stop();
    if (counting())
        m_warnTimer->start(std::max(0, m_countdown->interval() - kWarnMs));
    scheduleSecondTick();
    emit countdownChanged();
}

void PowerOffTimer::warn() {
    if (!counting())
        return;
    m_warned = true;
    const int seconds = secondsLeft();
    m_services.balloon(infoBalloonTitle(),
                       (endsRadioOnly() ? tr("Радио выключится через %1 с.").arg(seconds)
                                        : tr("Компьютер выключится через %1 с.").arg(seconds)) +
                           QLatin1Char('\n') +
                           tr("Щёлкните здесь или выберите «Отменить» в меню, чтобы отменить."),
                       Balloons::btWarning, kWarnMs);
}

void PowerOffTimer::powerOffRequest(std::uint8_t irCode, int channel) {
    if (m_setting < 0)
        return;
    if (m_setting > 0)
        requestShutdown();

    // The run-down pauses with the event loop running; nothing may raise the
    // sound meanwhile or bring it back afterwards.
    m_radio.beginSilence();
    runVolumeDown();
    Receiver& receiver = m_radio.receiver();
    receiver.writeRecord({irCode, channel, 0});
    // Said at the next start only when the receiver really kept the 0.
    if (receiver.store(KeptByte::volume(), 0))
        emit soundLeftOff();
    // The computer may be going down: nobody is there to answer a box.
    emit closeRequested();
}

void PowerOffTimer::requestShutdown() {
    if (!m_services.shell().requestShutdown())
        m_services.log(QStringLiteral("Не удалось запросить выключение компьютера"));
}

void PowerOffTimer::afterTheCommand(std::function<void()> then) {
    // The countdown can run out inside a handler's command (a device call runs
    // the event loop). The run-down's own commands would refill the reports
    // that command shares, and it would fail, and say so, for nothing. The
    // silence has begun already, so the handler writes no level after it.
    if (!m_radio.commandUnderWay()) {
        then();
        return;
    }
    ++m_commandWaits;
    QTimer::singleShot(kCommandCheckMs, this, [this, then = std::move(then)]() mutable {
        --m_commandWaits;
        afterTheCommand(std::move(then));
    });
}

void PowerOffTimer::runVolumeDown() {
    // The remote's run-down and the countdown's can meet: the one under way
    // takes the sound to 0 on its own.
    if (m_runningDown)
        return;
    m_runningDown = true;
    // No poll may show the old level between two steps.
    const bool polling = m_radio.polling();
    m_radio.setPolling(false);
    Receiver& receiver = m_radio.receiver();
    std::uint32_t audio = 0;
    if (receiver.readAudio(audio)) {
        // Audibly, starting at the level playing now; every other setting as read.
        for (int k = volumeOf(audio); k >= 1 && !m_services.closing(); --k) {
            receiver.writeVolume(audio, k);
            m_services.waitMs(kRunDownStepMs);
        }
        receiver.writeVolume(audio, 0);
        m_radio.setVolumeDetached(0);
    }
    if (polling && !m_services.closing())
        m_radio.setPolling(true);
    m_runningDown = false;
}

bool PowerOffTimer::counting() const {
    return m_countdown->isActive() && !m_ending;
}

int PowerOffTimer::minutesLeft() const {
    if (!counting())
        return 0;
    return (remainingMs() + kMinuteMs - 1) / kMinuteMs;
}

QString PowerOffTimer::minutesSecondsText(int seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int PowerOffTimer::secondsLeft() const {
    if (!counting())
        return 0;
    return (remainingMs() + kSecondMs - 1) / kSecondMs;
}

int PowerOffTimer::remainingMs() const {
    // Unsigned difference: right across the wrap of the tick; past the end it is 0.
    const quint32 left = m_deadline - m_services.clock().tickMs();
    return left > 0x7FFFFFFFu ? 0 : static_cast<int>(left);
}

void PowerOffTimer::cancel() {
    // Once the countdown has run out the shutdown goes ahead.
    if (!counting())
        return;
    const Countdown kind = std::exchange(m_kind, Countdown::None);
    stopCountdown();
    m_services.balloon(infoBalloonTitle(),
                       kind == Countdown::Sleep ? tr("Таймер выключения радио отменён")
                                                : tr("Таймер отключения отменён"),
                       Balloons::btInfo, 3000);
    emit countdownChanged();
}

void PowerOffTimer::stopCountdown() {
    m_countdown->stop();
    m_secondTimer->stop();
    m_warnTimer->stop();
    m_warned = false;
}

void PowerOffTimer::scheduleSecondTick() {
    if (!counting()) {
        m_secondTimer->stop();
        return;
    }
    // Just past the moment the rounded-up seconds drop by one.
    const int ms = remainingMs();
    const int toNext = ms % kSecondMs == 0 ? kSecondMs : ms % kSecondMs;
    m_secondTimer->start(toNext + 1);
}

void PowerOffTimer::secondTick() {
    scheduleSecondTick();
    emit countdownChanged();
}

void PowerOffTimer::TimerPowerOffTimer() {
    // The countdown fires once.
    stopCountdown();
    if (m_ending || m_services.closing())
        return;
    m_ending = true;
    emit countdownChanged();
    if (m_kind == Countdown::Sleep && !m_shutdownAfterSleep) {
        endSleep();
        return;
    }

    m_services.balloon(infoBalloonTitle(), tr("Выключение будет произведено через 5 секунд!"),
                       Balloons::btError, 5000);
    // The run-down and the 5 s after it run the event loop: the ramp, the
    // schedule, a fade, a seek or a scan would raise the sound again there, or
    // put their own level back when they end.
    m_radio.beginSilence();
    afterTheCommand([this] {
        runVolumeDown();
        // The receiver keeps playing silently on its own after we are gone.
        keepSilent();
        // Requested whatever happened meanwhile: the user asked for it with the
        // remote, and a close during the run-down only shortens the run-down.
        requestShutdown();
        // The window keeps painting until the system takes the program down; a
        // close from the user meanwhile simply comes first.
        m_closeTimer->start();
    });
}

void PowerOffTimer::keepSilent() {
    Receiver& receiver = m_radio.receiver();
    receiver.updateRecord([](ReceiverLink::Record& record) { record.volume = 0; });
    if (receiver.store(KeptByte::volume(), 0))
        emit soundLeftOff();
}

void PowerOffTimer::endSleep() {
    m_services.balloon(infoBalloonTitle(), tr("Радио выключено по таймеру"), Balloons::btInfo, 5000);
    // The same run-down as the power-off's, undisturbed by whatever raises the
    // sound on its own; the program stays open, and once the sound is down the
    // volume is the user's again.
    m_radio.beginSilence();
    afterTheCommand([this] {
        runVolumeDown();
        keepSilent();
        m_ending = false;
        m_kind = Countdown::None;
        if (!m_services.closing())
            m_radio.endSilence();
        emit countdownChanged();
    });
}
