# The program's modules (the build's targets, each in a folder of its own under src/) and the
# modules each one may use. This map is the one place the layering is written down: configuring
# checks that every target under src/ is in it and links exactly the modules it names; each module
# sees only the headers of the modules it may use, and before it is compiled its includes are
# checked against the map, so an include going up a layer, or of a header kept out of the module
# (QUORVEL_KEPT_OUT), fails the build with a message naming it (IncludeCheckTest runs that check's
# cases).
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

# Headers of a module that a module using it may still not include, each entry "Module: the
# headers" (under src/). The check of the module's includes refuses one however it is reached:
# named by a file of the module, or by a header of the project that one includes, at any depth.
#   QuorvelClientUI/ClientModel.h: the remote's views take the parts they use (RemoteParts,
#   ActionParts) and see the model only as its RemoteFront, so they are built without it.
#   QuorvelHostKit/Service/HostCoordinator.h: the host's views take the parts they use (HostParts)
#   and see the coordinator only as its HostFront, for the same reason.
#   What faces other programs (QuorvelOutside) takes the remote's front and session, the set-up
#   and settings windows (QuorvelSetup) the parts the application hands out (AppState::remoteParts)
#   and the deck editor's window (QuorvelEditorViews) its session, not the model.
set(QUORVEL_KEPT_OUT
    "QuorvelClientViews: QuorvelClientUI/ClientModel.h"
    "QuorvelHostViews: QuorvelHostKit/Service/HostCoordinator.h"
    "QuorvelOutside: QuorvelClientUI/ClientModel.h"
    "QuorvelSetup: QuorvelClientUI/ClientModel.h"
    "QuorvelEditorViews: QuorvelClientUI/ClientModel.h"
)

# The libraries from outside the project a module may link, each with how a file shows it uses
# one: the start of the name of a header it includes in angle brackets. Configuring fails for a
# module that links one of them while none of its files includes such a header (QuorvelCore linked
# QCoro though only the host kit used it; the set-up windows linked Qt DBus and used none). Qt's
# Core, Gui and Widgets are left out: each module uses Core, and Gui comes with Widgets.
set(QUORVEL_OUTSIDE_LIBRARIES
    "Qt6::DBus=QDBus|QtDBus/"
    "Qt6::Network=QTcp|QSsl|QHost|QNetwork|QUdp|QLocal|QAbstractSocket|QtNetwork/"
    "Qt6::WebSockets=QWebSocket|QtWebSockets/"
    "Qt6::Test=QTest|QSignalSpy|QtTest/"
    "QCoro6::Core=qcoro/"
    "Qt6Keychain::Qt6Keychain=qt6keychain/"
    "PkgConfig::AVAHI=avahi-"
    "PkgConfig::GIO=gio/|glib"
    "PkgConfig::XCB=xcb/"
)

# Fails for a library of QUORVEL_OUTSIDE_LIBRARIES that the target links while none of its files
# includes one of its headers.
function(quorvel_check_outside_links target links files)
    set(includes)
    foreach(file IN LISTS files)
        file(STRINGS ${PROJECT_SOURCE_DIR}/${file} found REGEX "^[ \t]*#[ \t]*include[ \t]*<")
        list(APPEND includes ${found})
    endforeach()
    foreach(entry IN LISTS QUORVEL_OUTSIDE_LIBRARIES)
        string(REGEX MATCH "^([^=]+)=(.*)$" matched "${entry}")
        set(library ${CMAKE_MATCH_1})
        set(starts ${CMAKE_MATCH_2})
        if(NOT library IN_LIST links)
            continue()
        endif()
        set(used FALSE)
        foreach(line IN LISTS includes)
            if(line MATCHES "<(${starts})")
                set(used TRUE)
                break()
            endif()
        endforeach()
        if(NOT used)
            message(FATAL_ERROR "${target} links ${library} while none of its files includes a "
                                "header of it: link it where it is used")
        endif()
    endforeach()
endfunction()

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

# Gives a module's target the include root of its own folder, where headers are named from the
# folder's name ("QuorvelCore/Model/Deck.h"): a folder in the build tree holding only a link to
# the module's folder. Through the links between modules, a module sees the roots of the modules
# it uses and no others, so an include going up a layer is not found.
function(quorvel_include_root target folder)
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# Before a module is compiled, checks that its files include headers only of the modules it may
# use, and says which include breaks the map where one does: the compiler alone would only say
# the header was not found. The check (cmake/QuorvelCheckIncludes.cmake) reads the map configuring
# wrote, so it runs again when the map or one of the module's files changes.
function(quorvel_check_includes target map files)
    set(stamp ${PROJECT_BINARY_DIR}/layers/${target}.checked)
    set(absolute)
    foreach(file IN LISTS files)
        list(APPEND absolute ${PROJECT_SOURCE_DIR}/${file})
    endforeach()
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DMODULE=${target} -DMAP=${map} -DPROJECT=${PROJECT_SOURCE_DIR}
                -DSTAMP=${stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/QuorvelCheckIncludes.cmake
        DEPENDS ${absolute} ${map} ${PROJECT_SOURCE_DIR}/cmake/QuorvelCheckIncludes.cmake
        COMMENT "Checking the includes of ${target} against the module map"
        VERBATIM)
    add_custom_target(${target}-includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}-includes)
endfunction()

# Checks the map against the build and writes, for the check of each module's includes, one line
# per module: its name, the modules it may include (itself and all it uses, directly or not), its
# source files and the headers kept out of it, the four fields separated by tabs and the items by
# spaces, paths relative to the project. The file is written only when it changes, so the checks
# run again only then.
function(quorvel_check_layers output)
    set(modules)
    foreach(entry IN LISTS QUORVEL_LAYERS)
        quorvel_layer_entry("${entry}" module uses)
        list(APPEND modules ${module})
        set(uses_${module} ${uses})
    endforeach()
    # A header kept out that is not there, or of a module not in the map, would keep nothing out.
    foreach(entry IN LISTS QUORVEL_KEPT_OUT)
        quorvel_layer_entry("${entry}" module headers)
        if(NOT module IN_LIST modules)
            message(FATAL_ERROR "QUORVEL_KEPT_OUT names ${module}, which is not in the map")
        endif()
        foreach(header IN LISTS headers)
            if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${header})
                message(FATAL_ERROR "QUORVEL_KEPT_OUT keeps src/${header} out of ${module}, "
                                    "and there is no such file")
            endif()
            list(APPEND keptOut_${module} src/${header})
        endforeach()
    endforeach()

    # Every folder directly under src/ is one module: a library, with the programs built from it.
    # A module defined in a folder below another's could not have an include root of its own.
    file(GLOB folders LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src
         ${PROJECT_SOURCE_DIR}/src/*)
    set(built)
    foreach(folder IN LISTS folders)
        if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
            continue()
        endif()
        quorvel_targets_below(${PROJECT_SOURCE_DIR}/src/${folder} found)
        foreach(target IN LISTS found)
            get_target_property(type ${target} TYPE)
            if(NOT type MATCHES "LIBRARY|EXECUTABLE")
                continue()
            endif()
            get_target_property(targetDir ${target} SOURCE_DIR)
            if(NOT targetDir STREQUAL "${PROJECT_SOURCE_DIR}/src/${folder}")
                message(FATAL_ERROR "The module ${target} is defined in ${targetDir}, inside the "
                                    "folder of another module: each module has a folder of its "
                                    "own directly under src/")
            endif()
            set(folder_${target} ${folder})
            list(APPEND built ${target})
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
        quorvel_check_outside_links(${target} "${links}" "${files}")
        quorvel_include_root(${target} ${folder_${target}})
        quorvel_check_includes(${target} ${output} "${files}")

        list(JOIN reach " " reachText)
        list(JOIN files " " filesText)
        list(JOIN keptOut_${target} " " keptOutText)
        string(APPEND lines "${target}\t${reachText}\t${filesText}\t${keptOutText}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${output} CONTENT "${lines}" @ONLY)
endfunction()
