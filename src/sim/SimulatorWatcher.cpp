#include "sim/SimulatorWatcher.h"

#include "receiver/ThreadedDevice.h"

#include <QTimer>

SimulatorWatcher::SimulatorWatcher(QObject* parent)
    : HidDeviceWatcher(parent), m_receiver(std::make_shared<SimulatedReceiver>()),
      m_device(std::make_shared<ThreadedDevice>(m_receiver)) {
    // Anyone can feel a stalling receiver: every call blocks this long.
    bool ok = false;
    const int stallMs = qEnvironmentVariableIntValue("VELKOR_SIMULATOR_STALL_MS", &ok);
    if (ok && stallMs > 0)
        m_receiver->stall(stallMs);
    // And one the user has no rights on, as before the udev rule is installed.
    m_receiver->accessDenied = qEnvironmentVariable("VELKOR_SIMULATOR_NO_ACCESS") == QLatin1String("1");
}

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
        emit arrival(m_device);
    });
}

void SimulatorWatcher::stop() {
    m_running = false;
    if (m_announced) {
        m_announced = false;
        emit removal(m_device);
    }
}
