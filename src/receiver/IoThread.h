#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// A thread on which device calls run one after another, in order, while the
// calling (UI) thread waits for each result in its event loop: a call to a
// device that stopped answering may block for seconds, and the window keeps
// working meanwhile.
class IoThread {
public:
    // `body`, when given, runs on the thread around its job loop (set-up and
    // tear-down of a library that must live on that thread).
    using Body = std::function<void(const std::function<void()>& jobLoop)>;
    // `letGoMs`: how long the destructor waits for the thread to finish its
    // jobs before it lets the thread finish on its own (negative: as long as
    // it takes). A thread let go of keeps what it needs alive itself.
    explicit IoThread(Body body = {}, int letGoMs = -1);
    virtual ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    // Queues `job` without waiting for it.
    void post(std::function<void()> job);

    // Runs `job` on the I/O thread and returns its result. The calling thread
    // processes its events meanwhile (a handler may make a call of its own, which
    // queues behind this one); it never spins. When its event loop is being shut
    // down, the caller blocks until the job is done instead. An exception the job
    // throws reaches the caller.
    template <typename Job> auto call(Job job) -> decltype(job());

    // As call(), but the job may run at most `boundMs` on the thread, counted
    // from its own start there: a job queued behind a slow one waits its turn and
    // still gets its whole bound. The caller gives up (nullopt) when its job has
    // run past the bound, or when the job ahead of it has: a device stuck in one
    // call does not answer the next either. A job given up while queued never
    // runs; one already running finishes on the thread with its result dropped.
    template <typename Job> auto callWithin(int boundMs, Job job) -> std::optional<decltype(job())>;

private:
    using Clock = std::chrono::steady_clock;
    struct Waiter {
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        bool abandoned = false;
        QEventLoop* loop = nullptr; // valid while set; cleared by the caller before it leaves
    };
    template <typename Job> auto start(Job job, const std::shared_ptr<Waiter>& waiter);
    // True when the job was done within `boundMs` (negative: no bound).
    bool await(const std::shared_ptr<Waiter>& waiter, int boundMs);
    // When a caller with `boundMs` stops waiting, judged by the job running now
    // (its own or the one ahead of it): that job's start plus the bound.
    Clock::time_point giveUpAt(int boundMs);
    static void finish(Waiter& waiter);
    // What the thread shares with this object, held by both.
    struct Queue {
        std::mutex mutex;
        std::condition_variable queued;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
        bool busy = false;           // a job is running
        Clock::time_point busySince; // when it started
        bool ended = false;          // the thread is done
        std::condition_variable endedChanged;
    };
    static void runJobs(Queue& queue);

    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
    int m_letGoMs;
    std::thread m_thread;
};

template <typename Job> auto IoThread::start(Job job, const std::shared_ptr<Waiter>& waiter) {
    using Result = decltype(job());
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    post([waiter, outcome, job = std::move(job)]() mutable {
        {
            // A caller that gave up does not want its call made any more.
            std::lock_guard lock(waiter->mutex);
            if (waiter->abandoned)
                return;
        }
        try {
            outcome->value.emplace(job());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        finish(*waiter);
    });
    return outcome;
}

template <typename Job> auto IoThread::call(Job job) -> decltype(job()) {
    auto waiter = std::make_shared<Waiter>();
    auto outcome = start(std::move(job), waiter);
    await(waiter, -1);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

template <typename Job> auto IoThread::callWithin(int boundMs, Job job) -> std::optional<decltype(job())> {
    auto waiter = std::make_shared<Waiter>();
    auto outcome = start(std::move(job), waiter);
    if (!await(waiter, boundMs < 0 ? 0 : boundMs))
        return std::nullopt;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(outcome->value);
}
