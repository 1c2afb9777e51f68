#include "device/HidIoThread.h"

#include <hidapi.h>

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

HidIoThread::HidIoThread() : m_thread([this] { run(); }) {}

HidIoThread::~HidIoThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_one();
    m_thread.join();
}

void HidIoThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_queued.notify_one();
}

void HidIoThread::finish(Waiter& waiter) {
    std::lock_guard lock(waiter.mutex);
    waiter.done = true;
    if (waiter.loop) {
        QEventLoop* loop = waiter.loop;
        QMetaObject::invokeMethod(
            loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
    }
    waiter.doneChanged.notify_all();
}

void HidIoThread::run() {
    std::lock_guard owner(hidapiOwner());
    hid_init();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Jobs queued before the stop still run: a device closed on its way
            // out must really be closed.
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        // `job` is destroyed here, on this thread, with whatever it captured.
    }
    hid_exit();
}
