# The native programs for Linux and other POSIX systems, and their tests.

# The core every program shares, and each program's entry over it.
add_library(peltrax_core OBJECT ${PELTRAX_CORE_SOURCES})
target_include_directories(peltrax_core PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR})
target_compile_options(peltrax_core PRIVATE ${PELTRAX_TOOL_FLAGS})

add_library(peltrax_tool OBJECT src/run/run.cpp)
target_include_directories(peltrax_tool PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR})
target_compile_options(peltrax_tool PRIVATE ${PELTRAX_TOOL_FLAGS})

# The fold's entry and its rewriting routine. The version comes from project(VERSION), the one
# place it is set.
add_library(peltrax_fold_entry OBJECT ${PELTRAX_FOLD_SOURCES})
target_include_directories(peltrax_fold_entry PUBLIC src platform platform/posix)
target_compile_options(peltrax_fold_entry PRIVATE ${PELTRAX_TOOL_FLAGS})
target_compile_definitions(peltrax_fold_entry PRIVATE PELTRAX_VERSION="${PROJECT_VERSION}")

# The POSIX layer, and the start of each program (platform/posix/main.cpp, told its entry).
add_library(peltrax_posix OBJECT platform/posix/command_line.cpp platform/posix/files.cpp)
target_include_directories(peltrax_posix PRIVATE src platform platform/posix ${CMAKE_SOURCE_DIR})
target_compile_options(peltrax_posix PRIVATE -Wall -Wextra)

function(peltrax_posix_main name entry path_arguments)
    add_library(${name} OBJECT platform/posix/main.cpp)
    target_include_directories(${name} PRIVATE src platform platform/posix ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    target_compile_definitions(${name} PRIVATE PROGRAM_ENTRY=${entry}
        PROGRAM_PATH_ARGUMENTS=${path_arguments})
endfunction()
peltrax_posix_main(peltrax_main PeltraxEntry -1)
peltrax_posix_main(peltrax_fold_main FoldEntry -1)

# Linked statically by default: the program then starts without the dynamic loader, which took
# about 92,000 of the 137,000 instructions of a run on a small object and 0.2 ms to 1 ms of each
# run on the largest (bench/run.sh), for 750 KB more of program. PELTRAX_STATIC=OFF links libc
# dynamically, for systems that want it so.
option(PELTRAX_STATIC "Link the native program statically" ON)
add_executable(peltrax $<TARGET_OBJECTS:peltrax_main> $<TARGET_OBJECTS:peltrax_posix>
    $<TARGET_OBJECTS:peltrax_core> $<TARGET_OBJECTS:peltrax_tool>)
add_executable(peltrax-fold $<TARGET_OBJECTS:peltrax_fold_main> $<TARGET_OBJECTS:peltrax_posix>
    $<TARGET_OBJECTS:peltrax_core> $<TARGET_OBJECTS:peltrax_fold_entry>)
if(PELTRAX_STATIC)
    target_link_options(peltrax PRIVATE -static)
    target_link_options(peltrax-fold PRIVATE -static)
endif()

# The same objects linked dynamically, for the heap check: valgrind can only count the heap
# allocations of a program whose allocator lives in a shared library.
add_executable(peltrax_dynamic EXCLUDE_FROM_ALL $<TARGET_OBJECTS:peltrax_main>
    $<TARGET_OBJECTS:peltrax_posix> $<TARGET_OBJECTS:peltrax_core> $<TARGET_OBJECTS:peltrax_tool>)
add_executable(peltrax_fold_dynamic EXCLUDE_FROM_ALL $<TARGET_OBJECTS:peltrax_fold_main>
    $<TARGET_OBJECTS:peltrax_posix> $<TARGET_OBJECTS:peltrax_core>
    $<TARGET_OBJECTS:peltrax_fold_entry>)

include(CTest)
if(BUILD_TESTING)
    add_subdirectory(tests)
endif()

# cmake --install: the programs, their manual pages, the placer header for loaders, the build
# recipes (and the linker script that merges C into .flat) and the README.
include(GNUInstallDirs)
install(TARGETS peltrax peltrax-fold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/peltrax.1 doc/peltrax-fold.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES loader/peltrax_place.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES recipes/peltrax.mk recipes/Peltrax.cmake recipes/flat.ld
    DESTINATION ${CMAKE_INSTALL_DATADIR}/peltrax)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack --preset deb: a Debian package of all of it. The programs are linked statically, so the
# package depends on nothing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME peltrax)
set(CPACK_PACKAGE_CONTACT "peltrax developers <peltrax@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turns the .flat section of an i386 COFF object into a code image and a relocation table")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_SOURCE_DIR}/build/packages)
include(CPack)
