#include "schedule/PowerOffTimer.h"

#include "platform/Shell.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

constexpr int kMinuteMs = 60000;

} // namespace

PowerOffTimer::PowerOffTimer(Services& services, Radio& radio, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_countdown(new QTimer(this)),
      m_closeTimer(new QTimer(this)), m_minuteTimer(new QTimer(this)) {
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    m_minuteTimer->setSingleShot(true);
    connect(m_countdown, &QTimer::timeout, this, &PowerOffTimer::TimerPowerOffTimer);
    connect(&m_radio, &Radio::remoteRequest, this, &PowerOffTimer::remoteRequest);
    connect(m_minuteTimer, &QTimer::timeout, this, &PowerOffTimer::minuteTick);
    connect(m_closeTimer, &QTimer::timeout, this, &PowerOffTimer::closeRequested);
}

void PowerOffTimer::remoteRequest(std::uint8_t irCode, int channel) {
    if (irCode == IR_POWER)
        powerOffRequest(irCode, channel);
    else if (irCode == IR_TIMER && m_setting >= 0)
        arm();
}

void PowerOffTimer::arm() {
    m_services.balloon(infoBalloonTitle(), tr("Задействован таймер отключения (%1 секунд)!").arg(m_setting),
                       Balloons::btInfo, 5000);
    // A second request starts the countdown again from the full delay. The
    // interval is a signed 32-bit count of milliseconds; a longer delay waits
    // as long as the timer can.
    const qint64 ms = qint64(m_setting) * 1000;
    m_countdown->stop();
    m_countdown->setInterval(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    if (m_countdown->interval() > 0)
        m_countdown->start();
    m_deadline = m_services.clock().tickMs() + static_cast<quint32>(m_countdown->interval());
    scheduleMinuteTick();
    emit countdownChanged();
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
    receiver.store(KeptByte::volume(), 0);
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

int PowerOffTimer::remainingMs() const {
    // Unsigned difference: right across the wrap of the tick; past the end it is 0.
    const quint32 left = m_deadline - m_services.clock().tickMs();
    return left > 0x7FFFFFFFu ? 0 : static_cast<int>(left);
}

void PowerOffTimer::cancel() {
    // Once the countdown has run out the shutdown goes ahead.
    if (!counting())
        return;
    m_countdown->stop();
    m_minuteTimer->stop();
    m_services.balloon(infoBalloonTitle(), tr("Таймер отключения отменён"), Balloons::btInfo, 3000);
    emit countdownChanged();
}

void PowerOffTimer::stopCountdown() {
    m_countdown->stop();
}

void PowerOffTimer::scheduleMinuteTick() {
    if (!counting()) {
        m_minuteTimer->stop();
        return;
    }
    // Just past the moment the rounded-up minutes drop by one.
    const int ms = remainingMs();
    const int toNext = ms % kMinuteMs == 0 ? kMinuteMs : ms % kMinuteMs;
    m_minuteTimer->start(toNext + 1);
}

void PowerOffTimer::minuteTick() {
    scheduleMinuteTick();
    emit countdownChanged();
}

void PowerOffTimer::TimerPowerOffTimer() {
    // The countdown fires once.
    m_countdown->stop();
    m_minuteTimer->stop();
    if (m_ending || m_services.closing())
        return;
    m_ending = true;
    emit countdownChanged();

    m_services.balloon(infoBalloonTitle(), tr("Выключение будет произведено через 5 секунд!"),
                       Balloons::btError, 5000);
    // The run-down and the 5 s after it run the event loop: the ramp, the
    // schedule, a fade, a seek or a scan would raise the sound again there, or
    // put their own level back when they end.
    m_radio.beginSilence();
    afterTheCommand([this] {
        runVolumeDown();
        // The receiver keeps playing silently on its own after we are gone.
        Receiver& receiver = m_radio.receiver();
        receiver.updateRecord([](ReceiverLink::Record& record) { record.volume = 0; });
        receiver.store(KeptByte::volume(), 0);
        // Requested whatever happened meanwhile: the user asked for it with the
        // remote, and a close during the run-down only shortens the run-down.
        requestShutdown();
        // The window keeps painting until the system takes the program down; a
        // close from the user meanwhile simply comes first.
        m_closeTimer->start();
    });
}
