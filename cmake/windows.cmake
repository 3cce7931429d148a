# SPDX-License-Identifier: MIT
# The Windows programs: the tool's sources alone, with kernel32 as the platform layer. No C or
# C++ runtime and no startup files: the entry routine is the program's entry point and leaves
# through ExitProcess. Nothing the compiler might call behind the code's back (memset, memcpy,
# 64-bit division, stack probes) is linked in: the code avoids it, the flags below keep the
# compiler from making it up, and the link fails if anything of the kind is still asked for.
# cmake/program.cmake links each program with these flags and gives it its resources.

# Only kernel32, not the list of Windows libraries CMake links by default.
set(CMAKE_CXX_STANDARD_LIBRARIES "")

set(PELTRAX_WINDOWS_FLAGS
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
    -mno-stack-arg-probe -fno-ident -ffunction-sections)
set(PELTRAX_WINDOWS_LINK_FLAGS -nostdlib -nostartfiles -static
    -Wl,--entry,_PeltraxEntry -Wl,--subsystem,console -Wl,--gc-sections -Wl,--strip-all)

add_library(peltrax_tool OBJECT ${PELTRAX_TOOL_SOURCES})
target_include_directories(peltrax_tool PRIVATE src platform platform/win32
    ${PELTRAX_GENERATED_DIR})
target_compile_options(peltrax_tool PRIVATE ${PELTRAX_TOOL_FLAGS} ${PELTRAX_WINDOWS_FLAGS})

# The tests' own tools, which the ordinary MinGW runtime serves: the launcher starts a program
# with an exact raw command line; file_properties prints a program's version resource as
# Windows reads it.
add_executable(launcher tests/windows/launcher.c)
add_executable(file_properties tests/windows/file_properties.c)
target_link_libraries(file_properties PRIVATE version)
