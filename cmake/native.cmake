# The native program for Linux and other POSIX systems, and its tests.

add_library(peltrax_tool OBJECT ${PELTRAX_TOOL_SOURCES})
target_include_directories(peltrax_tool PUBLIC src platform platform/posix ${CMAKE_SOURCE_DIR})
target_compile_options(peltrax_tool PRIVATE ${PELTRAX_TOOL_FLAGS})

add_executable(peltrax
    platform/posix/main.cpp
    platform/posix/command_line.cpp
    platform/posix/files.cpp
    $<TARGET_OBJECTS:peltrax_tool>)
target_include_directories(peltrax PRIVATE src platform platform/posix ${CMAKE_SOURCE_DIR})
target_compile_options(peltrax PRIVATE -Wall -Wextra)

include(CTest)
if(BUILD_TESTING)
    add_subdirectory(tests)
endif()
