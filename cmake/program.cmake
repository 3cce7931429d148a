# SPDX-License-Identifier: MIT
# The package's programs. Each is declared with one line of the top CMakeLists.txt:
#
#   peltrax_program(NAME ENTRY START DESCRIPTION PART...)
#
# NAME is built from the PARTs (object libraries of the top CMakeLists.txt: PART_objects) over
# the platform layer of the system (platform/posix, or kernel32 alone on Windows). ENTRY is its
# entry routine: on POSIX systems platform/posix/main.cpp calls it after PosixStart, handed the
# PosixProgram named START that the program defines (platform/posix/posix.h); on Windows ENTRY is
# the entry point.
#
# Every program gets, with no more lines:
#   - the version: peltrax_version.h (generated from project(VERSION)) on its include path, and
#     its version stamp PeltraxVersionStamp, the text "NAME VERSION", kept in the program so that
#     `strings` finds it and --version can print it;
#   - on Windows, a VERSIONINFO resource (product "peltrax", the version, DESCRIPTION as the
#     file's description) and an application manifest with the UTF-8 active code page;
#   - on POSIX systems, a dynamically linked twin NAME_dynamic, built on demand, for the heap
#     checks: valgrind counts only the allocations of a program whose allocator lives in a shared
#     library;
#   - its install rule, in the export set of the CMake package (find_package(Peltrax) gives
#     Peltrax::NAME);
#   - a place in the global property PELTRAX_PROGRAMS, and its DESCRIPTION in
#     PELTRAX_DESCRIPTION_<NAME>, which the tests and the packages go through.

set(PELTRAX_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/peltrax_version.h.in"
    "${PELTRAX_GENERATED_DIR}/peltrax_version.h" @ONLY)

if(WIN32)
    set(PELTRAX_INSTALL_BINDIR bin)
else()
    include(GNUInstallDirs)
    set(PELTRAX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()

function(peltrax_program name entry start description)
    set(parts ${ARGN})
    if(NOT parts)
        message(FATAL_ERROR "peltrax_program(${name}): no parts")
    endif()
    set(folder "${PROJECT_BINARY_DIR}/programs/${name}")
    set(sources)
    foreach(part ${parts})
        list(APPEND sources $<TARGET_OBJECTS:${part}_objects>)
    endforeach()

    set(PELTRAX_STAMP_PROGRAM "${name}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version_stamp.cpp.in"
        "${folder}/version_stamp.cpp" @ONLY)
    list(APPEND sources "${folder}/version_stamp.cpp")

    if(WIN32)
        # The file properties and the manifest, as one resource script.
        set(PELTRAX_RC_NAME "${name}")
        string(REPLACE "\"" "\"\"" PELTRAX_RC_DESCRIPTION "${description}")
        set(PELTRAX_RC_VERSION_DOTS
            "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
        set(PELTRAX_RC_VERSION_COMMAS
            "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
        # The manifest's UTF-8 active code page makes the A functions (GetCommandLineA,
        # CreateFileA) take and give UTF-8, so that file names outside the legacy code page work
        # (Windows 10 1903 and later; Wine too). It says nothing more than it must: every byte
        # of it is in the program, and the description is the version resource's.
        set(PELTRAX_RC_MANIFEST "${folder}/${name}.manifest")
        configure_file("${PROJECT_SOURCE_DIR}/cmake/program.manifest.in"
            "${PELTRAX_RC_MANIFEST}" @ONLY)
        configure_file("${PROJECT_SOURCE_DIR}/cmake/program.rc.in" "${folder}/${name}.rc" @ONLY)
        list(APPEND sources "${folder}/${name}.rc")
    else()
        # The program's own start, told its entry routine and its PosixProgram.
        add_library(${name}_main OBJECT "${PROJECT_SOURCE_DIR}/platform/posix/main.cpp")
        target_include_directories(${name}_main PRIVATE "${PROJECT_SOURCE_DIR}/platform"
            "${PROJECT_SOURCE_DIR}/platform/posix")
        target_compile_options(${name}_main PRIVATE -Wall -Wextra ${PELTRAX_LIBC_FLAGS})
        if(PELTRAX_BARE)
            target_compile_options(${name}_main PRIVATE ${bare_flags})
        endif()
        target_compile_definitions(${name}_main PRIVATE PROGRAM_ENTRY=${entry}
            PROGRAM_START=${start})
        list(APPEND sources $<TARGET_OBJECTS:${name}_main>)
        # The twin is linked against the C library; the program over platform/linux, which
        # comes before the POSIX layer so that the command line's text is the last variable
        # (cmake/native.cmake says why).
        set(twin_sources ${sources} $<TARGET_OBJECTS:posix_objects>)
        if(PELTRAX_BARE)
            list(APPEND sources $<TARGET_OBJECTS:linux_objects>)
        endif()
        list(APPEND sources $<TARGET_OBJECTS:posix_objects>)
    endif()

    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE "${PELTRAX_GENERATED_DIR}")
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PELTRAX_TOOL_FLAGS}>)
    if(WIN32)
        # --gc-sections drops every section nothing refers to; the stamp is a root of its own,
        # so it stays without any code referring to it.
        target_link_options(${name} PRIVATE ${PELTRAX_WINDOWS_LINK_FLAGS} -Wl,--entry,_${entry}
            -Wl,--undefined=_PeltraxVersionStamp)
        target_link_libraries(${name} PRIVATE kernel32)
    else()
        if(PELTRAX_STATIC)
            target_link_options(${name} PRIVATE -static)
        endif()
        target_link_options(${name} PRIVATE ${PELTRAX_NATIVE_LINK_FLAGS})
        add_executable(${name}_dynamic EXCLUDE_FROM_ALL ${twin_sources})
        target_include_directories(${name}_dynamic PRIVATE "${PELTRAX_GENERATED_DIR}")
        # Against musl, linked by the C driver: the programs use nothing of the C++ library,
        # which CMake names all the same and --as-needed leaves out. The twin always is.
        set(musl_linked ${name}_dynamic)
        if(PELTRAX_BARE)
            # No C library, no start files: platform/linux/ gives both. Each program keeps
            # only the functions it calls, as on Windows, and its version stamp. Linked by the
            # C++ driver, which -nostdlib leaves with no library to add: linked as C, CMake
            # would name the C++ library's and the math library's itself.
            target_link_options(${name} PRIVATE -nostdlib -Wl,--gc-sections
                -Wl,--undefined=PeltraxVersionStamp)
        else()
            list(APPEND musl_linked ${name})
        endif()
        if(PELTRAX_MUSL)
            foreach(target ${musl_linked})
                target_link_options(${target} PRIVATE ${PELTRAX_LIBC_FLAGS} -Wl,--as-needed)
                set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
            endforeach()
        endif()
    endif()

    install(TARGETS ${name} EXPORT PeltraxTargets RUNTIME DESTINATION ${PELTRAX_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY PELTRAX_PROGRAMS ${name})
    set_property(GLOBAL PROPERTY PELTRAX_DESCRIPTION_${name} "${description}")
endfunction()
