# The Windows program: the tool's sources alone, with kernel32 as the platform layer. No C or C++
# runtime and no startup files: the entry routine is the program's entry point and leaves
# through ExitProcess. Nothing the compiler might call behind the code's back (memset, memcpy,
# 64-bit division, stack probes) is linked in: the code avoids it, the flags below keep the
# compiler from making it up, and the link fails if anything of the kind is still asked for.

# Only kernel32, not the list of Windows libraries CMake links by default.
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# A program of the package: its entry file and the shared core, entered at its entry routine.
function(peltrax_windows_program name entry)
    add_executable(${name} ${PELTRAX_CORE_SOURCES} ${ARGN})
    target_include_directories(${name} PRIVATE src platform platform/win32)
    target_compile_options(${name} PRIVATE ${PELTRAX_TOOL_FLAGS}
        -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
        -mno-stack-arg-probe -fno-ident -ffunction-sections)
    target_compile_definitions(${name} PRIVATE PELTRAX_VERSION="${PROJECT_VERSION}")
    target_link_options(${name} PRIVATE -nostdlib -nostartfiles -static
        -Wl,--entry,_${entry} -Wl,--subsystem,console -Wl,--gc-sections -Wl,--strip-all)
    target_link_libraries(${name} PRIVATE kernel32)
endfunction()
peltrax_windows_program(peltrax PeltraxEntry src/run/run.cpp)
peltrax_windows_program(peltrax-fold FoldEntry ${PELTRAX_FOLD_SOURCES})

# The tests' own launcher: starts a program with an exact raw command line. A test tool, so the
# ordinary MinGW runtime serves it.
add_executable(launcher tests/windows/launcher.c)

# The tests' placed-image host: places a converted image with the reference placer at the
# addresses it is given and runs it there (tests/placed/host_api.h).
add_executable(host tests/placed/host.c)
target_include_directories(host PRIVATE loader)
target_compile_options(host PRIVATE -Wall -Wextra -Werror)

# cpack --preset windows-zip: the programs, the linker script that merges C into .flat, and the
# README in one zip.
install(TARGETS peltrax peltrax-fold RUNTIME DESTINATION .)
install(FILES README.md recipes/flat.ld DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME peltrax)
set(CPACK_SYSTEM_NAME windows-i686)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_SOURCE_DIR}/build/packages)
include(CPack)
