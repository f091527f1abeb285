# What a build costs, kept low in one place: the linker and the debug information of the sanitizer
# build. CI builds everything with the sanitizers, cold, on a small machine.

# lld links our sanitized programs in about half the time of the default linker (GNU ld), which
# spends it copying debug information; scripts/setup.sh installs it, and without it the default
# linker is used.
find_program(QUORVEL_LLD ld.lld)
if(QUORVEL_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# The sanitizer build keeps only line tables and function names: its reports name every frame by
# function, file and line, and the objects and programs are about half the size to write and link.
if(QUORVEL_SANITIZE)
    add_compile_options(-g1)
endif()
