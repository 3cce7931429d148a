// SPDX-License-Identifier: MIT
// The standard streams and the end of the process, with the Windows contract.
#include <unistd.h>

#include "kernel.h"
#include "open_file.h"

namespace {

OpenFile StandardOutput = {STDOUT_FILENO, false, false, 0, 0, 0};
OpenFile StandardError = {STDERR_FILENO, false, false, 0, 0, 0};

}  // namespace

HANDLE GetStdHandle(DWORD which) {
    if (which == STD_OUTPUT_HANDLE) {
        return &StandardOutput;
    }
    return which == STD_ERROR_HANDLE ? &StandardError : INVALID_HANDLE_VALUE;
}

void ExitProcess(unsigned int status) {
    _exit(static_cast<int>(status));
}
