# SPDX-License-Identifier: MIT
# The native programs for Linux and other POSIX systems: the platform layer that every program of
# the package is linked with (cmake/program.cmake adds each program's own start to it).
set(PELTRAX_PLATFORM_FOLDER posix)

# The POSIX layer gives kernel.h's services over the system's calls. It includes nothing of src/:
# what it prints and the program's name come from the program (platform/posix/posix.h).
# command_line.cpp comes last, for where its text lies (below).
add_library(posix_objects OBJECT
    platform/posix/create.cpp
    platform/posix/process.cpp
    platform/posix/replace.cpp
    platform/posix/sharing.cpp
    platform/posix/streams.cpp
    platform/posix/command_line.cpp)
target_include_directories(posix_objects PRIVATE platform platform/posix)
# File sizes and offsets of 64 bits in every file of the layer alike, on 32-bit systems too.
target_compile_definitions(posix_objects PRIVATE _FILE_OFFSET_BITS=64)
target_compile_options(posix_objects PRIVATE -Wall -Wextra)

# Where the static areas lie decides how many fresh pages a run touches, and each costs about as
# much as a few system calls (bench/README.md). The large areas (the object's and the stream's,
# aligned to 2 MiB, the companions' tables and text) stand apart from the small variables: the
# x86-64 medium code model puts every static object past the threshold in sections of their own
# (.lbss), placed after all the others. What stays together is the small variables and the two
# areas that a run touches only at their start, the argument list (4,096 bytes) and the raw
# command line (12,292 bytes). The command line's file is the POSIX layer's last, linked after
# every other (cmake/program.cmake), so that its text begins right after the small variables and
# a run's variables take two pages. And the file's headers, code and constants share one
# mapping, which one fault maps whole.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(PELTRAX_DATA_MODEL -mcmodel=medium)
    # The threshold is GCC's (clang keeps its own, 64 KiB, and builds the fuzz targets only).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND PELTRAX_DATA_MODEL -mlarge-data-threshold=12800)
    endif()
    list(APPEND PELTRAX_TOOL_FLAGS ${PELTRAX_DATA_MODEL})
    target_compile_options(posix_objects PRIVATE ${PELTRAX_DATA_MODEL})
    set(PELTRAX_NATIVE_LINK_FLAGS -Wl,-z,noseparate-code)
endif()

# How the programs are linked, in three layers, each over the one before it: statically
# (PELTRAX_STATIC), against musl (PELTRAX_MUSL), with no C library at all (PELTRAX_BARE).

# PELTRAX_STATIC links the programs statically. On by default: a program then starts without the
# dynamic loader, whose cost bench/run.sh shows beside the dynamically linked twin's. Off, the
# programs link the C library dynamically, for systems that want it so; PELTRAX_MUSL then
# defaults to off, and PELTRAX_BARE is off.
option(PELTRAX_STATIC "Link the native program statically" ON)

# PELTRAX_MUSL compiles the POSIX layer and the programs' start against musl's headers and links
# the programs against musl (Linux, GCC). On by default in a static build on Linux where musl's
# GCC specs are installed (Debian: musl-tools): glibc's static start-up was most of the
# instructions, system calls and page faults of a run on a small blob (bench/README.md). The
# tool's code, which needs no C library at all, is not compiled against musl's headers. The
# dynamically linked twins link musl's shared library, so that the heap checks run the same
# objects. Off, the programs build against the system's C library, as on every other system, and
# PELTRAX_BARE is off.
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

# PELTRAX_BARE links the programs with no C library at all (Linux, x86-64): platform/linux/ gives
# the few functions the POSIX layer calls (open, read, write, stat, flock, sigaction, ...) over the
# system calls, with a start of its own, so that the process starts with nothing to set up, in
# fewer system calls and page faults than musl's static start (bench/README.md). musl's headers
# still declare those functions, so that the POSIX layer is the same portable code in every
# build; the dynamically linked twins link musl's shared library, and the sanitizer builds the
# system's C library. On by default, and offered only, where it can be had (a static build against
# musl's headers, on x86-64); off wherever it cannot, whatever an earlier configuration left in
# the cache. Off, the programs link musl's static library instead.
include(CMakeDependentOption)
cmake_dependent_option(PELTRAX_BARE "Link the native programs with no C library (Linux, x86-64)"
    ON "PELTRAX_MUSL;PELTRAX_STATIC;CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64" OFF)
if(PELTRAX_BARE)
    add_library(linux_objects OBJECT
        platform/linux/errors.cpp
        platform/linux/files.cpp
        platform/linux/memory.cpp
        platform/linux/signals.cpp
        platform/linux/start.cpp)
    target_include_directories(linux_objects PRIVATE platform/linux)
    # Every function is defined after the header that declares it, so that it has the C
    # library's name and type; a definition without one would be a C++ function nobody calls.
    # Its test builds memory.cpp with the same flags (tests/unit/CMakeLists.txt).
    set(PELTRAX_LINUX_FLAGS ${PELTRAX_LIBC_FLAGS} -Wall -Wextra -Werror=missing-declarations
        -ffreestanding -fno-exceptions -fno-rtti -fno-tree-loop-distribute-patterns
        ${PELTRAX_DATA_MODEL})
    target_compile_options(linux_objects PRIVATE ${PELTRAX_LINUX_FLAGS})
    # For every object of the programs: no stack protector, whose canary is read through the
    # thread pointer that no start of a C library has set; no position-independent code, whose
    # constant tables of pointers would be data to relocate at the start, on pages of their own;
    # a section per function, so that each program keeps only what it calls; and no compiler's
    # note of itself in each object, which the program would carry unread. The tests link
    # the same objects, so every executable of the build is linked at a fixed address.
    set(bare_flags -fno-stack-protector -fno-pie -ffunction-sections -fno-ident)
    list(APPEND PELTRAX_TOOL_FLAGS ${bare_flags})
    target_compile_options(posix_objects PRIVATE ${bare_flags})
    target_compile_options(linux_objects PRIVATE ${bare_flags})
    add_link_options(-no-pie)
endif()

# Which kind the build makes, said at every configure step: the default differs with what the
# machine has (musl-tools), and the benchmark and the tests measure the C-library-free kind.
# PELTRAX_LINK_KIND tells the package rules (cmake/package.cmake) the same.
if(PELTRAX_BARE)
    set(PELTRAX_LINK_KIND "statically, with no C library (PELTRAX_BARE)")
elseif(PELTRAX_MUSL)
    set(PELTRAX_LINK_KIND "statically, against musl (PELTRAX_MUSL)")
elseif(PELTRAX_STATIC)
    set(PELTRAX_LINK_KIND "statically, against the system's C library")
else()
    set(PELTRAX_LINK_KIND "dynamically (PELTRAX_STATIC=OFF)")
endif()
# The C-library-free kind (and musl's, where it cannot be had) is the default wherever musl's
# GCC specs are installed; without them a static build falls back to the system's C library.
set(PELTRAX_LINK_FALLBACK OFF)
if(PELTRAX_STATIC AND NOT PELTRAX_MUSL_SPECS AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND
        CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(PELTRAX_LINK_FALLBACK ON)
    string(APPEND PELTRAX_LINK_KIND
        ", not the default kind with no C library, which needs musl's GCC specs (Debian: musl-tools)")
endif()
message(STATUS "peltrax: the programs are linked ${PELTRAX_LINK_KIND}")
