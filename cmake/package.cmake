# SPDX-License-Identifier: MIT
# cmake --install, the Debian package (cpack --preset deb) and the Windows zip (cpack --preset
# windows-zip). The programs install themselves (cmake/program.cmake); this file adds what goes
# with them: the manual pages of PELTRAX_MANUAL_PAGES, the placer header, the build recipes, the
# CMake package, the examples, the README and the licence.
#
# The zip's layout is the install prefix's, so that the README's paths hold for both:
#
#   natively                                  in the Windows zip (peltrax-V-windows-i686/)
#   bin/NAME                                  bin/NAME.exe
#   share/man/manN/PAGE.N.gz                  share/doc/peltrax/PAGE.N.txt (plain text)
#   include/peltrax/peltrax_place.h           include/peltrax/peltrax_place.h
#   include/peltrax_place.h (forwards there)  include/peltrax_place.h
#   share/peltrax/ (recipes, linker scripts)  share/peltrax/
#   lib/cmake/Peltrax/ (find_package)         lib/cmake/Peltrax/
#   share/doc/peltrax/ README.md, doc/,       share/doc/peltrax/ README.md, doc/, LICENSE.txt,
#     copyright, changelog.gz, examples/        examples/

include(CMakePackageConfigHelpers)

set(PELTRAX_RECIPES recipes/peltrax.mk recipes/Peltrax.cmake recipes/peltrax-meson.py
    recipes/flat.ld recipes/flat-elf.ld recipes/flat64.ld recipes/flat-elf64.ld)
# The JSON Schema of peltrax-check's and peltrax-fold's reports as data (--format=json).
set(PELTRAX_SCHEMAS schema/peltrax-check.schema.json)
set(PELTRAX_EXAMPLES examples/place.c examples/blob.asm examples/blob.obj)
# The C blob of the README's walkthrough, and the host it runs in with its interface header.
set(PELTRAX_C_EXAMPLES examples/c/blob.h examples/c/entry.c examples/c/steps.c examples/c/data.c)
set(PELTRAX_HOST_EXAMPLES examples/host/host.c examples/host/host_api.h)
# The ELF path's further blob (doc/c.md): 64-bit division, memory routines, NASM beside C.
set(PELTRAX_ELF_EXAMPLES examples/elf/wide.c examples/elf/mix.asm)
# The 64-bit blob in NASM (doc/amd64.md), which the same host runs built for x86-64.
set(PELTRAX_AMD64_EXAMPLES examples/amd64/steps.asm)
# The pages under doc/ that the README links.
file(GLOB PELTRAX_DOC_PAGES RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS doc/*.md doc/*.svg)

if(WIN32)
    set(PELTRAX_INSTALL_INCLUDEDIR include)
    set(PELTRAX_RECIPE_DIR share/peltrax)
    set(PELTRAX_CMAKE_DIR lib/cmake/Peltrax)
    set(PELTRAX_INSTALL_DOCDIR share/doc/peltrax)
    set(PELTRAX_EXAMPLE_DIR share/doc/peltrax/examples)
else()
    set(PELTRAX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
    set(PELTRAX_RECIPE_DIR ${CMAKE_INSTALL_DATADIR}/peltrax)
    set(PELTRAX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Peltrax)
    set(PELTRAX_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
    set(PELTRAX_EXAMPLE_DIR ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# The manual pages name the linker scripts where the install they come with puts them
# (@PELTRAX_PAGE_RECIPE_DIR@), and the version (@PROJECT_VERSION@). For Windows, which has no
# man, they are rendered as plain text at build time, naming the zip's folder. Natively the
# prefix is known only when installing (cmake --install --prefix, and CPack's /usr for the Debian
# package), so each page is configured then and compressed as Debian wants it (gzip -9n: the best
# compression, no name or time stored) by cmake/manual-page.cmake. The pages of the build folder
# (man/), for the tests, name the configured prefix.
if(WIN32)
    set(PELTRAX_PAGE_RECIPE_DIR "peltrax-${PROJECT_VERSION}-windows-i686/${PELTRAX_RECIPE_DIR}")
else()
    set(PELTRAX_PAGE_RECIPE_DIR "${CMAKE_INSTALL_PREFIX}/${PELTRAX_RECIPE_DIR}")
endif()
set(manual_outputs)
foreach(page ${PELTRAX_MANUAL_PAGES})
    cmake_path(GET page FILENAME name)
    cmake_path(GET page EXTENSION LAST_ONLY section)
    string(SUBSTRING "${section}" 1 -1 section)
    set(configured "${PROJECT_BINARY_DIR}/man/${name}")
    configure_file(${page} "${configured}" @ONLY)
    if(WIN32)
        find_program(PELTRAX_GROFF groff REQUIRED)
        add_custom_command(OUTPUT "${configured}.txt"
            COMMAND "${CMAKE_COMMAND}" -DGROFF=${PELTRAX_GROFF} -DPAGE=${configured}
                -DTEXT=${configured}.txt -P "${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake"
            DEPENDS "${configured}" "${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake"
            COMMENT "manual page ${name} as text" VERBATIM)
        list(APPEND manual_outputs "${configured}.txt")
        install(FILES "${configured}.txt" DESTINATION ${PELTRAX_INSTALL_DOCDIR})
    else()
        # Each install fills the page in within a folder of its own, named by where it installs
        # and by chance: installs from one build folder into several prefixes at once (a suite
        # that runs its tests side by side) would otherwise write over one another's pages.
        install(CODE "
            string(SHA256 _peltrax_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
            string(RANDOM LENGTH 16 _peltrax_chance)
            set(_peltrax_pages
                \"${PROJECT_BINARY_DIR}/man/installing/\${_peltrax_key}-\${_peltrax_chance}\")
            execute_process(COMMAND \"${CMAKE_COMMAND}\"
                \"-DPAGE=${PROJECT_SOURCE_DIR}/${page}\" \"-DOUTPUT=\${_peltrax_pages}/${name}.gz\"
                \"-DPROJECT_VERSION=${PROJECT_VERSION}\"
                \"-DPELTRAX_PAGE_RECIPE_DIR=\${CMAKE_INSTALL_PREFIX}/${PELTRAX_RECIPE_DIR}\"
                -P \"${PROJECT_SOURCE_DIR}/cmake/manual-page.cmake\" COMMAND_ERROR_IS_FATAL ANY)
            file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man${section}\"
                TYPE FILE FILES \"\${_peltrax_pages}/${name}.gz\")
            file(REMOVE_RECURSE \"\${_peltrax_pages}\")")
    endif()
endforeach()
if(WIN32)
    add_custom_target(manual_pages ALL DEPENDS ${manual_outputs})
endif()

# The placer header in a folder of its own, so that a cross build (MinGW on Linux) can put it on
# its include path without the system's own headers, which clash with MinGW's. The header of
# the same name in the include folder forwards there, for the loaders that include it from
# there, and the packages (pkg-config, CMake) name the folder of its own.
install(FILES loader/peltrax_place.h DESTINATION ${PELTRAX_INSTALL_INCLUDEDIR}/peltrax)
install(FILES loader/forward/peltrax_place.h DESTINATION ${PELTRAX_INSTALL_INCLUDEDIR})
install(FILES ${PELTRAX_RECIPES} DESTINATION ${PELTRAX_RECIPE_DIR})
install(FILES ${PELTRAX_SCHEMAS} DESTINATION ${PELTRAX_RECIPE_DIR})
install(FILES ${PELTRAX_EXAMPLES} DESTINATION ${PELTRAX_EXAMPLE_DIR})
install(FILES ${PELTRAX_C_EXAMPLES} DESTINATION ${PELTRAX_EXAMPLE_DIR}/c)
install(FILES ${PELTRAX_HOST_EXAMPLES} DESTINATION ${PELTRAX_EXAMPLE_DIR}/host)
install(FILES ${PELTRAX_ELF_EXAMPLES} DESTINATION ${PELTRAX_EXAMPLE_DIR}/elf)
install(FILES ${PELTRAX_AMD64_EXAMPLES} DESTINATION ${PELTRAX_EXAMPLE_DIR}/amd64)

# The README and its pages, with their links pointed at where the install puts each file
# (cmake/installed-docs.cmake); the licence is the copyright file natively, LICENSE.txt in the zip.
if(WIN32)
    set(installed_licence ${PELTRAX_INSTALL_DOCDIR}/LICENSE.txt)
else()
    set(installed_licence ${PELTRAX_INSTALL_DOCDIR}/copyright)
endif()
set(installed_docs "${PROJECT_BINARY_DIR}/installed-docs")
set(doc_sources README.md ${PELTRAX_DOC_PAGES})
list(FILTER doc_sources INCLUDE REGEX "\\.md$")
list(TRANSFORM doc_sources PREPEND "${installed_docs}/" OUTPUT_VARIABLE doc_outputs)
list(TRANSFORM doc_sources PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE doc_inputs)
string(JOIN "," doc_list ${doc_sources})
add_custom_command(OUTPUT ${doc_outputs}
    COMMAND "${CMAKE_COMMAND}" -DSOURCE=${PROJECT_SOURCE_DIR} -DOUTPUT=${installed_docs}
        "-DPAGES=${doc_list}" -DDOCDIR=${PELTRAX_INSTALL_DOCDIR}
        -DEXAMPLEDIR=${PELTRAX_EXAMPLE_DIR} -DINCLUDEDIR=${PELTRAX_INSTALL_INCLUDEDIR}/peltrax
        -DRECIPEDIR=${PELTRAX_RECIPE_DIR} -DLICENCE=${installed_licence}
        -P "${PROJECT_SOURCE_DIR}/cmake/installed-docs.cmake"
    DEPENDS ${doc_inputs} "${PROJECT_SOURCE_DIR}/cmake/installed-docs.cmake"
    COMMENT "the README and its pages, linked as installed" VERBATIM)
add_custom_target(installed_docs ALL DEPENDS ${doc_outputs})
install(FILES "${installed_docs}/README.md" DESTINATION ${PELTRAX_INSTALL_DOCDIR})
set(doc_pictures ${PELTRAX_DOC_PAGES})
list(FILTER doc_pictures INCLUDE REGEX "\\.svg$")
list(FILTER doc_outputs EXCLUDE REGEX "/README\\.md$")
install(FILES ${doc_outputs} ${doc_pictures} DESTINATION ${PELTRAX_INSTALL_DOCDIR}/doc)

# For Meson and pkg-config (not in the Windows zip, where neither looks): peltrax.pc names the
# placer header's folder, the recipes' folder, the linker script and the Meson step.
if(NOT WIN32)
    configure_file(cmake/peltrax.pc.in "${PROJECT_BINARY_DIR}/pkgconfig/peltrax.pc" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/peltrax.pc"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)
endif()

# The placer header as a target of the package: target_link_libraries(loader PRIVATE
# Peltrax::place) puts peltrax_place.h on the include path.
add_library(peltrax_place INTERFACE)
set_target_properties(peltrax_place PROPERTIES EXPORT_NAME place)
target_include_directories(peltrax_place INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/loader>
    $<INSTALL_INTERFACE:${PELTRAX_INSTALL_INCLUDEDIR}/peltrax>)
install(TARGETS peltrax_place EXPORT PeltraxTargets)

# The CMake package: find_package(Peltrax) gives the programs as imported targets
# (Peltrax::peltrax), the placer header (Peltrax::place), the linker scripts by name
# (PELTRAX_FLAT_LD, PELTRAX_FLAT_ELF_LD and the 64-bit ones) and peltrax_convert(). The version file accepts any 1.x for a request of
# 1.y with y not above x, whatever the consumer's pointer size: the package holds programs that
# run on the build machine, never code linked into the consumer's (a 32-bit kernel, say).
configure_package_config_file(cmake/PeltraxConfig.cmake.in
    "${PROJECT_BINARY_DIR}/cmake-package/PeltraxConfig.cmake"
    INSTALL_DESTINATION ${PELTRAX_CMAKE_DIR} PATH_VARS PELTRAX_RECIPE_DIR)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/cmake-package/PeltraxConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES "${PROJECT_BINARY_DIR}/cmake-package/PeltraxConfig.cmake"
    "${PROJECT_BINARY_DIR}/cmake-package/PeltraxConfigVersion.cmake"
    DESTINATION ${PELTRAX_CMAKE_DIR})
install(EXPORT PeltraxTargets NAMESPACE Peltrax:: DESTINATION ${PELTRAX_CMAKE_DIR})

set(CPACK_PACKAGE_NAME peltrax)
set(CPACK_PACKAGE_VENDOR "the peltrax developers")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_SOURCE_DIR}/build/packages)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "code image and relocation table from an i386 COFF object")

if(WIN32)
    # The zip: a Windows user's whole kit, with no source needed.
    install(FILES LICENSE DESTINATION ${PELTRAX_INSTALL_DOCDIR} RENAME LICENSE.txt)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-i686)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    # The Debian package. Debian wants the licence as the machine-readable copyright file and a
    # compressed changelog (a native package's: changelog.gz) in the documentation folder; the
    # copyright file is made from LICENSE, so that the two never differ.
    file(READ LICENSE licence)
    string(REGEX REPLACE "\n+$" "" licence "${licence}")
    string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
    string(REGEX REPLACE "\n" "\n " licence "${licence}")
    file(WRITE "${PROJECT_BINARY_DIR}/debian/copyright"
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: peltrax\n"
        "\n"
        "Files: *\n"
        "Copyright: 2026 the peltrax developers\n"
        "License: Expat\n"
        " ${licence}\n")
    configure_file(cmake/debian/changelog "${PROJECT_BINARY_DIR}/debian/changelog" COPYONLY)
    add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/debian/changelog.gz"
        COMMAND gzip -9nkf "${PROJECT_BINARY_DIR}/debian/changelog"
        DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog" VERBATIM)
    add_custom_target(debian_changelog ALL DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog.gz")
    install(FILES "${PROJECT_BINARY_DIR}/debian/copyright"
        "${PROJECT_BINARY_DIR}/debian/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})
    if(PELTRAX_STATIC)
        # lintian faults a statically linked program; each of the package's is so on purpose
        # (cmake/native.cmake says why). Only the package carries this file, not cmake
        # --install.
        get_property(programs GLOBAL PROPERTY PELTRAX_PROGRAMS)
        set(overrides "# Linked statically on purpose: started without the dynamic loader, each run is\n# several times shorter (bench/run.sh).\n")
        foreach(program ${programs})
            string(APPEND overrides "peltrax: statically-linked-binary [usr/bin/${program}]\n")
        endforeach()
        file(WRITE "${PROJECT_BINARY_DIR}/debian/lintian-overrides" "${overrides}")
        install(FILES "${PROJECT_BINARY_DIR}/debian/lintian-overrides"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME peltrax
            COMPONENT debian EXCLUDE_FROM_ALL)
        set(CPACK_DEB_COMPONENT_INSTALL ON)
        set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
        set(CPACK_COMPONENTS_ALL Unspecified debian)
    else()
        # Linked dynamically (PELTRAX_STATIC=OFF, and the sanitizer builds): the package then
        # depends on the libraries the programs load, as dpkg-shlibdeps finds them.
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    endif()

    # A package of the static kind that fell back to the system's C library, for want of
    # musl-tools, is refused: it would not be the package that the tests and the benchmark
    # measure. CPack reads this file before it builds any package.
    set(refusal "")
    if(PELTRAX_LINK_FALLBACK)
        set(refusal "message(FATAL_ERROR \"peltrax: the Debian package holds the programs linked with no C library, which need musl's GCC specs (Debian: musl-tools): install them and configure again, or configure with -DPELTRAX_STATIC=OFF for a dynamically linked package\")\n")
    endif()
    file(WRITE "${PROJECT_BINARY_DIR}/debian/package-kind.cmake" "${refusal}")
    set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/debian/package-kind.cmake")
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_CONTACT "the peltrax developers <peltrax@peltrax.invalid>")
    # The long description, in lines of Debian's width; CPack indents them.
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "peltrax reads one i386 COFF object, as made by nasm -f win32 or MinGW's as,\n"
        "and writes the bytes of its .flat section as a flat code image, cut at a\n"
        "2CUT marker, and a relocation table: the offset of every 32-bit absolute\n"
        "address in the image. A loader copies the image to an address it picks at\n"
        "run time and adds that address to each listed field.\n"
        ".\n"
        "The package holds five programs, each with its manual page: peltrax and\n"
        "peltrax64, the converters of i386 and AMD64 objects (peltrax(1),\n"
        "peltrax64(1)); peltrax-check, which tells why an object is refused and what\n"
        "to change (peltrax-check(1)); peltrax-fold, which puts the references of C\n"
        "and LLVM objects into the form peltrax takes (peltrax-fold(1)); and\n"
        "peltrax-place, which writes an image as it must lie at a fixed address\n"
        "(peltrax-place(1)). With them: the placer header for loaders\n"
        "(/usr/include/peltrax/peltrax_place.h), the linker scripts and build recipes\n"
        "for Make, CMake and Meson (/usr/share/peltrax/), and the examples with a\n"
        "small host (/usr/share/doc/peltrax/examples/).\n")
    set(CPACK_DEBIAN_PACKAGE_SECTION devel)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
    # The program is linked statically by default, so the package depends on nothing.
    set(CPACK_STRIP_FILES TRUE)
endif()
include(CPack)
