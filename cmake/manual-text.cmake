# SPDX-License-Identifier: MIT
# Renders a manual page as plain text, for the Windows zip (Windows has no man):
#   cmake -DGROFF=groff -DPAGE=page.1 -DTEXT=page.1.txt -P manual-text.cmake
# No overstriking, no escape sequences, no hyphenation: text any editor shows as it is.
execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rHY=0 -ww "${PAGE}"
    OUTPUT_FILE "${TEXT}" ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    file(REMOVE "${TEXT}")
    message(FATAL_ERROR "groff ${PAGE}: status ${status}\n${warnings}")
endif()
