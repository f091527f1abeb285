# A part that lets a test set the time takes Platform's Clock, the one shape of an injected clock:
# no other source under src/ holds a function that answers a time. Run as a script:
#   cmake -DPROJECT=... -P OneClockTest.cmake
# Before, six parts took six shapes (a steady time point, nanoseconds since some moment, a local
# or a UTC date), each set up and faked its own way.
file(GLOB_RECURSE sources RELATIVE ${PROJECT} ${PROJECT}/src/*.h ${PROJECT}/src/*.cpp)
list(REMOVE_ITEM sources src/Platform/Clock.h)
set(shapes)
foreach(source IN LISTS sources)
    file(STRINGS ${PROJECT}/${source} lines
         REGEX "function<[ \t]*(QDateTime|QTime|QDate|std::chrono::[A-Za-z_:]+)[ \t]*\\([ \t]*\\)[ \t]*>")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        string(APPEND shapes "  ${source}: ${line}\n")
    endforeach()
endforeach()
if(shapes)
    message(FATAL_ERROR "Clocks of another shape than Platform/Clock.h's Clock:\n${shapes}"
                        "Take a Clock and read its steady or its utc time.")
endif()
