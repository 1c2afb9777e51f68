#include "receiver/IoThread.h"

IoThread::IoThread(Body body, int letGoMs)
    : m_letGoMs(letGoMs), m_thread([queue = m_queue, body = std::move(body)] {
          if (body)
              body([&queue] { runJobs(*queue); });
          else
              runJobs(*queue);
          {
              std::lock_guard lock(queue->mutex);
              queue->ended = true;
          }
          queue->endedChanged.notify_all();
      }) {}

IoThread::~IoThread() {
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->stopping = true;
    }
    m_queue->queued.notify_one();
    if (m_letGoMs >= 0) {
        std::unique_lock lock(m_queue->mutex);
        if (!m_queue->endedChanged.wait_for(lock, std::chrono::milliseconds(m_letGoMs),
                                            [this] { return m_queue->ended; })) {
            // A job that does not come back: the thread ends whenever it does.
            m_thread.detach();
            return;
        }
    }
    m_thread.join();
}

void IoThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->jobs.push_back(std::move(job));
    }
    m_queue->queued.notify_one();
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
    std::lock_guard lock(m_queue->mutex);
    // Between two jobs the next one is about to start: the bound runs from now.
    return (m_queue->busy ? m_queue->busySince : Clock::now()) + std::chrono::milliseconds(boundMs);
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

void IoThread::runJobs(Queue& queue) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue.mutex);
            queue.queued.wait(lock, [&queue] { return queue.stopping || !queue.jobs.empty(); });
            // Jobs queued before the stop still run: a device closed on its way
            // out must really be closed.
            if (queue.jobs.empty())
                break;
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
            queue.busy = true;
            queue.busySince = Clock::now();
        }
        job();
        {
            std::lock_guard lock(queue.mutex);
            queue.busy = false;
        }
        // `job` is destroyed here, on this thread, with whatever it captured.
    }
}
