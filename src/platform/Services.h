#pragma once

#include "platform/Balloons.h"
#include "platform/Beeper.h"
#include "platform/Clock.h"

#include <QString>
#include <cstdint>
#include <functional>

class Dialogs;
class Shell;

// The colour a control group flashes: its own, or red for a failure.
enum class Tint { Normal, Red };

// What every handler of the core works with besides the receiver: the boxes,
// the balloons and the desktop, the clock, the action log, the program's mode,
// and whether the program is closing. One instance, owned by the application.
class Services {
public:
    using LogFn = std::function<void(const QString&)>;

    Services(Dialogs& dialogs, Shell& shell, const Clock& clock, LogFn log);

    Dialogs& dialogs() const { return m_dialogs; }
    Shell& shell() const { return m_shell; }
    const Clock& clock() const { return m_clock; }
    void log(const QString& message) const;
    // Whether a log line would be written now (the user's log switch); a
    // once-per-run notice waits until it can be read.
    void setLogWanted(std::function<bool()> wanted) { m_logWanted = std::move(wanted); }
    bool logWanted() const { return !m_logWanted || m_logWanted(); }

    // Balloons come with the window's tray icon; without one none are shown.
    void setBalloons(Balloons* balloons) { m_balloons = balloons; }
    void balloon(const QString& title, const QString& text, Balloons::BalloonKind kind, int ms) const;
    // The user's "system messages" choice; the production-line mode shows none.
    void setShowMessages(bool on) { m_showMessages = on; }
    bool showMessages() const { return m_showMessages; }
    bool messagesWanted() const { return m_showMessages && !m_testMode; }
    // A short word that something the user asked for went well: an
    // informational balloon when messages are wanted, else nothing.
    void confirm(const QString& text) const;

    // The alert sound comes with the window as well; without one it stays silent.
    void setBeeper(Beeper* beeper) { m_beeper = beeper; }
    void beep() const;

    // The production-line mode, chosen by the program's first argument.
    void setTestMode(bool on) { m_testMode = on; }
    bool testMode() const { return m_testMode; }

    // From the first close request on, nothing new starts and every handler's
    // pause ends at once (within one 50 ms step).
    void beginClosing() {
        if (!m_closing)
            m_closingSinceMs = m_clock.tickMs();
        m_closing = true;
    }
    bool closing() const { return m_closing; }
    // The clock's tick at which the close began; meaningful once closing().
    quint32 closingSinceMs() const { return m_closingSinceMs; }
    // A handler's pause with the event loop running. The receiver commands'
    // own pauses are the link's and run in full.
    void waitMs(std::uint32_t ms) const;
    // Whether a handler is inside such a pause (one may run inside another).
    bool waiting() const { return m_waitDepth > 0; }

private:
    Dialogs& m_dialogs;
    Shell& m_shell;
    const Clock& m_clock;
    LogFn m_log;
    std::function<bool()> m_logWanted;
    Balloons* m_balloons = nullptr;
    Beeper* m_beeper = nullptr;
    bool m_showMessages = false;
    bool m_testMode = false;
    bool m_closing = false;
    quint32 m_closingSinceMs = 0;
    mutable int m_waitDepth = 0;
};
