#pragma once

#include "receiver/IoThread.h"

#include <memory>

// The one thread on which every hid_* call of the program runs. hidapi keeps
// global state and is not thread-safe, and a call to a device that stopped
// answering can block for seconds; so calls queue here, in order, and the
// caller waits in its event loop (the window keeps working) until its call is
// done. The thread lives while anyone holds it; hid_init and hid_exit run on it.
// Its end waits for a call under way as long as the platform's calls may take
// (device/StuckCall.h).
class HidIoThread : public IoThread {
public:
    // The thread shared by everything that talks to hidapi.
    static std::shared_ptr<HidIoThread> shared();

    HidIoThread();
};
