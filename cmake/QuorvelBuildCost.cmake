# What a build costs, kept low in one place: the linker. CI builds everything with the sanitizers,
# cold, on a small machine.

# lld links our sanitized programs in about half the time of the default linker (GNU ld), which
# spends it copying debug information; scripts/setup.sh installs it, and without it the default
# linker is used.
find_program(QUORVEL_LLD ld.lld)
if(QUORVEL_LLD)
    add_link_options(-fuse-ld=lld)
endif()


# Most of a cold build's time is the compiler reading the same Qt headers again for every source
# file. Each module library, and each folder's test program (QuorvelTesting.cmake), is compiled
# in batches of its sources, one translation unit per batch (CMake's unity build), so those
# headers are read once per batch. The other programs are single files and gain nothing from it.
# Names at file scope (an unnamed namespace, `static`) must therefore differ between the sources
# of one target: a helper two files need is written once in a header they share, and a file's
# own constant gets a name of its own.
set(QUORVEL_UNITY_BATCH 8 CACHE STRING "Sources of a module compiled as one translation unit")
set(QUORVEL_TEST_UNITY_BATCH 16 CACHE STRING
    "Sources of a test program compiled as one translation unit")

# Compiles target's sources in batches of size sources.
function(quorvel_compile_in_batches target size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # GCC takes a source included into a batch for a header and then warns of every coroutine
    # frame that holds a type of the source's unnamed namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# The gallery's pages are left whole: each file registers its pages under the same names by design.
function(quorvel_batch_modules)
    foreach(entry IN LISTS QUORVEL_LAYERS)
        quorvel_layer_entry("${entry}" module uses)
        get_target_property(type ${module} TYPE)
        if(type MATCHES "^(STATIC|SHARED|OBJECT|MODULE)_LIBRARY$" AND
           NOT module STREQUAL "QuorvelGalleryPages")
            quorvel_compile_in_batches(${module} ${QUORVEL_UNITY_BATCH})
        endif()
    endforeach()
endfunction()
