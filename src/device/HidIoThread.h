#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// The one thread on which every hid_* call of the program runs. hidapi keeps
// global state and is not thread-safe, and a call to a device that stopped
// answering can block for seconds; so calls queue here, in order, and the
// caller waits in its event loop (the window keeps working) until its call is
// done. The thread lives while anyone holds it; hid_init and hid_exit run on it.
class HidIoThread {
public:
    // The thread shared by everything that talks to hidapi.
    static std::shared_ptr<HidIoThread> shared();

    HidIoThread();
    ~HidIoThread();
    HidIoThread(const HidIoThread&) = delete;
    HidIoThread& operator=(const HidIoThread&) = delete;

    // Queues `job` without waiting for it.
    void post(std::function<void()> job);

    // Runs `job` on the I/O thread and returns its result. The calling thread
    // processes its events meanwhile (a handler may make a call of its own, which
    // queues behind this one); it never spins. When its event loop is being shut
    // down, the caller blocks until the job is done instead.
    template <typename Job> auto call(Job job) -> decltype(job());

private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        QEventLoop* loop = nullptr; // valid while set; cleared by the caller before it leaves
    };
    static void finish(Waiter& waiter);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

template <typename Job> auto HidIoThread::call(Job job) -> decltype(job()) {
    using Result = decltype(job());
    auto waiter = std::make_shared<Waiter>();
    auto result = std::make_shared<std::optional<Result>>();
    // Without an application object there is no event loop to keep running.
    std::optional<QEventLoop> loop;
    if (QCoreApplication::instance()) {
        loop.emplace();
        waiter->loop = &*loop;
    }
    post([waiter, result, job = std::move(job)]() mutable {
        result->emplace(job());
        finish(*waiter);
    });
    if (loop) {
        bool done = false;
        {
            std::lock_guard lock(waiter->mutex);
            done = waiter->done;
        }
        if (!done)
            loop->exec(); // left by finish(), or early when the application quits
        std::lock_guard lock(waiter->mutex);
        waiter->loop = nullptr;
    }
    std::unique_lock lock(waiter->mutex);
    waiter->doneChanged.wait(lock, [&] { return waiter->done; });
    return std::move(**result);
}
