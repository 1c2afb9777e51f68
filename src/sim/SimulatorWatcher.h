#pragma once

#include "receiver/HidDeviceWatcher.h"
#include "sim/SimulatedReceiver.h"

#include <memory>

// Announces one simulated receiver at the first enumeration instead of scanning
// USB (VELKOR_SIMULATOR=1), and unplugs it when stopped.
class SimulatorWatcher : public HidDeviceWatcher {
    Q_OBJECT
public:
    explicit SimulatorWatcher(QObject* parent = nullptr);
    void start() override;
    void stop() override;
    std::shared_ptr<SimulatedReceiver> receiver() const { return m_receiver; }

private:
    std::shared_ptr<SimulatedReceiver> m_receiver;
    bool m_running = false;
    bool m_announced = false;
};
