// SPDX-License-Identifier: MIT
#include "common/input.h"

#include "common/messages.h"
#include "object/object_image.h"

HANDLE OpenInput(const char* path) {
    // Other readers (a viewer, a scanner, another run) may have the input open; no writer may.
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool NamesFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

const char* ReadObjectImage(HANDLE input) {
    ObjectSize = 0;
    DWORD high = 0;
    const DWORD size = GetFileSize(input, &high);
    const char* refusal = nullptr;
    if (high != 0 || size > ObjectImageSize) {
        refusal = MessageTooLarge;
    } else {
        DWORD done = 0;
        if (!ReadFile(input, ObjectImage, size, &done, nullptr) || done != size) {
            refusal = MessageCannotRead;
        } else {
            ObjectSize = size;
        }
    }
    // Everything has been read, or nothing will be; a failure to release the input changes
    // nothing of the result.
    CloseHandle(input);
    return refusal;
}
