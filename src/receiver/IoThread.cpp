#include "receiver/IoThread.h"

IoThread::IoThread(Body body)
    : m_thread([this, body = std::move(body)] {
          if (body)
              body([this] { runJobs(); });
          else
              runJobs();
      }) {}

IoThread::~IoThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_one();
    m_thread.join();
}

void IoThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_queued.notify_one();
}

void IoThread::finish(Waiter& waiter) {
    std::lock_guard lock(waiter.mutex);
    waiter.done = true;
    if (waiter.loop) {
        QEventLoop* loop = waiter.loop;
        QMetaObject::invokeMethod(
            loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
    }
    waiter.doneChanged.notify_all();
}

IoThread::Clock::time_point IoThread::giveUpAt(int boundMs) {
    std::lock_guard lock(m_mutex);
    // Between two jobs the next one is about to start: the bound runs from now.
    return (m_busy ? m_busySince : Clock::now()) + std::chrono::milliseconds(boundMs);
}

bool IoThread::await(const std::shared_ptr<Waiter>& waiter, int boundMs) {
    const auto isDone = [&] {
        std::lock_guard lock(waiter->mutex);
        return waiter->done;
    };
    // Without an application object there is no event loop to keep running.
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        bool done = false;
        {
            std::lock_guard lock(waiter->mutex);
            done = waiter->done;
            if (!done)
                waiter->loop = &loop;
        }
        if (!done) {
            // The bound is looked at again whenever it may have run out; a job
            // that started meanwhile has its own start to count from.
            QTimer bound;
            bound.setSingleShot(true);
            bound.setTimerType(Qt::PreciseTimer);
            // False when the bound has run out already.
            const auto arm = [&] {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(giveUpAt(boundMs) - Clock::now());
                if (left.count() <= 0)
                    return false;
                bound.start(left);
                return true;
            };
            bool expired = false;
            if (boundMs >= 0) {
                QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
                    if (isDone() || !arm())
                        loop.quit();
                });
                expired = !arm();
            }
            if (!expired)
                loop.exec(); // left by finish(), by the bound, or early when the application quits
        }
        std::lock_guard lock(waiter->mutex);
        waiter->loop = nullptr;
    }
    std::unique_lock lock(waiter->mutex);
    if (boundMs < 0) {
        waiter->doneChanged.wait(lock, [&] { return waiter->done; });
        return true;
    }
    while (!waiter->done) {
        lock.unlock();
        const auto deadline = giveUpAt(boundMs);
        lock.lock();
        if (Clock::now() >= deadline) {
            if (waiter->done)
                break;
            waiter->abandoned = true;
            return false;
        }
        waiter->doneChanged.wait_until(lock, deadline, [&] { return waiter->done; });
    }
    return true;
}

void IoThread::runJobs() {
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
            m_busy = true;
            m_busySince = Clock::now();
        }
        job();
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        // `job` is destroyed here, on this thread, with whatever it captured.
    }
}
