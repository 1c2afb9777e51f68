#include "sim/SimulatorWatcher.h"

#include "receiver/ThreadedDevice.h"

#include "platform/ReadFile.h"
#include "platform/SaveFile.h"
#include "receiver/RegisterMap.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

SimulatorWatcher::SimulatorWatcher(const QString& memoryFile, QObject* parent)
    : HidDeviceWatcher(parent), m_receiver(std::make_shared<SimulatedReceiver>()),
      m_threaded(std::make_shared<ThreadedDevice>(m_receiver)), m_device(m_threaded) {
    if (!memoryFile.isEmpty()) {
        QString why;
        if (const auto bytes = readChosenFile(memoryFile, 4096, &why);
            bytes && !m_receiver->powerUpWith(*bytes))
            qWarning("Velkor: %s is no simulated receiver's memory; it starts from the factory's",
                     qPrintable(memoryFile));
        // Runs on the receiver's I/O thread, which nothing else writes the file from.
        // Said once: the receiver's memory changes with every volume step.
        m_receiver->onMemoryChanged = [receiver = m_receiver.get(), memoryFile, said = false]() mutable {
            // The folder is made only once there is something to keep in it.
            QDir().mkpath(QFileInfo(memoryFile).absolutePath());
            if (saveWholeFile(memoryFile, receiver->memory()) || said)
                return;
            said = true;
            qWarning("Velkor: the simulated receiver's memory is not saved: %s cannot be written",
                     qPrintable(memoryFile));
        };
    }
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

void SimulatorWatcher::act(Action action) {
    // The receiver's state belongs to its I/O thread; changes go there in turn.
    const std::shared_ptr<SimulatedReceiver> receiver = m_receiver;
    switch (action) {
    case Action::Unplug:
        if (!m_announced)
            return;
        m_threaded->onDeviceThread([receiver] {
            receiver->unplugged = true;
            return true;
        });
        m_announced = false;
        emit removal(m_device);
        break;
    case Action::Plug:
        if (m_announced || !m_running)
            return;
        m_threaded->onDeviceThread([receiver] {
            receiver->unplugged = false;
            return true;
        });
        m_announced = true;
        emit arrival(m_device);
        break;
    case Action::RemotePower:
    case Action::RemoteTimer:
        m_threaded->onDeviceThread([receiver, code = action == Action::RemotePower ? IR_POWER : IR_TIMER] {
            receiver->injectIrCode(code);
            return true;
        });
        break;
    }
}
