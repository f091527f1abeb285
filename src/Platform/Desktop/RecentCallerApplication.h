#pragma once

#include "Platform/Clock.h"
#include "Platform/Desktop/CallerApplication.h"

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

// Finds the installed application behind a caller (CallerApplication) with the installed
// applications as read at most freshFor ago. Reading them looks every entry's program up on PATH
// and reads its scripts' first lines: done for each link, a program opening links a thousand
// times a second held the event loop for a fifth of a second. An application installed a moment
// ago is found a moment later.
class RecentCallerApplication {
public:
    using Read = std::function<CallerApplication()>;
    static constexpr std::chrono::milliseconds defaultFreshFor{std::chrono::seconds(2)};

    explicit RecentCallerApplication(Read read,
                                     std::chrono::milliseconds freshFor = defaultFreshFor,
                                     Clock clock = {});

    std::optional<DesktopEntry> find(qint64 pid);

private:
    Read m_read;
    std::chrono::milliseconds m_freshFor;
    Clock m_clock;
    std::optional<CallerApplication> m_applications;
    std::chrono::steady_clock::time_point m_readAt;
};

} // namespace Quorvel
