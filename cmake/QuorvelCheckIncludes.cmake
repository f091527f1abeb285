# The one check of the module map on a module's includes. The build runs it before a module is
# compiled (see quorvel_check_includes in QuorvelLayers.cmake); IncludeCheckTest runs its cases.
#   MODULE   the module whose files are checked
#   MAP      the map configuring wrote: one module a line, its name, the modules it may include
#            (itself and all it uses, directly or not) and its files, tab-separated, the items
#            separated by spaces, paths relative to PROJECT
#   PROJECT  the project's folder
#   STAMP    written when every include is allowed
#
# Every include a file of the module writes is followed to the file of the project it names, however
# it is written: in quotes or in angle brackets, from the module's folder or relative to the file
# ("../../QuorvelClientUI/RunNotice.h"). The module that lists that file must be one the module may
# include; a file of src/ that no module lists is refused as well. A name that reaches no file of
# the project is a header of Qt, the system or another library, unless it starts with a module's
# folder (a header of the project that is not there), which must then be a folder it may include.
cmake_policy(VERSION 3.25)

file(STRINGS ${MAP} mapLines)
set(modules)
set(folders)
foreach(line IN LISTS mapLines)
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 3)
        continue()
    endif()
    list(GET fields 0 name)
    list(GET fields 1 reach)
    list(GET fields 2 files)
    separate_arguments(reach UNIX_COMMAND "${reach}")
    separate_arguments(files UNIX_COMMAND "${files}")
    list(APPEND modules ${name})
    set(reach_${name} ${reach})
    set(files_${name} ${files})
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

set(broken)
foreach(file IN LISTS files_${MODULE})
    file(STRINGS ${PROJECT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    cmake_path(GET file PARENT_PATH beside)
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
            continue()
        endif()
        set(quoted FALSE)
        if(CMAKE_MATCH_1 STREQUAL "\"")
            set(quoted TRUE)
        endif()
        set(name ${CMAKE_MATCH_2})
        # The file of the project the include names, if any: beside the file first for a quoted
        # name, as the compiler looks, then from src/.
        set(target)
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
    message(FATAL_ERROR "${MODULE} includes headers of modules it may not use:\n${broken}"
                        "cmake/QuorvelLayers.cmake lets ${MODULE} include headers only of "
                        "${reachText}: from ${allowedText}.")
endif()
file(WRITE ${STAMP} "")
