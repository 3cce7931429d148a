# SPDX-License-Identifier: MIT
# The native programs for Linux and other POSIX systems: the tools' objects, and the platform
# layer that every program of the package is linked with (cmake/program.cmake).

# The core every program shares, and each program's entry over it.
add_library(peltrax_core OBJECT ${PELTRAX_CORE_SOURCES})
target_include_directories(peltrax_core PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR}
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_core PRIVATE ${PELTRAX_TOOL_FLAGS})

add_library(peltrax_tool OBJECT src/run/run.cpp)
target_include_directories(peltrax_tool PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR}
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_tool PRIVATE ${PELTRAX_TOOL_FLAGS})

# The fold's entry and its rewriting routine.
add_library(peltrax_fold_entry OBJECT ${PELTRAX_FOLD_SOURCES})
target_include_directories(peltrax_fold_entry PUBLIC src platform platform/posix
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_fold_entry PRIVATE ${PELTRAX_TOOL_FLAGS})

# The POSIX layer; the start of each program (platform/posix/main.cpp, told its entry) is built
# with it by cmake/program.cmake.
add_library(peltrax_posix OBJECT platform/posix/command_line.cpp platform/posix/files.cpp)
target_include_directories(peltrax_posix PRIVATE src platform platform/posix ${CMAKE_SOURCE_DIR})
target_compile_options(peltrax_posix PRIVATE -Wall -Wextra)

# Linked statically by default: the program then starts without the dynamic loader, which took
# about 92,000 of the 137,000 instructions of a run on a small object and 0.2 ms to 1 ms of each
# run on the largest (bench/run.sh), for 750 KB more of program. PELTRAX_STATIC=OFF links libc
# dynamically, for systems that want it so.
option(PELTRAX_STATIC "Link the native program statically" ON)

# The same objects linked dynamically, for the heap check: valgrind can only count the heap
# allocations of a program whose allocator lives in a shared library.
add_executable(peltrax_dynamic EXCLUDE_FROM_ALL $<TARGET_OBJECTS:peltrax_main>
    $<TARGET_OBJECTS:peltrax_posix> $<TARGET_OBJECTS:peltrax_core> $<TARGET_OBJECTS:peltrax_tool>
    ${PROJECT_BINARY_DIR}/programs/peltrax/version_stamp.cpp)
target_include_directories(peltrax_dynamic PRIVATE ${PELTRAX_GENERATED_DIR})
add_executable(peltrax_fold_dynamic EXCLUDE_FROM_ALL $<TARGET_OBJECTS:peltrax-fold_main>
    $<TARGET_OBJECTS:peltrax_posix> $<TARGET_OBJECTS:peltrax_core>
    $<TARGET_OBJECTS:peltrax_fold_entry>
    ${PROJECT_BINARY_DIR}/programs/peltrax-fold/version_stamp.cpp)
target_include_directories(peltrax_fold_dynamic PRIVATE ${PELTRAX_GENERATED_DIR})
