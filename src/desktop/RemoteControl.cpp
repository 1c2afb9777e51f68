#include "desktop/RemoteControl.h"

#include "radio/Radio.h"
#include "stations/StationBook.h"

RemoteControl::RemoteControl(Services& services, Radio& radio, StationBook& stations, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_stations(stations) {
    // Verbs that came during a band scan run once it has given the radio back;
    // on the next turn, after the sweep's own end.
    connect(
        &m_radio, &Radio::heldForScanChanged, this,
        [this](bool held) {
            if (!held)
                drain();
        },
        Qt::QueuedConnection);
}

void RemoteControl::run(const std::vector<ControlVerb>& verbs) {
    for (const ControlVerb& verb : verbs) {
        if (verb.kind != ControlVerb::Kind::Show && verb.kind != ControlVerb::Kind::Simulate &&
            verb.kind != ControlVerb::Kind::Quit && verb.kind != ControlVerb::Kind::Sleep)
            m_queue.push_back(verb);
    }
    drain();
}

void RemoteControl::receiverHandled() {
    drain();
}

// A verb that waits (the switch's pause, the mute's fade) runs the event loop;
// whatever arrives meanwhile joins the queue instead of cutting in.
void RemoteControl::drain() {
    if (m_running)
        return;
    m_running = true;
    while (!m_queue.empty() && m_radio.connected() && !m_radio.heldForScan() && !m_services.closing()) {
        const ControlVerb verb = m_queue.front();
        m_queue.pop_front();
        apply(verb);
    }
    m_running = false;
}

void RemoteControl::apply(const ControlVerb& verb) {
    switch (verb.kind) {
    case ControlVerb::Kind::Show:
    case ControlVerb::Kind::Simulate:
    case ControlVerb::Kind::Quit:
    case ControlVerb::Kind::Sleep:
        break;
    // The station list runs from the presets to the user's own entries; the
    // switch's down step walks it forward.
    case ControlVerb::Kind::Next:
        m_stations.changeChannelDown();
        break;
    case ControlVerb::Kind::Previous:
        m_stations.changeChannelUp();
        break;
    case ControlVerb::Kind::Mute:
        m_radio.volumeMute();
        break;
    case ControlVerb::Kind::Tune:
        m_radio.tuneToChannel(static_cast<std::uint32_t>(verb.value));
        break;
    case ControlVerb::Kind::Station:
        if (!m_stations.listed(verb.value)) {
            m_services.log(QStringLiteral("Радиостанция %1 не задана.").arg(verb.value + 1));
            break;
        }
        m_stations.chooseStation(verb.value);
        break;
    }
}
