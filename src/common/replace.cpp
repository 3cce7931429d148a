// SPDX-License-Identifier: MIT
#include "common/replace.h"

#include "common/input.h"
#include "common/output.h"
#include "common/text.h"
#include "kernel.h"

namespace {

// The file that the output names, its symbolic links followed, which the new contents replace;
// the output's own name while no file of it exists.
char TargetPath[ReplacePathCapacity];

// The file written aside, beside the target: its folder and a short name of its own, so that an
// output of the longest name a folder holds can be written too. The longest name built is the
// longest folder a target path holds (all of it but its NUL), the prefix and suffix, two digits
// and a NUL.
constexpr unsigned TemporaryDigits = 2;
constexpr unsigned TemporaryPathCapacity =
    (ReplacePathCapacity - 1) + ReplaceAffixCapacity + TemporaryDigits + 1;
char TemporaryPath[TemporaryPathCapacity];

// While the file written aside exists, an interrupted run deletes it. Read by the break routine,
// which may run on a signal (POSIX) or in a thread of its own (Windows).
volatile bool TemporaryExists = false;
HANDLE volatile TemporaryFile = INVALID_HANDLE_VALUE;

// Called on the console's break events: the file written aside goes, and the run ends as the
// event ends it (FALSE: not handled). Windows deletes no open file, so it is closed first.
BOOL PLATFORM_CALL DeleteTemporaryOnBreak(DWORD) {
    if (TemporaryExists) {
        const HANDLE file = TemporaryFile;
        TemporaryFile = INVALID_HANDLE_VALUE;
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        DeleteFileA(TemporaryPath);
        TemporaryExists = false;
    }
    return 0;
}

// A failure on the file written aside, which is deleted: the output stays as it was.
ReplaceResult Failed(ReplaceResult result) {
    TemporaryExists = false;
    DeleteFileA(TemporaryPath);
    return result;
}

// Finds the file that the output names: a folder, a device, FIFO or socket, and a read-only file
// are refused, as Windows refuses to replace them; a symbolic link leads to the file it names,
// which is replaced while the link stays. An output that names no file yet is created by its name.
ReplaceResult FindTarget(const char* output) {
    const DWORD attributes = GetFileAttributesA(output);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return OutputIsAFolder;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return OutputIsADevice;
    }
    // Opened to learn what it is and where it lies, shared with readers, as another run that
    // reads it would have it; nothing is read.
    const HANDLE file =
        CreateFileA(output, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? OutputIsReadOnly : OutputIsInUse;
        }
        const uint32_t length = TextLength(output);
        if (length >= sizeof TargetPath) {
            return OutputNotFound;
        }
        for (uint32_t i = 0; i <= length; ++i) {
            TargetPath[i] = output[i];
        }
        return Replaced;
    }
    const DWORD type = GetFileType(file);
    const DWORD length = GetFinalPathNameByHandleA(file, TargetPath, sizeof TargetPath, 0);
    CloseHandle(file);
    if (type != FILE_TYPE_DISK) {
        return OutputIsADevice;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return OutputIsReadOnly;
    }
    if (length == 0 || length >= sizeof TargetPath) {
        return OutputNotFound;
    }
    return Replaced;
}

// Creates, exclusively, a file of a short name of its own in the target's folder, so that it
// can be moved over the target in one step. Returns INVALID_HANDLE_VALUE, with TemporaryPath
// the last name tried, when none can be created.
HANDLE CreateTemporary(const char* prefix, const char* suffix) {
    // The folder: up to the last separator (a backslash or a colon only on Windows; elsewhere
    // they are bytes of the file's own name, which keeps the folder the same).
    uint32_t folder = 0;
    for (uint32_t i = 0; TargetPath[i] != 0; ++i) {
        if (TargetPath[i] == '/' || TargetPath[i] == '\\' || TargetPath[i] == ':') {
            folder = i + 1;
        }
    }
    for (uint32_t i = 0; i < folder; ++i) {
        TemporaryPath[i] = TargetPath[i];
    }
    uint32_t end = folder;
    for (const char* name = prefix; *name != 0; ++name) {
        TemporaryPath[end++] = *name;
    }
    for (unsigned number = 0; number < ReplaceTries; ++number) {
        uint32_t at = end;
        TemporaryPath[at++] = static_cast<char>('0' + number / 10);
        TemporaryPath[at++] = static_cast<char>('0' + number % 10);
        for (const char* name = suffix; *name != 0; ++name) {
            TemporaryPath[at++] = *name;
        }
        TemporaryPath[at] = 0;
        const HANDLE file =
            CreateFileA(TemporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            TemporaryFile = file;
            TemporaryExists = true;
            return file;
        }
        if (GetFileAttributesA(TemporaryPath) == INVALID_FILE_ATTRIBUTES) {
            // Not in the way: the folder takes no new file.
            break;
        }
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

ReplaceResult ReplaceOutput(const char* output, const ReplacePart* parts, uint32_t partCount,
                            const char* prefix, const char* suffix) {
    if (TextLength(prefix) + TextLength(suffix) > ReplaceAffixCapacity) {
        return CannotCreateTemporary;
    }
    const ReplaceResult target = FindTarget(output);
    if (target != Replaced) {
        return target;
    }
    SetConsoleCtrlHandler(DeleteTemporaryOnBreak, 1);
    const HANDLE file = CreateTemporary(prefix, suffix);
    if (file == INVALID_HANDLE_VALUE) {
        return GetFileAttributesA(TemporaryPath) != INVALID_FILE_ATTRIBUTES ? TemporariesInTheWay
                                                                            : CannotCreateTemporary;
    }
    bool written = true;
    for (uint32_t i = 0; i < partCount && written; ++i) {
        written = WriteOutput(file, parts[i].bytes, parts[i].size);
    }
    // A file system may report only at the close that the data could not be stored.
    TemporaryFile = INVALID_HANDLE_VALUE;
    const bool closed = CloseOutput(file);
    if (!written || !closed) {
        return Failed(CannotWriteTemporary);
    }
    if (!MoveFileExA(TemporaryPath, TargetPath, MOVEFILE_REPLACE_EXISTING)) {
        return Failed(CannotMoveIntoPlace);
    }
    // Moved, the name is no longer this run's to delete. A break during the move deletes it
    // whether or not the move was done: a name moved away is deleted as no file.
    TemporaryExists = false;
    return Replaced;
}

bool OutputIsThere(const char* output) {
    const DWORD attributes = GetFileAttributesA(output);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return true;
    }
    const HANDLE file = OpenInput(output);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}
