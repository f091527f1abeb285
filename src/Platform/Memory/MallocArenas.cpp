#include "Platform/Memory/MallocArenas.h"

#include <malloc.h>

namespace Quorvel {

void keepTwoMallocArenas()
{
    constexpr int arenas = 2;
    mallopt(M_ARENA_MAX, arenas);
}

} // namespace Quorvel
