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

# The large static areas (the object's, the stream's, the companions' tables) stand apart from the
# small variables: left among them, aligned to 2 MiB, they scatter the small ones over one page
# of each 2 MiB region, and every page is a fault of its own at the start of a run. On x86-64
# the medium code model puts every static object past 64 KiB in sections of their own (.lbss),
# placed after all the others; the small ones then share the pages of the initialized data. And
# the file's headers, code and constants share one mapping, which one fault maps whole.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    list(APPEND PELTRAX_TOOL_FLAGS -mcmodel=medium)
    target_compile_options(posix_objects PRIVATE -mcmodel=medium)
    set(PELTRAX_NATIVE_LINK_FLAGS -Wl,-z,noseparate-code)
endif()

# On Linux the static programs are linked against musl where its GCC specs are installed (Debian:
# musl-tools): glibc's static start-up was most of the instructions, system calls and page faults
# of a run on a small blob (bench/README.md). The tool's code needs no C library at all; only the
# POSIX layer and the programs' start are compiled against musl's headers. Their dynamically
# linked twins link against musl's shared library, so that the heap checks run the same objects.
# PELTRAX_MUSL=OFF builds against the system's C library, as on every other system.
find_file(PELTRAX_MUSL_SPECS musl-gcc.specs
    PATHS /usr/lib/${CMAKE_SYSTEM_PROCESSOR}-linux-musl /usr/lib/musl/lib /usr/local/musl/lib
    NO_DEFAULT_PATH)
set(musl_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
        PELTRAX_STATIC AND PELTRAX_MUSL_SPECS)
    set(musl_default ON)
endif()
option(PELTRAX_MUSL "Link the native programs against musl (Linux)" ${musl_default})
if(PELTRAX_MUSL)
    if(NOT PELTRAX_MUSL_SPECS)
        message(FATAL_ERROR "PELTRAX_MUSL needs musl's GCC specs (Debian: musl-tools)")
    endif()
    set(PELTRAX_LIBC_FLAGS "-specs=${PELTRAX_MUSL_SPECS}")
    target_compile_options(posix_objects PRIVATE ${PELTRAX_LIBC_FLAGS})
endif()
