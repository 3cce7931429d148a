// SPDX-License-Identifier: MIT
#include "common/output.h"

HANDLE CreateOutput(const char* path) {
    // Share mode 0: the file cannot be opened twice, so naming the input as an output fails here
    // instead of emptying the input before it has been read.
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
}

bool WriteOutput(HANDLE file, const unsigned char* bytes, DWORD count) {
    DWORD written = 0;
    return count == 0 || (WriteFile(file, bytes, count, &written, nullptr) && written == count);
}

bool CloseOutput(HANDLE file) {
    // A file system may report only at the close that the data could not be stored.
    return CloseHandle(file) != 0;
}
