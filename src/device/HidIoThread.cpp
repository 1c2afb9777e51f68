#include "device/HidIoThread.h"

#include "device/StuckCall.h"

#include <hidapi.h>
#include <mutex>

namespace {

// hidapi's global state must never be used by two threads, not even while one
// I/O thread winds down and the next one starts.
std::mutex& hidapiOwner() {
    static std::mutex owner;
    return owner;
}

} // namespace

std::shared_ptr<HidIoThread> HidIoThread::shared() {
    static std::mutex mutex;
    static std::weak_ptr<HidIoThread> current;
    std::lock_guard lock(mutex);
    if (auto thread = current.lock())
        return thread;
    auto thread = std::make_shared<HidIoThread>();
    current = thread;
    return thread;
}

HidIoThread::HidIoThread()
    : IoThread(
          [](const std::function<void()>& jobLoop) {
              std::lock_guard owner(hidapiOwner());
              hid_init();
              jobLoop();
              hid_exit();
          },
          stuckCallLetGoMs()) {}
