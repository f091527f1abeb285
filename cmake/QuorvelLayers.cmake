# The program's modules (the build's targets under src/) and the modules each one may use. This
# map is the one place the layering is written down: configuring checks that every target under
# src/ is in it and links exactly the modules it names, and LayeringTest checks that no file
# includes a header of a module its own module may not use, directly or through the modules it
# names.
#
# Each entry: "Module: the modules it uses directly".
set(QUORVEL_LAYERS
    "Platform:"
    "QuorvelCore: Platform"
    "QuorvelMark:"
    "QuorvelWidgets: QuorvelMark Platform"
    "Knobwire: Platform"
    "QuorvelHostKit: QuorvelCore Knobwire Platform"
    "QuorvelHostViews: QuorvelHostKit QuorvelWidgets"
    "QuorvelClientUI: QuorvelCore Knobwire"
    "QuorvelClientViews: QuorvelClientUI QuorvelWidgets"
    "QuorvelEditorViews: QuorvelClientUI QuorvelWidgets Platform"
    "QuorvelOutside: QuorvelClientUI QuorvelWidgets Platform"
    "QuorvelApp: QuorvelClientUI QuorvelClientViews QuorvelEditorViews QuorvelHostKit QuorvelOutside QuorvelWidgets QuorvelMark Platform"
    "QuorvelSetup: QuorvelApp QuorvelOutside QuorvelHostViews QuorvelClientViews QuorvelWidgets"
    "quorvel: QuorvelApp QuorvelSetup"
    "quorvel-app-icons: QuorvelMark"
    "quorvel-shortcuts:"
    "QuorvelGallerySupport: QuorvelHostKit QuorvelClientUI"
    "QuorvelGalleryPages: QuorvelGallerySupport QuorvelHostViews QuorvelClientViews QuorvelEditorViews QuorvelMark QuorvelWidgets QuorvelApp QuorvelSetup"
    "quorvel-gallery: QuorvelGalleryPages"
)

# One entry of the map read: its module and the list of modules it uses directly.
function(quorvel_layer_entry entry module uses)
    string(REGEX MATCH "^([^:]+):(.*)$" matched "${entry}")
    string(STRIP "${CMAKE_MATCH_2}" named)
    separate_arguments(named UNIX_COMMAND "${named}")
    set(${module} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${uses} ${named} PARENT_SCOPE)
endfunction()

# The targets defined in a folder and the folders below it.
function(quorvel_targets_below dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        quorvel_targets_below(${subdir} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Checks the map against the build and writes, for LayeringTest, one line per module: its name,
# the modules it may include (itself and all it uses, directly or not) and its source files, the
# three fields separated by tabs and the items by spaces, paths relative to the project.
function(quorvel_check_layers output)
    set(modules)
    foreach(entry IN LISTS QUORVEL_LAYERS)
        quorvel_layer_entry("${entry}" module uses)
        list(APPEND modules ${module})
        set(uses_${module} ${uses})
    endforeach()

    set(built)
    foreach(srcdir IN ITEMS Platform QuorvelCore Widgets Knobwire QuorvelHostKit QuorvelClientUI
                            Quorvel Tools Gallery)
        quorvel_targets_below(${PROJECT_SOURCE_DIR}/src/${srcdir} found)
        foreach(target IN LISTS found)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "LIBRARY|EXECUTABLE")
                list(APPEND built ${target})
            endif()
        endforeach()
    endforeach()

    set(lines)
    foreach(target IN LISTS built)
        if(NOT target IN_LIST modules)
            message(FATAL_ERROR "The module ${target} is missing from cmake/QuorvelLayers.cmake")
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        set(linked)
        foreach(link IN LISTS links)
            if(link IN_LIST modules)
                list(APPEND linked ${link})
            endif()
        endforeach()
        set(named ${uses_${target}})
        list(SORT linked)
        list(SORT named)
        if(NOT "${linked}" STREQUAL "${named}")
            message(FATAL_ERROR "${target} links the modules '${linked}' while "
                                "cmake/QuorvelLayers.cmake lets it use '${named}'")
        endif()

        set(reach ${target})
        set(pending ${named})
        while(pending)
            list(POP_FRONT pending next)
            if(NOT next IN_LIST reach)
                list(APPEND reach ${next})
                list(APPEND pending ${uses_${next}})
            endif()
        endwhile()

        get_target_property(sources ${target} SOURCES)
        get_target_property(sourceDir ${target} SOURCE_DIR)
        set(files)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} NORMALIZE)
            cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
            list(APPEND files ${source})
        endforeach()
        list(JOIN reach " " reachText)
        list(JOIN files " " filesText)
        string(APPEND lines "${target}\t${reachText}\t${filesText}\n")
    endforeach()
    file(WRITE ${output} "${lines}")
endfunction()
