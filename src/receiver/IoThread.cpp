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

bool IoThread::await(const std::shared_ptr<Waiter>& waiter, int boundMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs < 0 ? 0 : boundMs);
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
            QTimer bound;
            if (boundMs >= 0) {
                bound.setSingleShot(true);
                bound.setTimerType(Qt::PreciseTimer);
                QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
                bound.start(boundMs);
            }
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
    if (!waiter->doneChanged.wait_until(lock, deadline, [&] { return waiter->done; })) {
        waiter->abandoned = true;
        return false;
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
        }
        job();
        // `job` is destroyed here, on this thread, with whatever it captured.
    }
}
