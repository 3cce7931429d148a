# SPDX-License-Identifier: MIT
# The native programs for Linux and other POSIX systems: the core every program shares, each
# program's entry, and the platform layer that every program of the package is linked with
# (cmake/program.cmake).

add_library(peltrax_core OBJECT ${PELTRAX_CORE_SOURCES})
target_include_directories(peltrax_core PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR}
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_core PRIVATE ${PELTRAX_TOOL_FLAGS})

add_library(peltrax_tool OBJECT src/run/run.cpp)
target_include_directories(peltrax_tool PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR}
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_tool PRIVATE ${PELTRAX_TOOL_FLAGS})

add_library(peltrax_check_entry OBJECT ${PELTRAX_CHECK_SOURCES})
target_include_directories(peltrax_check_entry PUBLIC src platform platform/posix
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_check_entry PRIVATE ${PELTRAX_TOOL_FLAGS})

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
