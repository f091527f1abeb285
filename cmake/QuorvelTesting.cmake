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
function(quorvel_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SANDBOX;SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBRARIES})
    set(command ${PROJECT_SOURCE_DIR}/scripts/test-home.sh)
    foreach(sandbox IN LISTS T_SANDBOX)
        list(APPEND command ${PROJECT_SOURCE_DIR}/scripts/sandbox-${sandbox}.sh)
    endforeach()
    add_test(NAME ${name} COMMAND ${command} $<TARGET_FILE:${name}>)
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
