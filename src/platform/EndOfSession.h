#pragma once

#include <functional>

class QObject;

// Calls `onEnd` from the event loop when the session ends or the program is
// told to stop from outside: SIGTERM (logout) and SIGINT on Linux; the
// session's end (logoff, shutdown) on Windows. The program then closes the
// ordinary way, so the settings are saved and the stop is logged, without
// waiting for a person: an open box is answered, a failed save goes to the log
// and to stderr. Installed before the window exists, so that an end during a
// start-up box ends the start. `owner` keeps what listens.
void closeOnSessionEnd(QObject* owner, const std::function<void()>& onEnd);
