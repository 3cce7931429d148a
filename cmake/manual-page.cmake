# SPDX-License-Identifier: MIT
# Configures a manual page for the install it goes into and compresses it as Debian wants it
# (gzip -9n: the best compression, no name or time stored), at install time, when the prefix is
# known (cmake/package.cmake):
#   cmake -DPAGE=page.1 -DOUTPUT=page.1.gz -DPROJECT_VERSION=V -DPELTRAX_PAGE_RECIPE_DIR=DIR
#       -P manual-page.cmake
cmake_path(REMOVE_EXTENSION OUTPUT LAST_ONLY OUTPUT_VARIABLE configured)
configure_file("${PAGE}" "${configured}" @ONLY)
execute_process(COMMAND gzip -9nkf "${configured}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${configured}: status ${status}")
endif()
