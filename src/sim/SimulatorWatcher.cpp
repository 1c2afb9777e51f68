#include "sim/SimulatorWatcher.h"

#include <QTimer>

SimulatorWatcher::SimulatorWatcher(QObject* parent)
    : HidDeviceWatcher(parent), m_receiver(std::make_shared<SimulatedReceiver>()) {}

void SimulatorWatcher::start() {
    if (m_running)
        return;
    m_running = true;
    // Like a real enumeration, the arrival comes from the event loop, never from
    // inside start(); a stop() before then cancels it.
    QTimer::singleShot(0, this, [this] {
        if (!m_running || m_announced)
            return;
        m_announced = true;
        emit arrival(m_receiver);
    });
}

void SimulatorWatcher::stop() {
    m_running = false;
    if (m_announced) {
        m_announced = false;
        emit removal(m_receiver);
    }
}
