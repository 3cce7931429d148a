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

const char* ReadObjectOrItsStart(HANDLE input, uint64_t* fileSize) {
    *fileSize = 0;
    DWORD high = 0;
    const DWORD size = GetFileSize(input, &high);
    // A size that cannot be learned is no size to tell, and a stream's bytes past the limit are
    // not known: ReadObjectImage refuses either as too large. It asks the size again, which no
    // writer can have changed (the input is shared with readers alone), and a stream's is the
    // count the platform read ahead.
    if ((high == 0 && (size <= ObjectImageSize || size == INVALID_FILE_SIZE)) ||
        GetFileType(input) != FILE_TYPE_DISK) {
        return ReadObjectImage(input);
    }
    *fileSize = uint64_t(high) << 32 | size;
    ObjectSize = 0;
    DWORD done = 0;
    if (ReadFile(input, ObjectImage, ObjectImageSize, &done, nullptr) && done == ObjectImageSize) {
        ObjectSize = ObjectImageSize;
    }
    CloseHandle(input);
    return MessageTooLarge;
}
