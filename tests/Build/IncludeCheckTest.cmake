# The cases of the check each module's includes pass before it is compiled, run as a script:
#   cmake -DCHECK=.../QuorvelCheckIncludes.cmake -DSCRATCH=folder -P IncludeCheckTest.cmake
# A small tree of three modules: Base, Low (uses Base) and High (uses Low), and a folder Loose
# whose header no module lists. Each case writes one file of Low, runs the check on Low and says
# whether the build must go on, and what the refusal must name.
file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${SCRATCH}/src/Base/Value.h "#pragma once\n")
file(WRITE ${SCRATCH}/src/Low/Other.h "#pragma once\n")
file(WRITE ${SCRATCH}/src/Low/Part/Inner.h "#pragma once\n")
file(WRITE ${SCRATCH}/src/High/Window.h "#include \"Low/Other.h\"\n")
file(WRITE ${SCRATCH}/src/Loose/Loose.h "#pragma once\n")
set(failures 0)

function(check_case name text expectPass expectSaid)
    set(file src/Low/Part/${name}.cpp)
    file(WRITE ${SCRATCH}/${file} "${text}")
    file(WRITE ${SCRATCH}/modules.txt
         "Base\tBase\tsrc/Base/Value.h\n"
         "Low\tLow Base\tsrc/Low/Other.h src/Low/Part/Inner.h ${file}\n"
         "High\tHigh Low Base\tsrc/High/Window.h\n")
    set(stamp ${SCRATCH}/${name}.checked)
    file(REMOVE ${stamp})
    execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE=Low -DMAP=${SCRATCH}/modules.txt
        -DPROJECT=${SCRATCH} -DSTAMP=${stamp} -P ${CHECK}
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

# What a module may include, however written.
check_case(OwnAndBelow "#include \"Low/Other.h\"\n#include \"Base/Value.h\"\n" TRUE "")
check_case(BesideIt "#include \"Inner.h\"\n#include \"../Other.h\"\n" TRUE "")
check_case(BelowInBrackets "#include <Base/Value.h>\n" TRUE "")
check_case(SystemAndQt "#include <QString>\n#include <sys/types.h>\n#include \"QtCore/QString\"\n"
           TRUE "")
check_case(NoFolder "#include \"moc_Other.cpp\"\n#include \"support/Helper.h\"\n" TRUE "")
check_case(CommentedOut "// #include \"High/Window.h\"\n" TRUE "")
# What it may not, and what the refusal says.
check_case(UpALayer "#include \"Base/Value.h\"\n#include \"High/Window.h\"\n" FALSE
           "src/Low/Part/UpALayer.cpp includes \"High/Window.h\";module High;only of Low, Base: from src/Low, src/Base")
check_case(UpALayerInBrackets "#include <High/Window.h>\n" FALSE
           "includes \"High/Window.h\", which is src/High/Window.h of the module High")
check_case(UpALayerRelative "#include \"../../High/Window.h\"\n" FALSE
           "includes \"../../High/Window.h\", which is src/High/Window.h of the module High")
check_case(SpacedDirective "  #  include \"High/Window.h\"\n" FALSE "High/Window.h")
check_case(MissingHeaderUpALayer "#include \"High/Gone.h\"\n" FALSE
           "includes \"High/Gone.h\" of the module in src/High")
check_case(InNoModule "#include \"Loose/Loose.h\"\n" FALSE
           "src/Loose/Loose.h, a file no module lists")
check_case(RelativeInNoModule "#include \"../../Loose/Loose.h\"\n" FALSE
           "src/Loose/Loose.h, a file no module lists")

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) failed")
endif()
