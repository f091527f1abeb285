# What the program keeps because a peer or another program named it is kept by Platform's
# BoundedCache, the one cache with a budget that counts its keys: no other source under src/ makes
# a QCache, or a process-wide table keyed by text that only grows. Run as a script:
#   cmake -DPROJECT=... -P OneCacheTest.cmake
# Before, the drawn symbols were kept in a static table under the icon names a host sent: a host
# sending new 32 KiB names grew the remote by 6 MB a second.
file(GLOB_RECURSE sources RELATIVE ${PROJECT} ${PROJECT}/src/*.h ${PROJECT}/src/*.cpp)
list(REMOVE_ITEM sources src/Platform/Memory/BoundedCache.h)
set(found)
foreach(source IN LISTS sources)
    file(STRINGS ${PROJECT}/${source} lines
         REGEX "QCache<|static[ \t]+(QHash|QMap|std::map|std::unordered_map)<[ \t]*QString[ \t]*,")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        # A constant table (a name to its symbol) is written out in the source, not grown.
        if(line MATCHES "^static[ \t]+const[ \t]")
            continue()
        endif()
        string(APPEND found "  ${source}: ${line}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Caches of another kind than Platform/Memory/BoundedCache.h's:\n${found}"
                        "Keep what a peer or program named in a BoundedCache.")
endif()
