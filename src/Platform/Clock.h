#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

namespace Quorvel {

// The time as a part reads it, handed to the part so that a test can set it: the one shape of an
// injected clock. Both readings are this system's unless a test gives its own; a part reads the
// one it needs.
struct Clock {
    // Time that only goes forward, for waits, intervals and limits.
    std::function<std::chrono::steady_clock::time_point()> steady = [] {
        return std::chrono::steady_clock::now();
    };
    // The date and time in UTC, for what is kept, shown or compared with a file's time.
    std::function<QDateTime()> utc = [] { return QDateTime::currentDateTimeUtc(); };
};

} // namespace Quorvel
