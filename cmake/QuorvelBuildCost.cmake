# What a build costs, kept low in one place: the linker, the debug information of the sanitizer
# build and precompiled headers for every target. CI builds everything with the sanitizers, cold, on
# a small machine; most of that time is the compiler parsing Qt's headers and the linker reading
# debug information.

# lld links our sanitized programs in about half the time of the default linker (GNU ld), which
# spends it copying debug information; scripts/setup.sh installs it, and without it the default
# linker is used.
find_program(QUORVEL_LLD ld.lld)
if(QUORVEL_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# The sanitizer build keeps only line tables and function names: its reports name every frame by
# function, file and line, and the objects and programs are a fraction of the size to write and link.
if(QUORVEL_SANITIZE)
    add_compile_options(-g1)
endif()

# Precompiled Qt and standard headers for every target of the build. Nine tenths of compiling one
# of our files is parsing the Qt headers it includes, again for each file; with these the headers
# are parsed once per group of targets instead.
#
# GCC takes a precompiled header only where every macro it was made with is defined the same way
# and no macro it looks at is defined otherwise; CMake compiles with -Winvalid-pch, so under
# -Werror a mismatch stops the build rather than silently parsing everything again. Targets are
# therefore grouped by what decides their macros and options: the Qt modules they use (QT_*_LIB,
# and what QtTest's headers test), the definitions and options of the target and of everything it
# links, and for targets whose definitions name their own folders (QtTest's QT_TESTCASE_*), the
# folder. The first target of each group makes the header; the others reuse it.
#
# Only Qt and standard headers go in, never the project's own: which module may include which
# stays decided by each file's own include lines (LayeringTest).
# A build through a compiler cache goes without them: the cache already spares the parsing, and GCC
# never writes the same header twice byte for byte, so every file would miss the cache whenever
# the header is made again (in every fresh build folder). -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# builds without them too.

set(QUORVEL_PCH_Core
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QLoggingCategory>
    <QObject> <QPointer> <QProcess> <QRegularExpression> <QSet> <QStandardPaths> <QString>
    <QStringList> <QTemporaryDir> <QTimer> <QUrl> <QUuid> <QVariant>
    <algorithm> <chrono> <functional> <memory> <optional> <utility> <vector>)
set(QUORVEL_PCH_Network <QHostAddress> <QTcpServer> <QTcpSocket>)
set(QUORVEL_PCH_DBus <QDBusConnection> <QDBusConnectionInterface> <QDBusMessage>)
set(QUORVEL_PCH_Gui <QClipboard> <QGuiApplication> <QIcon> <QKeyEvent> <QPainter> <QPalette>
    <QScreen>)
set(QUORVEL_PCH_Widgets
    <QAbstractButton> <QApplication> <QCheckBox> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit>
    <QMenu> <QPlainTextEdit> <QPushButton> <QScrollArea> <QScrollBar> <QStyle> <QToolButton>
    <QVBoxLayout> <QWidget>)
set(QUORVEL_PCH_Test <QSignalSpy> <QTest>)

# What decides a target's macros and options, gathered from the target and everything it links:
# the Qt modules into <modules>, the definitions and options into <flags>.
function(quorvel_pch_usage target modules flags)
    set(found_modules)
    set(found_flags)
    set(seen)
    get_target_property(pending ${target} LINK_LIBRARIES)
    if(NOT pending)
        set(pending)
    endif()
    while(pending)
        list(POP_FRONT pending item)
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(NOT TARGET ${item})
            # A plain library name or a generator expression: kept whole, so that only targets
            # linking the very same share a header.
            list(APPEND found_flags "link:${item}")
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
            continue()
        endif()
        if(item MATCHES "^Qt6::([A-Za-z]+)$")
            list(APPEND found_modules ${CMAKE_MATCH_1})
        endif()
        foreach(property IN ITEMS INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
            get_target_property(values ${item} ${property})
            if(values)
                list(APPEND found_flags ${values})
            endif()
        endforeach()
        get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND pending ${links})
        endif()
    endwhile()
    foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS)
        get_target_property(values ${target} ${property})
        if(values)
            list(APPEND found_flags "${property}:${values}")
        endif()
    endforeach()
    get_target_property(dir ${target} SOURCE_DIR)
    get_directory_property(values DIRECTORY ${dir} COMPILE_DEFINITIONS)
    list(APPEND found_flags "directory:${values}")
    if(found_flags MATCHES "TARGET_PROPERTY")
        get_target_property(binary_dir ${target} BINARY_DIR)
        list(APPEND found_flags "folders:${dir}:${binary_dir}")
    endif()
    list(REMOVE_DUPLICATES found_modules)
    list(SORT found_modules)
    list(REMOVE_DUPLICATES found_flags)
    list(SORT found_flags)
    set(${modules} ${found_modules} PARENT_SCOPE)
    set(${flags} ${found_flags} PARENT_SCOPE)
endfunction()

# Gives every library and program defined in the given folders (and the folders below them, as
# far as the build takes them in) a precompiled header: its own for the first of its group, the group's for the others.
function(quorvel_precompile_headers)
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR QUORVEL_FUZZ OR CMAKE_CXX_COMPILER_LAUNCHER)
        return()
    endif()
    set(targets)
    foreach(dir IN LISTS ARGN)
        quorvel_targets_below(${dir} found)
        list(APPEND targets ${found})
    endforeach()
    set(group_keys)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(imported ${target} IMPORTED)
        if(imported)
            continue()
        endif()
        quorvel_pch_usage(${target} modules flags)
        if(NOT "Core" IN_LIST modules)
            continue()
        endif()
        # A shared library defines <target>_EXPORTS for itself alone.
        if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
            list(APPEND flags "own:${target}")
        endif()
        string(SHA1 key "${type}|${modules}|${flags}")
        if(NOT key IN_LIST group_keys)
            list(APPEND group_keys ${key})
            set(members_${key})
            set(modules_${key} ${modules})
            set(files_${key} 0)
        endif()
        list(APPEND members_${key} ${target})
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        math(EXPR files_${key} "${files_${key}} + ${count}")
    endforeach()
    foreach(key IN LISTS group_keys)
        # Making the header costs about as much as compiling two of our files: a group of fewer
        # files is built faster without it.
        if(files_${key} LESS 3)
            continue()
        endif()
        set(headers)
        foreach(module IN ITEMS Core Network DBus Gui Widgets Test)
            if(module IN_LIST modules_${key})
                list(APPEND headers ${QUORVEL_PCH_${module}})
            endif()
        endforeach()
        list(POP_FRONT members_${key} owner)
        target_precompile_headers(${owner} PRIVATE ${headers})
        foreach(target IN LISTS members_${key})
            target_precompile_headers(${target} REUSE_FROM ${owner})
        endforeach()
    endforeach()
endfunction()
