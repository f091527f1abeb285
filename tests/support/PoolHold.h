#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace Quorvel::Testing {

// Holds every thread of Qt's pool until released (or gone), so that work put aside waits: what
// comes meanwhile comes while it waits.
class PoolHold {
public:
    PoolHold() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([started = m_started, go = m_go] {
                started->release();
                go->acquire();
            });
        }
    }
    ~PoolHold() { release(); }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

    // Every thread is held.
    bool holding(std::chrono::milliseconds limit)
    {
        return m_started->tryAcquire(m_threads, int(limit.count()));
    }
    // From any thread; once.
    void release()
    {
        if (!m_released.exchange(true))
            m_go->release(m_threads);
    }
    // Calls work with every thread held. Should work wait for the pool, the pool is let go after
    // limit, so that the test ends: false then.
    bool whileHeld(const std::function<void()> &work, std::chrono::milliseconds limit)
    {
        QSemaphore done;
        std::atomic<bool> letGo = false;
        std::thread watchdog([&] {
            if (!done.tryAcquire(1, int(limit.count()))) {
                letGo = true;
                release();
            }
        });
        work();
        done.release();
        watchdog.join();
        return !letGo;
    }

private:
    int m_threads;
    std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_go = std::make_shared<QSemaphore>();
    std::atomic<bool> m_released = false;
};

} // namespace Quorvel::Testing
