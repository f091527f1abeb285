# What a build costs, kept low in one place: the linker. CI builds everything with the sanitizers,
# cold, on a small machine.

# lld links our sanitized programs in about half the time of the default linker (GNU ld), which
# spends it copying debug information; scripts/setup.sh installs it, and without it the default
# linker is used.
find_program(QUORVEL_LLD ld.lld)
if(QUORVEL_LLD)
    add_link_options(-fuse-ld=lld)
endif()

