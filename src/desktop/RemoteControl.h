#pragma once

#include "desktop/CommandLine.h"
#include "platform/Services.h"

#include <QObject>
#include <deque>

class Radio;
class StationBook;

// Runs the command line's verbs on the radio, one after the other, as the
// controls they stand for would. Verbs that come while no receiver is attached
// wait for the next one; those that come during a band scan wait for its end.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    RemoteControl(Services& services, Radio& radio, StationBook& stations, QObject* parent = nullptr);

    // Show is the window's business, Simulate, Sleep and Quit the application's; they are skipped here.
    void run(const std::vector<ControlVerb>& verbs);
    // An arrival or a removal has been handled: waiting verbs run if a receiver is there.
    void receiverHandled();
    std::size_t waiting() const { return m_queue.size(); }

private:
    void drain();
    void apply(const ControlVerb& verb);

    Services& m_services;
    Radio& m_radio;
    StationBook& m_stations;
    std::deque<ControlVerb> m_queue;
    bool m_running = false;
};
