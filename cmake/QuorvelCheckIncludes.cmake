# Run before a module is compiled (see quorvel_check_includes in QuorvelLayers.cmake):
# Lists come with "|" between their items.
#   MODULE   the module's name
#   ALLOWED  the folders of the modules it may use, its own among them
#   FOLDERS  every module's folder under src/
#   FILES    its files, relative to PROJECT
#   STAMP    written when every include is allowed
cmake_policy(VERSION 3.25)
foreach(list IN ITEMS ALLOWED FOLDERS FILES)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
set(broken)
foreach(file IN LISTS FILES)
    file(STRINGS ${PROJECT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
        string(REGEX MATCH "\"(([^\"/]+)/[^\"]*)\"" matched "${line}")
        set(header ${CMAKE_MATCH_1})
        set(folder ${CMAKE_MATCH_2})
        if(folder IN_LIST FOLDERS AND NOT folder IN_LIST ALLOWED)
            string(APPEND broken "  ${file} includes \"${header}\" of the module in src/${folder}\n")
        endif()
    endforeach()
endforeach()
if(broken)
    list(TRANSFORM ALLOWED PREPEND "src/")
    list(JOIN ALLOWED ", " allowedText)
    message(FATAL_ERROR "${MODULE} includes headers of modules it may not use:\n${broken}"
                        "cmake/QuorvelLayers.cmake lets ${MODULE} include headers only from "
                        "${allowedText}.")
endif()
file(WRITE ${STAMP} "")
