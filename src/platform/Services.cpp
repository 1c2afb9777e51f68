#include "platform/Services.h"

#include "platform/WaitMs.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Long enough to read a short sentence, short enough not to linger.
constexpr int kConfirmMs = 3000;
// How soon a handler's pause notices a close.
constexpr quint32 kWaitStepMs = 50;

} // namespace

Services::Services(Dialogs& dialogs, Shell& shell, const Clock& clock, LogFn log)
    : m_dialogs(dialogs), m_shell(shell), m_clock(clock), m_log(std::move(log)) {}

void Services::log(const QString& message) const {
    if (m_log)
        m_log(message);
}

void Services::balloon(const QString& title, const QString& text, Balloons::BalloonKind kind, int ms) const {
    if (m_balloons)
        m_balloons->BalloonHint(title, text, kind, ms);
}

void Services::confirm(const QString& text) const {
    if (messagesWanted())
        balloon(infoBalloonTitle(), text, Balloons::btInfo, kConfirmMs);
}

void Services::beep() const {
    if (m_beeper)
        m_beeper->beep();
}

void Services::waitMs(std::uint32_t ms) const {
    if (m_closing)
        return;
    ++m_waitDepth;
    // In steps, so that a close that comes during a long pause ends it within
    // one step instead of keeping the close waiting for the rest.
    const quint32 start = m_clock.tickMs();
    for (;;) {
        const quint32 waited = m_clock.tickMs() - start;
        if (m_closing || waited >= ms)
            break;
        ::WaitMs(std::min<quint32>(kWaitStepMs, ms - waited), m_clock);
    }
    --m_waitDepth;
}

QString infoBalloonTitle() {
    return QCoreApplication::translate("Balloons", "Velkor - Информация");
}
