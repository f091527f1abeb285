# The pages that describe the build agree with it, run as a script:
#   cmake -DPROJECT=folder -P MapDocsTest.cmake
# The module table of docs/ARCHITECTURE.md names each module of cmake/QuorvelLayers.cmake once,
# with the modules the map lets it use and a folder that exists; docs/decisions/README.md lists
# every decisions file and only files that exist; every decisions file that ARCHITECTURE.md or a
# decisions file names exists. The map is the source: a page that differs is what gets mended. Each check is first
# shown to catch what it is for, on small pages planted with one fault each.
cmake_minimum_required(VERSION 3.25)
include(${PROJECT}/cmake/QuorvelLayers.cmake)

# The lines of a page as a list; CMake's list separator and brackets are written out first.
function(page_lines text out)
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Adds one message, written in pieces, to the list MESSAGES of the calling function.
macro(say)
    string(CONCAT said ${ARGN})
    list(APPEND messages "${said}")
endmacro()

# Every name written in backticks in a piece of text, in its order.
function(quoted_names text out)
    string(REGEX MATCHALL "`[^`]+`" quoted "${text}")
    list(TRANSFORM quoted REPLACE "`" "")
    set(${out} ${quoted} PARENT_SCOPE)
endfunction()

# What differs between the module table in TEXT (the table whose header starts "| module") and
# the map written as the entries of QUORVEL_LAYERS are, one message each. A row is
#   | `Module` (its folder) | kind | holds | `Used`, `modules` or none |
# and folders are looked for under ROOT.
function(table_differences text layers root out)
    set(messages)
    set(mapped)
    foreach(entry IN LISTS layers)
        quorvel_layer_entry("${entry}" module uses)
        list(SORT uses)
        list(APPEND mapped ${module})
        set(map_${module} "${uses}")
    endforeach()

    page_lines("${text}" lines)
    set(inTable FALSE)
    set(rows)
    foreach(line IN LISTS lines)
        if(line MATCHES "^\\| *module")
            set(inTable TRUE)
            continue()
        endif()
        if(NOT inTable)
            continue()
        endif()
        if(NOT line MATCHES "^\\|")
            break()
        endif()
        if(line MATCHES "^\\|[-| ]+$")
            continue()
        endif()
        if(NOT line MATCHES "^\\|([^|]*)\\|[^|]*\\|[^|]*\\|([^|]*)\\|$")
            say("ARCHITECTURE.md's module table has a row without its four "
                                 "cells: ${line}")
            continue()
        endif()
        set(first "${CMAKE_MATCH_1}")
        quoted_names("${CMAKE_MATCH_2}" uses)
        list(SORT uses)
        quoted_names("${first}" names)
        list(LENGTH names count)
        if(NOT count EQUAL 1)
            say("ARCHITECTURE.md's module table has a row that names "
                                 "${count} modules in its first cell, not one: ${line}")
            continue()
        endif()
        set(row ${names})
        if(row IN_LIST rows)
            say("ARCHITECTURE.md's module table has two rows for ${row}")
            continue()
        endif()
        list(APPEND rows ${row})
        if(NOT row IN_LIST mapped)
            say("ARCHITECTURE.md's module table has a row for ${row}, which "
                                 "cmake/QuorvelLayers.cmake does not map")
            continue()
        endif()
        if(NOT "${uses}" STREQUAL "${map_${row}}")
            string(REPLACE ";" " " written "${uses}")
            string(REPLACE ";" " " wanted "${map_${row}}")
            say("ARCHITECTURE.md's row for ${row} says it uses '${written}' "
                                 "while cmake/QuorvelLayers.cmake says '${wanted}'")
        endif()
        if(first MATCHES "\\(([^)`]+)\\)")
            set(folder "${CMAKE_MATCH_1}")
            if(NOT IS_DIRECTORY "${root}/${folder}")
                say("ARCHITECTURE.md's row for ${row} names the folder "
                                     "${folder}, which is not there")
            endif()
        else()
            say("ARCHITECTURE.md's row for ${row} names no folder")
        endif()
    endforeach()
    if(NOT inTable)
        say("ARCHITECTURE.md has no module table (a table whose header starts \"| module\")")
    endif()
    foreach(module IN LISTS mapped)
        if(NOT module IN_LIST rows)
            say("ARCHITECTURE.md's module table has no row for ${module}, "
                                 "which cmake/QuorvelLayers.cmake maps")
        endif()
    endforeach()
    set(${out} "${messages}" PARENT_SCOPE)
endfunction()

# What differs between the decisions index INDEX and the decisions files FILES (their names),
# and which decisions files the pages in REFERS name (as decisions/NAME.md or `NAME.md`, each
# page as a "page" followed by its name and text) that are not there.
function(index_differences index files refers out)
    set(messages)
    string(REGEX MATCHALL "[A-Za-z0-9_-]+\\.md" listed "${index}")
    list(REMOVE_ITEM listed README.md)
    list(REMOVE_DUPLICATES listed)
    foreach(file IN LISTS files)
        if(NOT file IN_LIST listed)
            say("docs/decisions/README.md does not list ${file}")
        endif()
    endforeach()
    foreach(file IN LISTS listed)
        if(NOT file IN_LIST files)
            say("docs/decisions/README.md lists ${file}, which is not there")
        endif()
    endforeach()
    foreach(page IN LISTS refers)
        string(REGEX MATCH "^([^ ]+) " ignored "${page}")
        set(name ${CMAKE_MATCH_1})
        string(REGEX MATCHALL "(`|decisions/)[A-Za-z0-9_-]+\\.md" named "${page}")
        list(REMOVE_DUPLICATES named)
        foreach(reference IN LISTS named)
            string(REGEX REPLACE "^(`|decisions/)" "" file "${reference}")
            if(NOT file IN_LIST files AND NOT file STREQUAL "README.md")
                say("${name} names ${file}, which is not there")
            endif()
        endforeach()
    endforeach()
    set(${out} "${messages}" PARENT_SCOPE)
endfunction()

# Says what failed and counts it; the script fails at its end when anything did.
function(fail text)
    message(SEND_ERROR "${text}")
    set_property(GLOBAL APPEND PROPERTY mapDocsFailures "${text}")
endfunction()

function(report what messages)
    foreach(message IN LISTS messages)
        fail("${what}: ${message}")
    endforeach()
    if(NOT messages)
        message(STATUS "${what}: agree")
    endif()
endfunction()

# A planted page must give a message holding EXPECTED (or none, when EXPECTED is empty).
function(expect what messages expected)
    string(REPLACE ";" " / " said "${messages}")
    string(FIND "${said}" "${expected}" at)
    if((expected STREQUAL "" AND messages) OR at EQUAL -1)
        fail("planted, ${what}: expected '${expected}', got '${said}'")
    else()
        message(STATUS "planted, ${what}: caught")
    endif()
endfunction()

# The planted pages: a small map, its table written right, and each case one change to it.
set(plantedMap "Low:" "Mid: Low" "top: Mid Low")
set(plantedTable "Intro.

| module (folder) | kind | holds | uses |
|---|---|---|---|
| `Low` (cmake) | library | the floor | none |
| `Mid` (cmake) | library | the middle | `Low` |
| `top` (tests) | program | the top | `Low`, `Mid` |

After.
")
# One planted case: FROM replaced by TO in the table, and the message that must follow.
function(planted what from to expected)
    string(REPLACE "${from}" "${to}" table "${plantedTable}")
    table_differences("${table}" "${plantedMap}" "${PROJECT}" messages)
    expect("${what}" "${messages}" "${expected}")
endfunction()

planted("written right" "" "" "")
planted("a use missing" "`Low`, `Mid`" "`Mid`" "row for top says it uses 'Mid' while")
planted("a use added" "| `Low` |" "| `Low`, `top` |" "row for Mid says it uses 'Low top'")
planted("a row missing" "| `Mid` (cmake) | library | the middle | `Low` |\n" ""
        "no row for Mid, which")
planted("a row the map lacks" "`Low` (cmake)" "`Floor` (cmake)" "row for Floor, which")
planted("a row twice" "`top` (tests)" "`Mid` (tests)" "two rows for Mid")
planted("a folder gone" "`top` (tests)" "`top` (gone)" "folder gone, which is not there")
planted("no folder" "`top` (tests)" "`top`" "row for top names no folder")
planted("two modules in a row" "`top` (tests)" "`top`, `Mid` (tests)" "names 2 modules")
planted("no table" "| module (folder)" "| target (folder)" "has no module table")
planted("a cell lost" " the top |" "" "without its four cells")

# One planted index: the files there, the index and the architecture page, and the message.
function(plantedIndex what files index refers expected)
    index_differences("${index}" "${files}" "${refers}" messages)
    expect("${what}" "${messages}" "${expected}")
endfunction()

plantedIndex("index written right" "views.md;host.md" "- [views.md](views.md)\n- `host.md`"
             "ARCHITECTURE.md see decisions/host.md;views.md as in `host.md`" "")
plantedIndex("a file unlisted" "views.md;host.md" "- `views.md`" "" "does not list host.md")
plantedIndex("a listed file gone" "views.md" "- `views.md`, `keys.md`" ""
             "lists keys.md, which is not there")
plantedIndex("a named file gone" "views.md" "- `views.md`" "ARCHITECTURE.md in decisions/keys.md"
             "ARCHITECTURE.md names keys.md, which is not there")
plantedIndex("a file named by another gone" "views.md" "- `views.md`" "views.md see `keys.md`"
             "views.md names keys.md, which is not there")

# The project's own pages.
file(READ ${PROJECT}/docs/ARCHITECTURE.md architecture)
table_differences("${architecture}" "${QUORVEL_LAYERS}" "${PROJECT}" messages)
report("docs/ARCHITECTURE.md against cmake/QuorvelLayers.cmake" "${messages}")

file(GLOB decisions RELATIVE ${PROJECT}/docs/decisions ${PROJECT}/docs/decisions/*.md)
list(REMOVE_ITEM decisions README.md)
set(index "")
if(EXISTS ${PROJECT}/docs/decisions/README.md)
    file(READ ${PROJECT}/docs/decisions/README.md index)
endif()
# Each page is one item of a list, so what would split it is written out first.
set(pages)
foreach(page IN ITEMS ARCHITECTURE.md ${decisions})
    if(page STREQUAL "ARCHITECTURE.md")
        file(READ ${PROJECT}/docs/ARCHITECTURE.md text)
    else()
        file(READ ${PROJECT}/docs/decisions/${page} text)
    endif()
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    list(APPEND pages "${page} ${text}")
endforeach()
index_differences("${index}" "${decisions}" "${pages}" messages)
report("docs/decisions: its index and the files the pages name" "${messages}")

get_property(failures GLOBAL PROPERTY mapDocsFailures)
if(failures)
    list(LENGTH failures count)
    message(FATAL_ERROR "${count} checks failed")
endif()
