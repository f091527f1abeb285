#include "Platform/Memory/MallocArenas.h"

#include <atomic>
#include <chrono>
#include <malloc.h>

namespace Quorvel {

void keepMallocLean()
{
    constexpr int arenas = 2;
    mallopt(M_ARENA_MAX, arenas);
    // Setting the threshold at all keeps glibc from raising it.
    constexpr int mappedFrom = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    // The free top of the heap is given back once it passes 1 MiB.
    constexpr int trimFrom = 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, trimFrom);
}

void giveBackFreedMemory()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto interval = std::chrono::milliseconds(50);
    static std::atomic<Clock::rep> last{0};
    const Clock::rep now = Clock::now().time_since_epoch().count();
    Clock::rep before = last.load();
    if (before != 0 && now - before < Clock::duration(interval).count())
        return;
    // One thread at a time, the one that moved the time on.
    if (!last.compare_exchange_strong(before, now))
        return;
    malloc_trim(0);
}

} // namespace Quorvel
