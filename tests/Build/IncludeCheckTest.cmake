# The check each module's includes pass before it is compiled, run as a script:
#   cmake -DCHECK=.../QuorvelCheckIncludes.cmake -DSCRATCH=folder -P IncludeCheckTest.cmake
# Each case writes one file of a module "Low" that may use "Base", runs the check on it and says
# whether the build must go on, and what the refusal must name.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/src/Low)
set(failures 0)

function(check_case name text expectPass expectSaid)
    file(WRITE ${SCRATCH}/src/Low/${name}.cpp "${text}")
    set(stamp ${SCRATCH}/${name}.checked)
    file(REMOVE ${stamp})
    execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE=Low "-DALLOWED=Low|Base"
        "-DFOLDERS=Low|Base|High" -DFILES=src/Low/${name}.cpp -DPROJECT=${SCRATCH}
        -DSTAMP=${stamp} -P ${CHECK}
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE said)
    set(problem)
    if(expectPass AND (failed OR NOT EXISTS ${stamp}))
        set(problem "was refused: ${said}")
    elseif(NOT expectPass AND NOT failed)
        set(problem "was let through")
    elseif(NOT expectPass AND EXISTS ${stamp})
        set(problem "was refused but left its stamp, so the build would go on next time")
    elseif(NOT expectPass)
        string(REGEX REPLACE "[ \n]+" " " flat "${said}")
        foreach(fragment IN LISTS expectSaid)
            string(FIND "${flat}" "${fragment}" at)
            if(at EQUAL -1)
                set(problem "was refused without naming '${fragment}': ${said}")
            endif()
        endforeach()
    endif()
    if(problem)
        message(SEND_ERROR "${name} ${problem}")
        math(EXPR count "${failures} + 1")
        set(failures ${count} PARENT_SCOPE)
    endif()
endfunction()

check_case(OwnAndBelow "#include \"Low/Other.h\"\n#include \"Base/Value.h\"\n" TRUE "")
check_case(SystemAndQt "#include <QString>\n#include <sys/types.h>\n#include \"QtCore/QString\"\n"
           TRUE "")
check_case(NoFolder "#include \"moc_Other.cpp\"\n#include \"support/Helper.h\"\n" TRUE "")
check_case(UpALayer "#include \"Base/Value.h\"\n#include \"High/Window.h\"\n" FALSE
           "src/Low/UpALayer.cpp includes \"High/Window.h\";src/High;from src/Low, src/Base")
check_case(SpacedDirective "  #  include \"High/Window.h\"\n" FALSE "High/Window.h")
check_case(CommentedOut "// #include \"High/Window.h\"\n" TRUE "")

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) failed")
endif()
