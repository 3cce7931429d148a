// SPDX-License-Identifier: MIT
#include "run/files.h"

#include "run/console.h"
#include "run/messages.h"

HANDLE CreateOutput(const char* path) {
    // Share mode 0: the file cannot be opened twice, so naming the input as an output fails here
    // instead of emptying the input before it has been read.
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FailWithMessage(MessageCannotCreate);
    }
    return file;
}

void WriteOutput(HANDLE file, const unsigned char* bytes, DWORD count) {
    DWORD written = 0;
    if (!WriteFile(file, bytes, count, &written, nullptr) || written != count) {
        FailWithMessage(MessageCannotWrite);
    }
}

void CloseOutput(HANDLE file) {
    // A file system may report only at the close that the data could not be stored.
    if (!CloseHandle(file)) {
        FailWithMessage(MessageCannotWrite);
    }
}
