// SPDX-License-Identifier: MIT
// The standard streams and the end of the process, with the Windows contract.
#include <unistd.h>

#include "kernel.h"
#include "open_file.h"

namespace {

// Filled in when first asked for, so that they start as zero (open_file.h).
OpenFile StandardOutput;
OpenFile StandardError;

HANDLE StandardHandle(OpenFile& handle, int fd) {
    handle.held = true;
    handle.fd = fd;
    return &handle;
}

}  // namespace

HANDLE GetStdHandle(DWORD which) {
    if (which == STD_OUTPUT_HANDLE) {
        return StandardHandle(StandardOutput, STDOUT_FILENO);
    }
    return which == STD_ERROR_HANDLE ? StandardHandle(StandardError, STDERR_FILENO)
                                     : INVALID_HANDLE_VALUE;
}

void ExitProcess(unsigned int status) {
    _exit(static_cast<int>(status));
}
