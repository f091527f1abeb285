#include "Platform/Desktop/RecentCallerApplication.h"

namespace Quorvel {

RecentCallerApplication::RecentCallerApplication(Read read, std::chrono::milliseconds freshFor,
                                                 Clock clock)
    : m_read(std::move(read)), m_freshFor(freshFor), m_clock(std::move(clock))
{}

std::optional<DesktopEntry> RecentCallerApplication::find(qint64 pid)
{
    const auto now = m_clock.steady();
    if (!m_applications || now - m_readAt >= m_freshFor) {
        m_applications.emplace(m_read());
        m_readAt = now;
    }
    return m_applications->find(pid);
}

} // namespace Quorvel
