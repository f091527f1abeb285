#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <signal.h>
#include <sys/types.h>

namespace Quorvel {

// A test's own bus daemon stopped (SIGSTOP) until resumed: like a bus flooded by another
// program, it answers nothing meanwhile. A watchdog thread resumes it after a while, so that code
// that waits for the bus on the test's thread comes back, late, to fail the test. Only ever for
// the daemon of a private bus the test started (or its sandbox did), never the machine's.
class StoppedBus {
public:
    static constexpr std::chrono::seconds watchdogAfter{5};

    // The daemon of the session bus this process is on (in a test, its sandbox's own); 0 when
    // the bus does not say.
    static qint64 sessionDaemon()
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        return bus ? qint64(bus->servicePid(QStringLiteral("org.freedesktop.DBus")).value()) : 0;
    }

    explicit StoppedBus(qint64 daemon) : m_daemon(pid_t(daemon))
    {
        ::kill(m_daemon, SIGSTOP);
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_resumed.wait_for(lock, watchdogAfter, [this] { return m_done; });
            ::kill(m_daemon, SIGCONT);
        });
    }
    ~StoppedBus() { resume(); }
    StoppedBus(const StoppedBus &) = delete;
    StoppedBus &operator=(const StoppedBus &) = delete;

    void resume()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_resumed.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
    }

private:
    pid_t m_daemon;
    std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_done = false;
    std::thread m_watchdog;
};

} // namespace Quorvel
