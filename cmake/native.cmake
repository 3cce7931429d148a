# SPDX-License-Identifier: MIT
# The native program for Linux and other POSIX systems: the tool's objects, and the platform
# layer that every program of the package is linked with (cmake/program.cmake).

add_library(peltrax_tool OBJECT ${PELTRAX_TOOL_SOURCES})
target_include_directories(peltrax_tool PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR}
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_tool PRIVATE ${PELTRAX_TOOL_FLAGS})

add_library(peltrax_posix OBJECT
    platform/posix/main.cpp
    platform/posix/command_line.cpp
    platform/posix/files.cpp)
target_include_directories(peltrax_posix PRIVATE src platform platform/posix ${CMAKE_SOURCE_DIR})
target_compile_options(peltrax_posix PRIVATE -Wall -Wextra)

# Linked statically by default: the program then starts without the dynamic loader, which took
# about 92,000 of the 137,000 instructions of a run on a small object and 0.2 ms to 1 ms of each
# run on the largest (bench/run.sh), for 750 KB more of program. PELTRAX_STATIC=OFF links libc
# dynamically, for systems that want it so.
option(PELTRAX_STATIC "Link the native program statically" ON)

# The same objects linked dynamically, for the heap check: valgrind can only count the heap
# allocations of a program whose allocator lives in a shared library.
add_executable(peltrax_dynamic EXCLUDE_FROM_ALL
    $<TARGET_OBJECTS:peltrax_posix> $<TARGET_OBJECTS:peltrax_tool>)
