# SPDX-License-Identifier: MIT
# The README and the pages of doc/ as an install ships them: their links are written for the
# repository, and an install lays the files out otherwise (the placer header in the include
# folder, the recipes and the schema in share/peltrax/, the manual pages as pages) or not at all (the tests,
# the benchmark). Each relative link is pointed at the file's installed place, relative to the
# installed page, or, for a file that no install ships, left as its text alone
# (cmake/package.cmake):
#   cmake -DSOURCE=REPO -DOUTPUT=DIR -DPAGES=README.md,doc/c.md,... -DDOCDIR=share/doc/peltrax
#       -DEXAMPLEDIR=... -DINCLUDEDIR=... -DRECIPEDIR=... -DLICENCE=... -P installed-docs.cmake
# Every folder is relative to the install prefix.

# The installed place of the repository's file PATH, relative to the prefix; empty when no
# install ships it.
function(installed_place path result)
    set(place "")
    if(path MATCHES "^(README\\.md|doc/[^/]+\\.(md|svg))$")
        set(place "${DOCDIR}/${path}")
    elseif(path MATCHES "^examples(/.*)?$")
        string(REGEX REPLACE "^examples" "${EXAMPLEDIR}" place "${path}")
    elseif(path STREQUAL "loader/peltrax_place.h")
        set(place "${INCLUDEDIR}/peltrax_place.h")
    elseif(path MATCHES "^(recipes|schema)/(.+)$")
        set(place "${RECIPEDIR}/${CMAKE_MATCH_2}")
    elseif(path STREQUAL "LICENSE")
        set(place "${LICENCE}")
    endif()
    set(${result} "${place}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" PAGES "${PAGES}")
foreach(page ${PAGES})
    file(READ "${SOURCE}/${page}" text)
    cmake_path(GET page PARENT_PATH folder)
    # Links whose target is a path: no scheme, not an anchor of the page itself.
    string(REGEX MATCHALL "\\[[^]\n]*\\]\\([^)# \n:][^) \n:]*\\)" links "${text}")
    list(REMOVE_DUPLICATES links)
    foreach(link ${links})
        string(REGEX MATCH "^\\[([^]\n]*)\\]\\(([^)#]*)(#[^)]*)?\\)$" parts "${link}")
        set(label "${CMAKE_MATCH_1}")
        set(target "${CMAKE_MATCH_2}")
        set(anchor "${CMAKE_MATCH_3}")
        set(path "/${folder}/${target}")
        cmake_path(NORMAL_PATH path)
        string(REGEX REPLACE "^/+" "" path "${path}")
        string(REGEX REPLACE "/$" "" path "${path}")
        installed_place("${path}" place)
        if(place STREQUAL "")
            set(replacement "${label}")
        else()
            set(from "/${DOCDIR}/${page}")
            cmake_path(GET from PARENT_PATH from)
            set(to "/${place}")
            cmake_path(RELATIVE_PATH to BASE_DIRECTORY "${from}" OUTPUT_VARIABLE relative)
            set(replacement "[${label}](${relative}${anchor})")
        endif()
        string(REPLACE "${link}" "${replacement}" text "${text}")
    endforeach()
    file(WRITE "${OUTPUT}/${page}" "${text}")
endforeach()
