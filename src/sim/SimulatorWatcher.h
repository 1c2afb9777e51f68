#pragma once

#include "receiver/HidDeviceWatcher.h"
#include "receiver/ThreadedDevice.h"
#include "sim/SimulatedReceiver.h"

#include <QString>

#include <memory>

// Announces one simulated receiver at the first enumeration instead of scanning
// USB (VELKOR_SIMULATOR=1), and unplugs it when stopped. The receiver is driven
// through an I/O thread as a real one is; VELKOR_SIMULATOR_STALL_MS makes every
// call block that long there, and VELKOR_SIMULATOR_NO_ACCESS=1 makes it a receiver
// the user has no rights on.
//
// Like a real receiver it keeps its EEPROM and IR-CH-VL record through a
// restart: in `memoryFile`, saved whole after every write that changes them.
class SimulatorWatcher : public HidDeviceWatcher {
    Q_OBJECT
public:
    // `memoryFile` empty: the receiver forgets everything at each start.
    explicit SimulatorWatcher(const QString& memoryFile = QString(), QObject* parent = nullptr);

    // What a person can do to a real receiver, done to this one by hand.
    enum class Action { Unplug, Plug, RemotePower, RemoteTimer };
    void act(Action action);
    void start() override;
    void stop() override;
    std::shared_ptr<SimulatedReceiver> receiver() const { return m_receiver; }
    // What is announced: the receiver behind its I/O thread.
    HidDevicePtr device() const { return m_device; }

private:
    std::shared_ptr<SimulatedReceiver> m_receiver;
    std::shared_ptr<ThreadedDevice> m_threaded;
    HidDevicePtr m_device;
    bool m_running = false;
    bool m_announced = false;
};
