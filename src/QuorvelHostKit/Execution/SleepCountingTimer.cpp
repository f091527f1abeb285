#include "QuorvelHostKit/Execution/SleepCountingTimer.h"

#include "QuorvelHostKit/Execution/DescriptorWatcher.h"
#include "QuorvelHostKit/HostKitLogging.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Quorvel {

namespace {

constexpr long nanosecondsPerMillisecond = 1'000'000;

} // namespace

SleepCountingTimer::SleepCountingTimer(QObject *parent) : QObject(parent)
{
    m_fallback.setSingleShot(true);
    m_fallback.setTimerType(Qt::PreciseTimer);
    connect(&m_fallback, &QTimer::timeout, this, &SleepCountingTimer::expired);
    m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0 && !DescriptorWatcher::instance().watch(m_fd, [this] { expired(); })) {
        ::close(m_fd);
        m_fd = -1;
        errno = EBADF;
    }
    if (m_fd < 0) {
        qCWarning(lcStateMonitor, "Waiting on a clock that stops while the computer sleeps: %s",
                  qUtf8Printable(qt_error_string(errno)));
    }
}

SleepCountingTimer::~SleepCountingTimer()
{
    if (m_fd >= 0) {
        DescriptorWatcher::instance().unwatch(m_fd);
        ::close(m_fd);
    }
}

void SleepCountingTimer::start(std::chrono::milliseconds duration)
{
    m_active = true;
    if (m_fd < 0) {
        m_fallback.start(duration);
        return;
    }
    const auto milliseconds = std::max<std::chrono::milliseconds::rep>(0, duration.count());
    itimerspec due{};
    due.it_value.tv_sec = time_t(milliseconds / 1000);
    due.it_value.tv_nsec = long(milliseconds % 1000) * nanosecondsPerMillisecond;
    // A zero time disarms a timerfd, so a wait asked to end at once is armed for a millisecond:
    // a nanosecond was shortened to zero by tools that scale the clock (they divide each time
    // handed to the kernel), and that wait never ended.
    if (milliseconds == 0)
        due.it_value.tv_nsec = nanosecondsPerMillisecond;
    if (::timerfd_settime(m_fd, 0, &due, nullptr) != 0) {
        // Never seen with a descriptor of our own and a valid time; waiting on the ordinary
        // timer still keeps the wait from being lost.
        m_fallback.start(duration);
    }
}

void SleepCountingTimer::stop()
{
    m_active = false;
    m_fallback.stop();
    if (m_fd >= 0) {
        const itimerspec disarmed{};
        ::timerfd_settime(m_fd, 0, &disarmed, nullptr);
    }
}

void SleepCountingTimer::expired()
{
    if (m_fd >= 0) {
        // Nothing to read: a wait restarted or stopped after it ended and before this turn.
        std::uint64_t expirations = 0;
        if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
            return;
    }
    if (!m_active)
        return;
    m_active = false;
    emit timeout();
}

} // namespace Quorvel
