# CMake support for peltrax.
#
#   include(Peltrax)    (with this file's folder in CMAKE_MODULE_PATH)
#   peltrax_convert(<target> <object> [CODE <file>] [TABLE <file>])
#
# adds a target that turns the object into its code image and relocation table (by default
# <name>.bin and <name>.rel in the current binary folder, <name> being the object's name without
# its extension). The conversion runs again when the object or peltrax changes; the object may
# be the output of a custom command of the same folder (nasm, say). A conversion that fails, a
# missing cut marker included, removes both outputs, so that no later build takes them for up
# to date. PELTRAX_EXECUTABLE names the program; it is looked for on PATH unless set.
#
# Run as a script (cmake -P), this file is the step itself:
#   cmake -DPELTRAX=... -DOBJECT=... -DCODE=... -DTABLE=... -P Peltrax.cmake

if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND "${PELTRAX}" "${OBJECT}" "${CODE}" "${TABLE}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        file(REMOVE "${CODE}" "${TABLE}")
        string(STRIP "${output}" output)
        message(FATAL_ERROR "peltrax ${OBJECT}: ${output} (status ${status}); outputs removed")
    endif()
    return()
endif()

set(_peltrax_step "${CMAKE_CURRENT_LIST_FILE}")
find_program(PELTRAX_EXECUTABLE peltrax)

function(peltrax_convert target object)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "CODE;TABLE" "")
    if(NOT PELTRAX_EXECUTABLE)
        message(FATAL_ERROR "peltrax_convert: peltrax not found; set PELTRAX_EXECUTABLE")
    endif()
    cmake_path(ABSOLUTE_PATH object BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    cmake_path(GET object STEM name)
    if(NOT arg_CODE)
        set(arg_CODE "${CMAKE_CURRENT_BINARY_DIR}/${name}.bin")
    endif()
    if(NOT arg_TABLE)
        set(arg_TABLE "${CMAKE_CURRENT_BINARY_DIR}/${name}.rel")
    endif()
    add_custom_command(
        OUTPUT "${arg_CODE}" "${arg_TABLE}"
        COMMAND "${CMAKE_COMMAND}" "-DPELTRAX=${PELTRAX_EXECUTABLE}" "-DOBJECT=${object}"
            "-DCODE=${arg_CODE}" "-DTABLE=${arg_TABLE}" -P "${_peltrax_step}"
        DEPENDS "${object}" "${PELTRAX_EXECUTABLE}" "${_peltrax_step}"
        COMMENT "peltrax ${name}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS "${arg_CODE}" "${arg_TABLE}")
endfunction()
