#pragma once

#include "platform/Services.h"

#include <QObject>
#include <cstdint>
#include <functional>

class QTimer;
class Radio;

// Every way the remote switches the computer off. Its power button: the sound
// run down on the receiver, the shutdown requested (unless the setting is 0)
// and the program closed at once. Its timer button: a countdown of the
// setting's seconds, which the user can see and call off; at its end a warning
// balloon, the sound run down, the system asked to shut down, and the program
// closed 5 s later. Both first leave the receiver silent (Radio::beginSilence)
// and then run the sound down with the event loop running.
class PowerOffTimer : public QObject {
    Q_OBJECT
public:
    // As long as the shutdown request gives the system before it goes down.
    static constexpr int kCloseDelayMs = 5000;
    static constexpr std::uint32_t kRunDownStepMs = 50;
    // How often a run-down that waits for a receiver command under way asks again.
    static constexpr int kCommandCheckMs = 5;

    PowerOffTimer(Services& services, Radio& radio, QObject* parent = nullptr);

    // The settings file's delay in seconds: -1 the remote's power and timer
    // buttons do nothing, 0 the power button closes the program without a
    // shutdown.
    void setSetting(int seconds) { m_setting = seconds; }
    int setting() const { return m_setting; }

    // Whether the countdown runs (and can still be called off).
    bool counting() const;
    // Whole minutes left, rounded up; 0 while no countdown runs.
    int minutesLeft() const;
    // The user calls the countdown off.
    void cancel();
    // The program closes: the countdown stops without a word.
    void stopCountdown();

    // The countdown has run out.
    void TimerPowerOffTimer();
    // Whether the end has begun: the shutdown is on its way and the close follows.
    bool ending() const { return m_ending; }
    QTimer* countdownTimer() const { return m_countdown; }
    QTimer* closeTimer() const { return m_closeTimer; }

    // The remote's power button (IR code 0 in the receiver's record, with the
    // record's channel): sound down, record, shutdown request, close.
    void powerOffRequest(std::uint8_t irCode, int channel);
    // Runs the receiver's sound down audibly, one step every kRunDownStepMs from
    // the level playing now, pausing with the event loop running, and ends at
    // 0; a close ends it at once at 0. The poll stays off meanwhile.
    void runVolumeDown();
    // Whether the countdown's end has begun the silence and its run-down
    // waits for a receiver command under way to end; the close waits for it.
    bool runDownWaiting() const { return m_commandWaits > 0; }

signals:
    // The countdown started, stopped, or its minutes left changed.
    void countdownChanged();
    // The program ends now: the remote's power button was pressed, or the
    // shutdown was requested at the countdown's end.
    void closeRequested();

private:
    // A request of the remote that a poll found.
    void remoteRequest(std::uint8_t irCode, int channel);
    // The timer button: the countdown (again) from the full delay.
    void arm();
    // Follows the minutes left, so the tray hint does not go stale between polls.
    void scheduleMinuteTick();
    void minuteTick();
    // Milliseconds until the countdown runs out, on the program's clock.
    int remainingMs() const;
    // Runs `then` at once, or, when the countdown ran out inside a receiver
    // command's wait, as soon as that command is done.
    void afterTheCommand(std::function<void()> then);
    // The system's shutdown, asked for; a request that could not be made is
    // logged, as the program closes all the same.
    void requestShutdown();

    Services& m_services;
    Radio& m_radio;
    QTimer* m_countdown;
    QTimer* m_closeTimer;
    QTimer* m_minuteTimer;
    int m_setting = -1;
    bool m_ending = false;
    bool m_runningDown = false;
    int m_commandWaits = 0; // run-downs waiting for a command to end
    // The clock's tick when the countdown runs out.
    quint32 m_deadline = 0;
};
