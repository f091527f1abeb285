#include "Platform/Memory/MallocArenas.h"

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

} // namespace Quorvel
