# quorvel_add_test(NAME SOURCES files... LIBRARIES libs...
#                  [SANDBOX mdns|dbus|logind|small-disk|x11|wayland...] [LABELS labels...])
# Every test runs with a private HOME and XDG folders (scripts/test-home.sh); tests that need the
# mDNS or D-Bus sandbox run inside it and carry its name as a label. Several sandboxes nest in the
# order given (small-disk, then dbus: the keyring keeps its files on the small disk). The mDNS
# sandbox needs root: as a normal user its tests are reported as skipped (exit status 77), with
# the reason in the log.
# The X11 sandbox is an X server of the test's own (Xvfb, the xcb platform), the Wayland sandbox a
# compositor of its own (weston, the wayland platform); without them their tests are skipped the
# same way.
#
# The tests of one folder are built into one program, the folder's test program, which runs the
# test its first argument names (tests/support/TestEntry.h): a test's name is the name of its
# first source file, and the macros there take the place of Qt's QTEST_*MAIN. Each test still
# runs as a process of its own, with its own sandboxes and labels; the program is compiled in
# batches of its sources (QUORVEL_TEST_UNITY_BATCH), so the Qt headers are read once per batch. What
# only some of a folder's tests need (a definition, an include folder, a program built first) is
# given to the folder's program: see quorvel_test_program().
#
# LIBRARIES limits nothing: a test's libraries are linked to its folder's program, so every test
# of the folder links them all, and a test that leaves out a library it uses still builds while
# another test of its folder names it. The list says what the test itself uses (a reader's note,
# and what the test would need if it had a program of its own); what a test may include is not
# checked from it.

# The target of the test program of the current folder, made on first use.
function(quorvel_test_program out)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "-" folder "${folder}")
    set(program ${folder}-tests)
    if(NOT TARGET ${program})
        add_executable(${program})
        target_link_libraries(${program} PRIVATE QuorvelTestEntry Qt6::Test)
        quorvel_compile_in_batches(${program} ${QUORVEL_TEST_UNITY_BATCH})
    endif()
    set(${out} ${program} PARENT_SCOPE)
endfunction()

function(quorvel_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SANDBOX;SOURCES;LIBRARIES;LABELS" ${ARGN})
    quorvel_test_program(program)
    target_sources(${program} PRIVATE ${T_SOURCES})
    target_link_libraries(${program} PRIVATE ${T_LIBRARIES})
    list(FILTER T_SOURCES INCLUDE REGEX "\\.cpp$")
    list(GET T_SOURCES 0 entry)
    get_filename_component(entry ${entry} NAME_WE)
    set(command ${PROJECT_SOURCE_DIR}/scripts/test-home.sh)
    foreach(sandbox IN LISTS T_SANDBOX)
        list(APPEND command ${PROJECT_SOURCE_DIR}/scripts/sandbox-${sandbox}.sh)
    endforeach()
    add_test(NAME ${name} COMMAND ${command} $<TARGET_FILE:${program}> ${entry})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABELS};${T_SANDBOX}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUORVEL_BUILD_DIR=${PROJECT_BINARY_DIR}")
    set(skippable mdns small-disk x11 wayland)
    set(keyboards x11 wayland)
    foreach(sandbox IN LISTS T_SANDBOX)
        if(sandbox IN_LIST skippable)
            set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
        endif()
        if(sandbox IN_LIST keyboards)
            # libxkbcommon (under the X11 and Wayland platforms) reads key names with strndup
            # over buffers that are not NUL-terminated, correctly bounded: strict string checks
            # would stop every such client there.
            set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
                "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
        endif()
    endforeach()
endfunction()
