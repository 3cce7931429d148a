# SPDX-License-Identifier: MIT
# The native programs for Linux and other POSIX systems: the platform layer that every program of
# the package is linked with (cmake/program.cmake adds each program's own start to it).
set(PELTRAX_PLATFORM_FOLDER posix)

# The POSIX layer gives kernel.h's services over the system's calls. It includes nothing of src/:
# what it prints and the program's name come from the program (platform/posix/posix.h).
add_library(posix_objects OBJECT
    platform/posix/command_line.cpp
    platform/posix/create.cpp
    platform/posix/process.cpp
    platform/posix/replace.cpp
    platform/posix/sharing.cpp
    platform/posix/streams.cpp)
target_include_directories(posix_objects PRIVATE platform platform/posix)
# File sizes and offsets of 64 bits in every file of the layer alike, on 32-bit systems too.
target_compile_definitions(posix_objects PRIVATE _FILE_OFFSET_BITS=64)
target_compile_options(posix_objects PRIVATE -Wall -Wextra)

# Linked statically by default: the program then starts without the dynamic loader, whose cost
# bench/run.sh shows beside the dynamically linked twin's. PELTRAX_STATIC=OFF links libc
# dynamically, for systems that want it so.
option(PELTRAX_STATIC "Link the native program statically" ON)
