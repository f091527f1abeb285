#pragma once

#include "Platform/Clock.h"
#include "Platform/Desktop/CallerApplication.h"
#include "Platform/Memory/BoundedCache.h"

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

// Finds the installed application behind a caller (CallerApplication) with the installed
// applications as read at most freshFor ago. Reading them looks every entry's program up on PATH
// and reads its scripts' first lines: done for each link, a program opening links a thousand
// times a second held the event loop for a fifth of a second. An application installed a moment
// ago is found a moment later.
// What a caller was found to be is kept as long as that reading, by its process id and the
// process's start (the kernel's, so that a later process given the same id is looked at anew):
// the caller's process and its parents are each a few files read, and a program opening links
// without end is one caller. A caller whose parents change meanwhile (one of them ended) is told
// as it was, for at most as long as a newly installed application goes unseen.
class RecentCallerApplication {
public:
    using Read = std::function<CallerApplication()>;
    static constexpr std::chrono::milliseconds defaultFreshFor{std::chrono::seconds(2)};
    // Room for what callers were found to be: a few hundred callers' entries, far more than
    // programs open links at once.
    static constexpr qsizetype keptCallersBytes = 256 * 1024;

    explicit RecentCallerApplication(Read read,
                                     std::chrono::milliseconds freshFor = defaultFreshFor,
                                     Clock clock = {});

    std::optional<DesktopEntry> find(qint64 pid);

private:
    // What one caller was found to be, and the start of the process it was.
    struct Found {
        quint64 start = 0;
        std::optional<DesktopEntry> entry;
    };

    Read m_read;
    std::chrono::milliseconds m_freshFor;
    Clock m_clock;
    std::optional<CallerApplication> m_applications;
    std::chrono::steady_clock::time_point m_readAt;
    BoundedCache<qint64, Found> m_found{keptCallersBytes};
};

} // namespace Quorvel
