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
//
// The sleep timer the user sets from the menu or with --sleep shares the
// countdown: at its end the sound runs down the same way and the receiver is
// left silent, but the program stays open and the volume is the user's again;
// the computer is shut down only when the user asked for that too. One
// countdown runs at a time: a new one replaces the one running.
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

    // Which countdown runs: the remote's timer button's, or the sleep timer's.
    enum class Countdown { None, Remote, Sleep };
    // How long before the end a balloon offers to call the countdown off.
    static constexpr int kWarnMs = 10000;

    // Whether the countdown runs (and can still be called off).
    bool counting() const;
    Countdown countdown() const { return counting() ? m_kind : Countdown::None; }
    // Whole minutes left, rounded up; 0 while no countdown runs.
    int minutesLeft() const;
    // Whole seconds left, rounded up; 0 while no countdown runs.
    int secondsLeft() const;
    // The sleep timer: the sound off in `minutes`; 0 or less calls off the
    // countdown that runs.
    void startSleep(int minutes);
    // Whether the sleep timer's end also shuts the computer down.
    void setShutdownAfterSleep(bool on);
    bool shutdownAfterSleep() const { return m_shutdownAfterSleep; }
    // Whether the running countdown ends with the radio alone (a sleep timer
    // without the shutdown), not with the computer.
    bool endsRadioOnly() const { return countdown() == Countdown::Sleep && !m_shutdownAfterSleep; }
    // Seconds as the countdown is shown: "m:ss".
    static QString minutesSecondsText(int seconds);
    // Whether the balloon shown before the end, which offers to call the
    // countdown off, stands for the countdown that runs.
    bool offeringCancel() const { return counting() && m_warned; }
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
    QTimer* warnTimer() const { return m_warnTimer; }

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
    // The countdown started, stopped, or its seconds left changed.
    void countdownChanged();
    void shutdownAfterSleepChanged(bool on);
    // The receiver was left silent with 0 as its kept volume: its next start
    // plays nothing until the user turns the sound up.
    void soundLeftOff();
    // The program ends now: the remote's power button was pressed, or the
    // shutdown was requested at the countdown's end.
    void closeRequested();

private:
    // A request of the remote that a poll found.
    void remoteRequest(std::uint8_t irCode, int channel);
    // The timer button: the countdown (again) from the full delay.
    void arm();
    // Starts the countdown of `ms` for `kind` from now.
    void startCountdown(Countdown kind, qint64 ms);
    // Follows the seconds left, so the window and the tray hint count down.
    void scheduleSecondTick();
    void secondTick();
    // Ten seconds before the end: a balloon that offers to call it off.
    void warn();
    // The sleep timer's end: the sound down and kept at 0, the program open.
    void endSleep();
    // The receiver keeps 0 as its volume, in its record and its memory.
    void keepSilent();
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
    QTimer* m_secondTimer;
    QTimer* m_warnTimer;
    int m_setting = -1;
    Countdown m_kind = Countdown::None;
    bool m_shutdownAfterSleep = false;
    bool m_warned = false;
    bool m_ending = false;
    bool m_runningDown = false;
    int m_commandWaits = 0; // run-downs waiting for a command to end
    // The clock's tick when the countdown runs out.
    quint32 m_deadline = 0;
};
