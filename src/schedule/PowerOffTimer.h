#pragma once

#include "platform/Services.h"

#include <QObject>

class QTimer;
class Radio;

// The end of the power-off countdown that the remote's timer request starts:
// a warning balloon, the sound run down on the receiver, the system asked to
// shut down, and the program closed 5 s later. The countdown itself is the
// radio's timer, armed by the poll; the user can see how long is left and call
// it off.
class PowerOffTimer : public QObject {
    Q_OBJECT
public:
    // As long as the shutdown request gives the system before it goes down.
    static constexpr int kCloseDelayMs = 5000;

    PowerOffTimer(Services& services, Radio& radio, QObject* parent = nullptr);

    // Whether the countdown runs (and can still be called off).
    bool counting() const;
    // Whole minutes left, rounded up; 0 while no countdown runs.
    int minutesLeft() const;
    // The user calls the countdown off.
    void cancel();

    // The countdown has run out.
    void TimerPowerOffTimer();
    // Whether the end has begun: the shutdown is on its way and the close follows.
    bool ending() const { return m_ending; }
    QTimer* closeTimer() const { return m_closeTimer; }

signals:
    // The countdown started, stopped, or its minutes left changed.
    void countdownChanged();
    // The shutdown was requested; the program ends now.
    void closeRequested();

private:
    // Follows the minutes left, so the tray hint does not go stale between polls.
    void scheduleMinuteTick();
    void minuteTick();
    // Milliseconds until the countdown runs out, on the program's clock.
    int remainingMs() const;

    Services& m_services;
    Radio& m_radio;
    QTimer* m_closeTimer;
    QTimer* m_minuteTimer;
    bool m_ending = false;
    // The clock's tick when the countdown runs out.
    quint32 m_deadline = 0;
};
