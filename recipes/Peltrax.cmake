# SPDX-License-Identifier: MIT
# CMake support for peltrax.
#
#   find_package(Peltrax 1.0 REQUIRED)      (an installed package: lib/cmake/Peltrax)
#   include(Peltrax)                        (or this file's folder in CMAKE_MODULE_PATH)
#
#   peltrax_convert(<target> <object> [FOLD] [PELTRAX64] [CODE <file>] [TABLE <file>]
#                   [PLACE_ADDRESS <address> [PLACED <file>] [PLACE_64]])
#
# adds a target that turns one object into its code image and relocation table. <object> is
#   - a file (relative to the current source folder), which may be the output of a custom
#     command of the same folder (nasm, say): the outputs are by default <name>.bin and
#     <name>.rel in the current binary folder, <name> being the file's name without its
#     extension;
#   - an object library of one object, by its name or as $<TARGET_OBJECTS:lib> (add_library(boot
#     OBJECT boot.asm) with enable_language(ASM_NASM)), defined before the call: the outputs are
#     by default <lib>.bin and <lib>.rel;
#   - any other generator expression that gives one object, with CODE and TABLE.
# CODE and TABLE are relative to the current binary folder; their folders are made when
# missing. The conversion runs again when the object or peltrax changes. A conversion that
# fails, a missing cut marker included, removes both outputs, so that no later build takes them
# for up to date, and writes one line that names the object and holds peltrax's message:
#   /path/boot.obj: Warning no 2CUT found (peltrax status 1); outputs removed
#
# The program: PELTRAX_EXECUTABLE when set; else the package's Peltrax::peltrax, when
# find_package(Peltrax) was used; else peltrax on PATH. PELTRAX64: the object is a 64-bit one
# (AMD64 COFF, or x86-64 ELF with FOLD), converted by peltrax64: PELTRAX64_EXECUTABLE when set;
# else the package's Peltrax::peltrax64; else peltrax64 on PATH. A project may convert blobs of
# both widths.
#
# FOLD: the object is folded first (peltrax-fold, for C and LLVM objects) into <name>.folded.obj
# beside the code image, and that is converted. A refusal of the fold removes both outputs too,
# and its lines, one per relocation it cannot serve with the why, are printed. Its notices on the
# object given (constructors, which the fold of an ELF object leaves out of the folded one) are
# warnings as the checker's are, then "/path/boot.o: warning: peltrax-fold notices", or with
# PELTRAX_NOTICES_FAIL a failure that removes the outputs. The fold program:
# PELTRAX_FOLD_EXECUTABLE when set; else the package's Peltrax::peltrax-fold; else peltrax-fold on
# PATH.
#
# PLACE_ADDRESS (hexadecimal after 0x, or decimal), or else the variable PELTRAX_PLACE_ADDRESS
# when it is set (-DPELTRAX_PLACE_ADDRESS=0x100000): the target also writes the image as it must
# lie at that address, for a fixed-address build, by peltrax-place, into PLACED (relative to the
# current binary folder; by default <name>.placed.bin beside the code image); PLACE_64 places the
# image and table of peltrax64 (peltrax-place --64), as PELTRAX64 does by itself. It is placed
# again when the image, the table or the address changes. peltrax-place replaces its output only
# whole; when it refuses (its own checks of the table, or an address it does not take) the output
# is left as it was, and its line is printed with one that names the output:
#   /path/boot.placed.bin: not placed (peltrax-place status 2)
# Its note of fields whose sums pass the top of the address space is printed as it is. The
# program: PELTRAX_PLACE_EXECUTABLE when set; else the package's Peltrax::peltrax-place; else
# peltrax-place on PATH.
#
# The failure line follows peltrax-check's report of the object, which says why: the refused
# relocations, one a line, with what to change. A conversion that succeeds is checked too: the
# checker's notices (a field a placer refuses, one that points past the cut, constructors that
# nothing runs) are printed as warnings, then
#   /path/boot.obj: warning: peltrax-check notices (status 1)
# and the build goes on, unless PELTRAX_NOTICES_FAIL is ON, which makes them a failure that
# removes both outputs. The checker: PELTRAX_CHECK_EXECUTABLE when set; else the package's
# Peltrax::peltrax-check; else peltrax-check on PATH; without one, a failure says so in one line
# more, and a success says nothing of notices. A checker that refuses what peltrax converted
# (status 2: GCC's LTO bytecode, which is no machine code) fails the conversion, with its report.
#
# peltrax takes arguments of at most 254 characters, which the absolute paths of a deep build
# folder exceed: the conversion runs in the code image's folder, with each path made relative to
# it when that is shorter.
#
# Run as a script (cmake -P), this file is the step itself:
#   cmake -DPELTRAX=... -DOBJECT=... -DCODE=... -DTABLE=... [-DFOLD=... -DFOLDED=...]
#         [-DCHECK=... [-DNOTICES_FAIL=ON]] -P Peltrax.cmake
# and the placing step:
#   cmake -DPLACE=... -DCODE=... -DTABLE=... -DADDRESS_FILE=... -DPLACED=... [-DPLACE_64=ON]
#         -P Peltrax.cmake

# The path as an argument from the folder: relative to it when that is shorter.
function(_peltrax_argument path folder out)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${folder}" OUTPUT_VARIABLE relative)
    string(LENGTH "${relative}" relative_length)
    string(LENGTH "${path}" absolute_length)
    if(relative_length LESS absolute_length)
        set(${out} "${relative}" PARENT_SCOPE)
    else()
        set(${out} "${path}" PARENT_SCOPE)
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND PLACE)
    # The address is read from the file that the configure step keeps, so that the placed image
    # depends on it.
    file(STRINGS "${ADDRESS_FILE}" address LIMIT_COUNT 1)
    cmake_path(GET PLACED PARENT_PATH folder)
    file(MAKE_DIRECTORY "${folder}")
    set(arguments)
    if(PLACE_64)
        list(APPEND arguments --64)
    endif()
    list(APPEND arguments --)
    foreach(path IN ITEMS "${CODE}" "${TABLE}")
        _peltrax_argument("${path}" "${folder}" argument)
        list(APPEND arguments "${argument}")
    endforeach()
    _peltrax_argument("${PLACED}" "${folder}" placed_argument)
    execute_process(COMMAND "${PLACE}" ${arguments} "${address}" "${placed_argument}"
        WORKING_DIRECTORY "${folder}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(STRIP "${output}" output)
    if(NOT status EQUAL 0)
        message(NOTICE "${output}\n${PLACED}: not placed (peltrax-place status ${status})")
        message(FATAL_ERROR "peltrax-place failed")
    endif()
    if(NOT output STREQUAL "")
        message(NOTICE "${output}")
    endif()
    return()
endif()

if(CMAKE_SCRIPT_MODE_FILE)
    list(LENGTH OBJECT count)
    if(NOT count EQUAL 1)
        file(REMOVE "${CODE}" "${TABLE}")
        message(NOTICE "peltrax: ${count} objects (${OBJECT}); peltrax converts one")
        message(FATAL_ERROR "peltrax failed")
    endif()
    cmake_path(GET CODE PARENT_PATH folder)
    cmake_path(GET TABLE PARENT_PATH table_folder)
    file(MAKE_DIRECTORY "${folder}" "${table_folder}")
    if(FOLD)
        _peltrax_argument("${OBJECT}" "${folder}" object_argument)
        _peltrax_argument("${FOLDED}" "${folder}" folded_argument)
        execute_process(COMMAND "${FOLD}" "${object_argument}" "${folded_argument}"
            WORKING_DIRECTORY "${folder}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT status EQUAL 0)
            file(REMOVE "${CODE}" "${TABLE}")
            string(STRIP "${output}" output)
            message(NOTICE "${output}\n${OBJECT}: not folded (peltrax-fold status ${status}); "
                "outputs removed")
            message(FATAL_ERROR "peltrax-fold failed")
        endif()
        # The lines after the first, which says what was folded, are the fold's notices on the
        # object given: its constructors, which the fold of an ELF object leaves out of the
        # folded one, where the checker could tell them.
        string(FIND "${output}" "\n" end)
        set(notices "")
        if(end GREATER_EQUAL 0)
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${output}" ${end} -1 notices)
            string(STRIP "${notices}" notices)
        endif()
        if(NOT notices STREQUAL "")
            if(NOTICES_FAIL)
                file(REMOVE "${CODE}" "${TABLE}" "${FOLDED}")
                message(NOTICE "${notices}\n${OBJECT}: warning: peltrax-fold notices; "
                    "failing as PELTRAX_NOTICES_FAIL asks; outputs removed")
                message(FATAL_ERROR "peltrax-fold found notices")
            endif()
            message(NOTICE "${notices}\n${OBJECT}: warning: peltrax-fold notices")
        endif()
        set(OBJECT "${FOLDED}")
    endif()
    set(arguments)
    foreach(path IN ITEMS "${OBJECT}" "${CODE}" "${TABLE}")
        _peltrax_argument("${path}" "${folder}" argument)
        list(APPEND arguments "${argument}")
    endforeach()
    execute_process(COMMAND "${PELTRAX}" ${arguments} WORKING_DIRECTORY "${folder}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # The checker's report of the object, or a line that says there is none.
    set(check_status "")
    if(CHECK)
        list(GET arguments 0 object_argument)
        # The verdict of the converter that runs, known by its program's name, so that an object
        # of the other machine is told as refused, with the converter that takes it.
        cmake_path(GET PELTRAX FILENAME converter)
        if(converter MATCHES "^peltrax64")
            set(converter peltrax64)
        else()
            set(converter peltrax)
        endif()
        execute_process(COMMAND "${CHECK}" "--converter=${converter}" "${object_argument}"
            WORKING_DIRECTORY "${folder}"
            RESULT_VARIABLE check_status OUTPUT_VARIABLE report ERROR_VARIABLE report)
        string(STRIP "${report}" report)
    endif()
    # A checker named but missing gives a reason in place of a status.
    if(NOT check_status MATCHES "^[0-9]+$")
        set(check_status "")
        string(CONCAT report "${OBJECT}: no report: peltrax-check not found "
            "(PELTRAX_CHECK_EXECUTABLE names it)")
    endif()
    if(NOT status EQUAL 0)
        file(REMOVE "${CODE}" "${TABLE}")
        string(REGEX REPLACE "[ \r\n]+" " " output "${output}")
        string(STRIP "${output}" output)
        # NOTICE, which CMake prints as it is: FATAL_ERROR would wrap the line.
        message(NOTICE "${report}\n${OBJECT}: ${output} (peltrax status ${status}); "
            "outputs removed")
        message(FATAL_ERROR "peltrax failed")
    endif()
    if(check_status STREQUAL "1")
        # The notices alone: the verdict and the indented facts say nothing amiss.
        # Lines hold semicolons, which a CMake list would split: the lines are cut by expression.
        string(REGEX REPLACE "^[^\n]+" "" notices "${report}")
        string(REGEX REPLACE "\n  [^\n]*" "" notices "${notices}")
        string(STRIP "${notices}" notices)
        if(NOTICES_FAIL)
            file(REMOVE "${CODE}" "${TABLE}")
            message(NOTICE "${notices}\n${OBJECT}: warning: peltrax-check notices (status 1); "
                "failing as PELTRAX_NOTICES_FAIL asks; outputs removed")
            message(FATAL_ERROR "peltrax-check found notices")
        endif()
        message(NOTICE "${notices}\n${OBJECT}: warning: peltrax-check notices (status 1)")
    elseif(check_status STREQUAL "2")
        # Converted, but not machine code: GCC's LTO bytecode, say.
        file(REMOVE "${CODE}" "${TABLE}")
        message(NOTICE "${report}\n${OBJECT}: converted, but peltrax-check refuses it "
            "(peltrax-check status 2); outputs removed")
        message(FATAL_ERROR "peltrax-check refused")
    endif()
    return()
endif()

set(_peltrax_step "${CMAKE_CURRENT_LIST_FILE}")
if(NOT TARGET Peltrax::peltrax)
    find_program(PELTRAX_EXECUTABLE peltrax)
endif()
if(NOT TARGET Peltrax::peltrax64)
    find_program(PELTRAX64_EXECUTABLE peltrax64)
endif()
if(NOT TARGET Peltrax::peltrax-fold)
    find_program(PELTRAX_FOLD_EXECUTABLE peltrax-fold)
endif()
if(NOT TARGET Peltrax::peltrax-check)
    find_program(PELTRAX_CHECK_EXECUTABLE peltrax-check)
endif()
if(NOT TARGET Peltrax::peltrax-place)
    find_program(PELTRAX_PLACE_EXECUTABLE peltrax-place)
endif()
set(PELTRAX_PLACE_ADDRESS "" CACHE STRING
    "The address peltrax_convert places each image at, when it names none (empty: none)")
option(PELTRAX_NOTICES_FAIL "peltrax_convert fails on the notices of peltrax-check" OFF)

function(peltrax_convert target object)
    cmake_parse_arguments(PARSE_ARGV 2 arg "FOLD;PELTRAX64;PLACE_64"
        "CODE;TABLE;PLACE_ADDRESS;PLACED" "")
    set(converter peltrax)
    if(arg_PELTRAX64)
        # The image and table of peltrax64 are placed as 64-bit ones.
        set(converter peltrax64)
        set(arg_PLACE_64 ON)
    endif()
    string(TOUPPER "${converter}_EXECUTABLE" executable)
    if(${executable})
        set(program "${${executable}}")
    elseif(TARGET Peltrax::${converter})
        set(program "$<TARGET_FILE:Peltrax::${converter}>")
    else()
        message(FATAL_ERROR "peltrax_convert: ${converter} not found; set ${executable}")
    endif()

    set(library)
    if(TARGET "${object}")
        set(library "${object}")
    elseif(object MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        set(library "${CMAKE_MATCH_1}")
    endif()
    if(library)
        get_target_property(type "${library}" TYPE)
        if(NOT type STREQUAL "OBJECT_LIBRARY")
            message(FATAL_ERROR "peltrax_convert: ${library} is not an object library")
        endif()
        set(name "${library}")
        set(objects "$<TARGET_OBJECTS:${library}>")
        # The library's target first, so that its object is built before it is converted.
        set(depends "${library}" "${objects}")
    elseif(object MATCHES "\\$<")
        if(NOT arg_CODE OR NOT arg_TABLE)
            message(FATAL_ERROR "peltrax_convert: ${object} needs CODE and TABLE")
        endif()
        set(name "${target}")
        set(objects "${object}")
        set(depends "${object}")
    else()
        cmake_path(ABSOLUTE_PATH object BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        cmake_path(GET object STEM name)
        set(objects "${object}")
        set(depends "${object}")
    endif()

    if(NOT arg_CODE)
        set(arg_CODE "${name}.bin")
    endif()
    if(NOT arg_TABLE)
        set(arg_TABLE "${name}.rel")
    endif()
    cmake_path(ABSOLUTE_PATH arg_CODE BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
    cmake_path(ABSOLUTE_PATH arg_TABLE BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
    cmake_path(GET arg_CODE STEM shown)

    set(fold_arguments)
    set(outputs "${arg_CODE}" "${arg_TABLE}")
    if(arg_FOLD)
        if(PELTRAX_FOLD_EXECUTABLE)
            set(fold "${PELTRAX_FOLD_EXECUTABLE}")
        elseif(TARGET Peltrax::peltrax-fold)
            set(fold "$<TARGET_FILE:Peltrax::peltrax-fold>")
        else()
            message(FATAL_ERROR
                "peltrax_convert: peltrax-fold not found; set PELTRAX_FOLD_EXECUTABLE")
        endif()
        cmake_path(GET arg_CODE PARENT_PATH folder)
        set(folded "${folder}/${shown}.folded.obj")
        set(fold_arguments "-DFOLD=${fold}" "-DFOLDED=${folded}")
        list(APPEND outputs "${folded}")
        list(APPEND depends "${fold}")
    endif()

    set(check)
    if(PELTRAX_CHECK_EXECUTABLE)
        set(check "${PELTRAX_CHECK_EXECUTABLE}")
    elseif(TARGET Peltrax::peltrax-check)
        set(check "$<TARGET_FILE:Peltrax::peltrax-check>")
    endif()

    add_custom_command(
        OUTPUT ${outputs}
        COMMAND "${CMAKE_COMMAND}" "-DPELTRAX=${program}" "-DOBJECT=${objects}"
            "-DCODE=${arg_CODE}" "-DTABLE=${arg_TABLE}" ${fold_arguments} "-DCHECK=${check}"
            "-DNOTICES_FAIL=${PELTRAX_NOTICES_FAIL}" -P "${_peltrax_step}"
        DEPENDS ${depends} "${program}" "${_peltrax_step}"
        COMMENT "${converter} ${shown}"
        VERBATIM)
    set(placed)
    if(NOT DEFINED arg_PLACE_ADDRESS AND NOT PELTRAX_PLACE_ADDRESS STREQUAL "")
        set(arg_PLACE_ADDRESS "${PELTRAX_PLACE_ADDRESS}")
    endif()
    if(DEFINED arg_PLACE_ADDRESS)
        if(PELTRAX_PLACE_EXECUTABLE)
            set(place "${PELTRAX_PLACE_EXECUTABLE}")
        elseif(TARGET Peltrax::peltrax-place)
            set(place "$<TARGET_FILE:Peltrax::peltrax-place>")
        else()
            message(FATAL_ERROR
                "peltrax_convert: peltrax-place not found; set PELTRAX_PLACE_EXECUTABLE")
        endif()
        if(NOT arg_PLACED)
            cmake_path(GET arg_CODE PARENT_PATH folder)
            set(arg_PLACED "${folder}/${shown}.placed.bin")
        endif()
        cmake_path(ABSOLUTE_PATH arg_PLACED BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
        # The address in a file of its own, rewritten only when it changes (file(CONFIGURE)
        # keeps a file whose contents stay), so that a change places the image again under
        # every generator.
        set(address_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.place-address")
        file(CONFIGURE OUTPUT "${address_file}" CONTENT "${arg_PLACE_ADDRESS}\n")
        add_custom_command(
            OUTPUT "${arg_PLACED}"
            COMMAND "${CMAKE_COMMAND}" "-DPLACE=${place}" "-DCODE=${arg_CODE}"
                "-DTABLE=${arg_TABLE}" "-DADDRESS_FILE=${address_file}" "-DPLACED=${arg_PLACED}"
                "-DPLACE_64=${arg_PLACE_64}" -P "${_peltrax_step}"
            DEPENDS "${arg_CODE}" "${arg_TABLE}" "${address_file}" "${place}" "${_peltrax_step}"
            COMMENT "peltrax-place ${shown} at ${arg_PLACE_ADDRESS}"
            VERBATIM)
        set(placed "${arg_PLACED}")
    endif()
    add_custom_target(${target} ALL DEPENDS "${arg_CODE}" "${arg_TABLE}" ${placed})
endfunction()
