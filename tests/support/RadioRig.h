#pragma once

#include "support/TestApp.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "radio/Radio.h"
#include "sim/SimulatedReceiver.h"

#include "VelkorConfig.h"

#include <QStringList>
#include <memory>

// The radio alone on doubles: the services it works with, the simulated
// receiver and the link between them. No application, station book or
// settings file: a test of the tuner sees only what the tuner does.
class RadioRig {
public:
    // `clock` null: the system clock. The receiver times its work on the same one.
    explicit RadioRig(const Clock* clock = nullptr)
        : sim(std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1))),
          services(dialogs, shell, clock ? *clock : SystemClock::instance(),
                   [this](const QString& line) { log << line; }),
          radio(services) {
        if (clock)
            sim->setClock(*clock);
        services.setBalloons(&balloons);
    }
    ~RadioRig() { radio.release(); }
    RadioRig(const RadioRig&) = delete;
    RadioRig& operator=(const RadioRig&) = delete;

    // The receiver arrives, as the program attaches it: opened, checked, and
    // a request left in its record dropped.
    void plug() {
        if (radio.attach(sim))
            radio.dropPendingRequest();
        TestApp::pump();
    }
    void unplug() {
        sim->unplugged = true;
        bool failed = false;
        radio.detach(sim, failed);
        TestApp::pump();
    }

    ScriptedDialogs dialogs;
    RecordingShell shell;
    RecordingBalloons balloons;
    QStringList log;
    std::shared_ptr<SimulatedReceiver> sim;
    Services services;
    Radio radio;
};
