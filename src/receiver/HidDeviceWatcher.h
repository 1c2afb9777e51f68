#pragma once

#include "receiver/HidFeatureDevice.h"

#include <QObject>

// Announces HID devices as they come and go. Every device present at the first
// enumeration is announced once, from the event loop after start(); every later
// plug once; a removal carries the same device object as its arrival.
class HidDeviceWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HidDeviceWatcher() override = default;

    // Begins watching. The first enumeration is delivered from the event loop,
    // never from inside this call.
    virtual void start() = 0;
    // Stops watching; announces nothing more.
    virtual void stop() = 0;

signals:
    void arrival(HidDevicePtr device);
    void removal(HidDevicePtr device);
};

// A watcher driven by hand: tests and the simulator announce devices through it.
class ManualHidDeviceWatcher : public HidDeviceWatcher {
    Q_OBJECT
public:
    using HidDeviceWatcher::HidDeviceWatcher;

    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool running() const { return m_running; }

    void plug(const HidDevicePtr& device) {
        if (m_running)
            emit arrival(device);
    }
    void unplug(const HidDevicePtr& device) {
        if (m_running)
            emit removal(device);
    }

private:
    bool m_running = false;
};
