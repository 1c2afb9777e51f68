#include "schedule/PowerOffTimer.h"

#include "platform/Shell.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"

#include <QTimer>
#include <algorithm>

namespace {

constexpr int kMinuteMs = 60000;

} // namespace

PowerOffTimer::PowerOffTimer(Services& services, Radio& radio, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_closeTimer(new QTimer(this)),
      m_minuteTimer(new QTimer(this)) {
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    m_minuteTimer->setSingleShot(true);
    connect(m_radio.powerOffTimer(), &QTimer::timeout, this, &PowerOffTimer::TimerPowerOffTimer);
    connect(&m_radio, &Radio::powerOffArmed, this, [this] {
        m_deadline = m_services.clock().tickMs() + static_cast<quint32>(m_radio.powerOffTimer()->interval());
        scheduleMinuteTick();
        emit countdownChanged();
    });
    connect(m_minuteTimer, &QTimer::timeout, this, &PowerOffTimer::minuteTick);
    connect(m_closeTimer, &QTimer::timeout, this, &PowerOffTimer::closeRequested);
}

bool PowerOffTimer::counting() const {
    return m_radio.powerOffTimer()->isActive() && !m_ending;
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
    m_radio.powerOffTimer()->stop();
    m_minuteTimer->stop();
    m_services.balloon(infoBalloonTitle(), tr("Таймер отключения отменён"), Balloons::btInfo, 3000);
    emit countdownChanged();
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
    m_radio.powerOffTimer()->stop();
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
    m_radio.runVolumeDown();
    // The receiver keeps playing silently on its own after we are gone.
    ReceiverLink& link = m_radio.link();
    std::uint8_t irCode = 0;
    int channel = 0;
    std::uint8_t volume = 0;
    if (link.READ_IR_CH_VL(irCode, channel, volume))
        link.WRITE_IR_CH_VL(irCode, static_cast<std::uint16_t>(channel), 0);
    link.WRITE_EEPROM(EE_VOLUME, 0);
    // Requested whatever happened meanwhile: the user asked for it with the
    // remote, and a close during the run-down only shortens the run-down.
    m_services.shell().requestShutdown();
    // The window keeps painting until the system takes the program down; a
    // close from the user meanwhile simply comes first.
    m_closeTimer->start();
}
