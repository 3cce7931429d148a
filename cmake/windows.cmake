# SPDX-License-Identifier: MIT
# The Windows programs: the tool's sources alone, with kernel32 as the platform layer. No C or
# C++ runtime and no startup files: the entry routine is the program's entry point and leaves
# through ExitProcess. Nothing the compiler might call behind the code's back (memset, memcpy,
# 64-bit division, stack probes) is linked in: the code avoids it, the flags below keep the
# compiler from making it up, and the link fails if anything of the kind is still asked for.
# Every part is compiled with these flags too (CMakeLists.txt); cmake/program.cmake links each
# program with them and gives it its resources.

# Only kernel32, not the list of Windows libraries CMake links by default.
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# Constant data at the alignment the ABI asks for (-malign-data=abi): GCC would otherwise align
# each text of 32 bytes or more to 32, and the padding between the converter's messages would
# take a file block of its own. The areas that want more say so (alignas).
set(PELTRAX_WINDOWS_FLAGS
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
    -mno-stack-arg-probe -fno-ident -ffunction-sections -malign-data=abi)
# The entry point is each program's own entry routine (cmake/program.cmake adds it).
set(PELTRAX_WINDOWS_LINK_FLAGS -nostdlib -nostartfiles -static
    -Wl,--subsystem,console -Wl,--gc-sections -Wl,--strip-all)

set(PELTRAX_PLATFORM_FOLDER win32)
list(APPEND PELTRAX_TOOL_FLAGS ${PELTRAX_WINDOWS_FLAGS})

# The tests' own Windows tools, built only for the tests: the native suite runs them under Wine
# from this build folder (PELTRAX_WINDOWS_DIR, tests/CMakeLists.txt). The `windows-tests` preset,
# which scripts/test.sh builds, turns them on; the `windows` preset, which users build and the zip
# is made from, leaves them out, so that it builds the product alone. None of them is installed,
# so the programs and the zip are the same either way.
option(PELTRAX_TEST_TOOLS "Build the tests' own Windows tools (launcher, file_properties, host)"
    OFF)
if(PELTRAX_TEST_TOOLS)
    # The ordinary MinGW runtime serves them: the launcher starts a program with an exact raw
    # command line; file_properties prints a program's version resource as Windows reads it.
    add_executable(launcher tests/windows/launcher.c)
    add_executable(file_properties tests/windows/file_properties.c)
    target_link_libraries(file_properties PRIVATE version)

    # The tests' placed-image host: places a converted image with the reference placer at the
    # addresses it is given and runs it there (examples/host/host_api.h says how it calls it).
    add_executable(host tests/placed/host.c)
    target_include_directories(host PRIVATE loader examples/host)
    target_compile_options(host PRIVATE -Wall -Wextra -Werror)
    # The example host that the README's walkthroughs build themselves, built here too so that
    # it always compiles; it is shipped as source.
    add_executable(example_host examples/host/host.c)
    target_include_directories(example_host PRIVATE loader examples/host)
    target_compile_options(example_host PRIVATE -Wall -Wextra -Werror)
endif()
