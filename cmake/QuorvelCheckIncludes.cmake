# The one check of the module map on a module's includes. The build runs it before a module is
# compiled (see quorvel_check_includes in QuorvelLayers.cmake); IncludeCheckTest runs its cases.
#   MODULE   the module whose files are checked
#   MAP      the map configuring wrote: one module a line, its name, the modules it may include
#            (itself and all it uses, directly or not), its files and the headers kept out of it,
#            tab-separated, the items separated by spaces, paths relative to PROJECT
#   PROJECT  the project's folder
#   STAMP    written when every include is allowed
#
# Every include a file of the module writes is followed to the file of the project it names, however
# it is written: in quotes or in angle brackets, from the module's folder or relative to the file
# ("../../QuorvelClientUI/RunNotice.h"). The module that lists that file must be one the module may
# include; a file of src/ that no module lists is refused as well. A name that reaches no file of
# the project is a header of Qt, the system or another library, unless it starts with a module's
# folder (a header of the project that is not there), which must then be a folder it may include.
# A header kept out of the module (QUORVEL_KEPT_OUT) is refused however it is reached: named by
# one of the module's files or by a header of the project that one of them includes, at any depth.
cmake_policy(VERSION 3.25)

file(STRINGS ${MAP} mapLines)
set(modules)
set(folders)
foreach(line IN LISTS mapLines)
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    if(count LESS 3 OR count GREATER 4)
        continue()
    endif()
    list(GET fields 0 name)
    list(GET fields 1 reach)
    list(GET fields 2 files)
    set(keptOut)
    if(count EQUAL 4)
        list(GET fields 3 keptOut)
    endif()
    separate_arguments(reach UNIX_COMMAND "${reach}")
    separate_arguments(files UNIX_COMMAND "${files}")
    separate_arguments(keptOut UNIX_COMMAND "${keptOut}")
    list(APPEND modules ${name})
    set(reach_${name} ${reach})
    set(files_${name} ${files})
    set(keptOut_${name} ${keptOut})
    foreach(file IN LISTS files)
        list(APPEND "owners_${file}" ${name})
        if(file MATCHES "^src/([^/]+)/")
            list(APPEND folders ${CMAKE_MATCH_1})
            list(APPEND "folderModules_${CMAKE_MATCH_1}" ${name})
        endif()
    endforeach()
endforeach()
if(NOT MODULE IN_LIST modules)
    message(FATAL_ERROR "${MODULE} is not in ${MAP}")
endif()
list(REMOVE_DUPLICATES folders)

set(allowedFolders)
foreach(reached IN LISTS reach_${MODULE})
    foreach(file IN LISTS files_${reached})
        if(file MATCHES "^src/([^/]+)/")
            list(APPEND allowedFolders ${CMAKE_MATCH_1})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES allowedFolders)

# The includes of a file, each as "quoted|name" (quoted TRUE or FALSE).
function(includes_of file out)
    file(STRINGS ${PROJECT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    set(found)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
            set(quoted FALSE)
            if(CMAKE_MATCH_1 STREQUAL "\"")
                set(quoted TRUE)
            endif()
            list(APPEND found "${quoted}|${CMAKE_MATCH_2}")
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The file of the project an include of `file` names, if any: beside the file first for a quoted
# name, as the compiler looks, then from src/.
function(resolve_include file quoted name out)
    set(target)
    cmake_path(GET file PARENT_PATH beside)
    if(quoted)
        cmake_path(APPEND beside ${name} OUTPUT_VARIABLE candidate)
        cmake_path(NORMAL_PATH candidate)
        if(EXISTS ${PROJECT}/${candidate} AND NOT IS_DIRECTORY ${PROJECT}/${candidate})
            set(target ${candidate})
        endif()
    endif()
    if(NOT target)
        set(srcFolder src)
        cmake_path(APPEND srcFolder ${name} OUTPUT_VARIABLE candidate)
        cmake_path(NORMAL_PATH candidate)
        if(candidate MATCHES "^src/" AND EXISTS ${PROJECT}/${candidate}
           AND NOT IS_DIRECTORY ${PROJECT}/${candidate})
            set(target ${candidate})
        endif()
    endif()
    set(${out} ${target} PARENT_SCOPE)
endfunction()

# One include of `file`, an entry of includes_of: the name it is written with and the file of the
# project that name reaches, empty when it reaches none.
function(read_include file entry nameOut targetOut)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 quoted)
    list(GET parts 1 name)
    resolve_include(${file} ${quoted} ${name} target)
    set(${nameOut} "${name}" PARENT_SCOPE)
    set(${targetOut} "${target}" PARENT_SCOPE)
endfunction()

# The kept-out header that `start`, a file of the project, reaches through the headers of the
# project it includes, at any depth, with the way there ("a.h, which includes b.h"); empty when it
# reaches none. What each header reaches is kept for the files that include it too.
function(kept_out_reached start out)
    get_property(known GLOBAL PROPERTY "reaches_${start}" SET)
    if(known)
        get_property(way GLOBAL PROPERTY "reaches_${start}")
        set(${out} "${way}" PARENT_SCOPE)
        return()
    endif()
    # Marked first, so that headers including each other end the walk.
    set_property(GLOBAL PROPERTY "reaches_${start}" "")
    set(way)
    if(start IN_LIST keptOut_${MODULE})
        set(way "${start}")
    else()
        includes_of(${start} includes)
        foreach(entry IN LISTS includes)
            read_include(${start} "${entry}" name target)
            if(target)
                kept_out_reached(${target} below)
                if(below)
                    set(way "${start}, which includes ${below}")
                    break()
                endif()
            endif()
        endforeach()
    endif()
    set_property(GLOBAL PROPERTY "reaches_${start}" "${way}")
    set(${out} "${way}" PARENT_SCOPE)
endfunction()

set(broken)
foreach(file IN LISTS files_${MODULE})
    includes_of(${file} includes)
    foreach(entry IN LISTS includes)
        read_include(${file} "${entry}" name target)

        if(target)
            set(owners ${owners_${target}})
            if(NOT owners)
                if(target MATCHES "^src/")
                    string(APPEND broken
                           "  ${file} includes \"${name}\", which is ${target}, a file no module "
                           "lists\n")
                endif()
                continue()
            endif()
            set(reachable FALSE)
            foreach(owner IN LISTS owners)
                if(owner IN_LIST reach_${MODULE})
                    set(reachable TRUE)
                endif()
            endforeach()
            if(NOT reachable)
                list(GET owners 0 owner)
                string(APPEND broken "  ${file} includes \"${name}\", which is ${target} of the "
                                     "module ${owner}\n")
            elseif(keptOut_${MODULE})
                kept_out_reached(${target} way)
                if(way)
                    string(APPEND broken "  ${file} includes \"${name}\": ${way}, a header kept "
                                         "out of ${MODULE}\n")
                endif()
            endif()
        elseif(name MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST folders
               AND NOT CMAKE_MATCH_1 IN_LIST allowedFolders)
            string(APPEND broken "  ${file} includes \"${name}\" of the module in "
                                 "src/${CMAKE_MATCH_1}\n")
        endif()
    endforeach()
endforeach()

if(broken)
    list(TRANSFORM allowedFolders PREPEND "src/")
    list(JOIN allowedFolders ", " allowedText)
    list(JOIN reach_${MODULE} ", " reachText)
    set(keptText)
    if(keptOut_${MODULE})
        list(JOIN keptOut_${MODULE} ", " keptList)
        set(keptText " It keeps ${keptList} out of ${MODULE} (QUORVEL_KEPT_OUT says why).")
    endif()
    message(FATAL_ERROR "${MODULE} includes headers it may not use:\n${broken}"
                        "cmake/QuorvelLayers.cmake lets ${MODULE} include headers only of "
                        "${reachText}: from ${allowedText}.${keptText}")
endif()
file(WRITE ${STAMP} "")
