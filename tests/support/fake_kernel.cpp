// SPDX-License-Identifier: MIT
#include "fake_kernel.h"

#include <csetjmp>
#include <cstring>

#include "common/arguments.h"
#include "common/text.h"
#include "convert/entry.h"
#include "kernel.h"
#include "object/object_image.h"

// Implements the platform calls over the maps and strings of namespace fake, so a test sets up
// files, links and faults, starts an entry routine and reads the results from the same variables.
// Run, RunCheck and RunFold store the command line and go through Call, which sets the point that
// ExitProcess jumps back to. CreateFileA hands out a slot of handles, and the file calls find the
// bytes through the slot's path. State carries over between runs until Reset, which Convert calls
// itself.
extern "C" [[noreturn]] void CheckEntry();
extern "C" [[noreturn]] void FoldEntry();

namespace fake {

std::map<std::string, Bytes> files;
std::map<std::string, std::string> links;
std::string standardOutput;
std::string standardError;
std::string commandLine;
Faults faults;
int reads;
std::map<std::string, int> writes;

namespace {

struct Handle {
    bool open = false;
    std::string path;
    DWORD access = 0;
    DWORD shareMode = 0;
};

// Whether a share mode lets another open with this access have the file too: FILE_SHARE_READ
// lets readers in, and nothing lets a writer in (FILE_SHARE_WRITE is not used by the tools).
bool SharePermits(DWORD shareMode, DWORD access) {
    if (access & GENERIC_WRITE) {
        return false;
    }
    return (access & GENERIC_READ) == 0 || (shareMode & FILE_SHARE_READ) != 0;
}

std::jmp_buf* exitPoint;  // where ExitProcess returns to: the innermost Call
unsigned exitStatus;

Handle handles[8];
Handle standardOutputHandle;
Handle standardErrorHandle;

// How far into ObjectImage reads have reached: the tool writes nowhere beyond the bytes read, so
// zeroing this much gives the area back its state at the program's start, without the cost of
// clearing all of it for every run of a fuzzer.
std::size_t objectImageUsed = sizeof ObjectImage;

Handle* Of(HANDLE handle) {
    return static_cast<Handle*>(handle);
}

}  // namespace

void Reset() {
    files.clear();
    links.clear();
    standardOutput.clear();
    standardError.clear();
    commandLine.clear();
    faults = Faults{};
    reads = 0;
    writes.clear();
    for (Handle& handle : handles) {
        handle = Handle{};
    }
    std::memset(ObjectImage, 0, objectImageUsed);
    objectImageUsed = 0;
    ObjectSize = 0;
    std::memset(ArgumentList, 0, sizeof ArgumentList);
    ResetText();
}

Result Call(void (*routine)()) {
    std::jmp_buf here;
    // Keeping the outer point lets one Call run inside another. outer is not changed after setjmp,
    // so its value is still defined when longjmp comes back here.
    std::jmp_buf* const outer = exitPoint;
    exitPoint = &here;
    // setjmp gives 0 on the first pass and 1 when ExitProcess jumps back, so this branch reports a
    // plain return and the code after it an exit with its status.
    if (setjmp(here) == 0) {
        routine();
        exitPoint = outer;
        return Result{false, 0, standardOutput};
    }
    exitPoint = outer;
    return Result{true, exitStatus, standardOutput};
}

Result Run(const std::string& rawCommandLine) {
    commandLine = rawCommandLine;
    return Call([] { PeltraxEntry(); });
}

Result Run64(const std::string& rawCommandLine) {
    commandLine = rawCommandLine;
    return Call([] { Peltrax64Entry(); });
}

Result RunCheck(const std::string& rawCommandLine) {
    commandLine = rawCommandLine;
    return Call([] { CheckEntry(); });
}

Result RunFold(const std::string& rawCommandLine) {
    commandLine = rawCommandLine;
    return Call([] { FoldEntry(); });
}

Converted Convert(const Bytes& object) {
    // Reset also drops the faults, so a test that injects one has to set up its files and use Run
    // instead.
    Reset();
    files["in.obj"] = object;
    const Result result = Run("peltrax in.obj out.bin out.rel");
    // Indexing makes an empty entry for an output that the run did not write, so code or table is
    // then empty and files holds the name all the same.
    return Converted{result.status, result.output, files["out.bin"], files["out.rel"],
                     files["in.obj"] == object};
}

}  // namespace fake

using namespace fake;

char* GetCommandLineA(void) {
    return commandLine.data();
}

HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD,
                   HANDLE) {
    const std::string path = name;
    // Sharing works both ways, as on Windows: the new open must let the earlier holder keep its
    // access, and the earlier holder's share mode must let the new open in.
    for (const Handle& handle : handles) {
        if (handle.open && handle.path == path &&
            (!SharePermits(handle.shareMode, access) || !SharePermits(shareMode, handle.access))) {
            return INVALID_HANDLE_VALUE;
        }
    }
    if (disposition == OPEN_EXISTING && files.count(path) == 0) {
        return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_NEW &&
        (files.count(path) != 0 || faults.failCreateNew || path.empty())) {
        return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_ALWAYS || disposition == CREATE_NEW || disposition == OPEN_ALWAYS) {
        if (path == faults.failCreateOf || path.empty()) {
            return INVALID_HANDLE_VALUE;
        }
        if (disposition == OPEN_ALWAYS) {
            files[path];
        } else {
            files[path].clear();
        }
    }
    for (Handle& handle : handles) {
        if (!handle.open) {
            handle = Handle{true, path, access, shareMode};
            return &handle;
        }
    }
    return INVALID_HANDLE_VALUE;
}

BOOL SetEndOfFile(HANDLE file) {
    // The in-memory files are written from their start, and each handle here ends one only
    // before it has written anything: what stands is cut off.
    files[Of(file)->path].clear();
    return 1;
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
    if (faults.overrideSize) {
        *high = faults.sizeHigh;
        return faults.sizeLow;
    }
    *high = 0;
    return static_cast<DWORD>(files[Of(file)->path].size());
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void*) {
    ++reads;
    // No file position is kept: each read starts at byte 0. With shortRead, a 10-byte file read
    // with a count of 64 delivers 9 bytes.
    const Bytes& bytes = files[Of(file)->path];
    DWORD n = count < bytes.size() ? count : static_cast<DWORD>(bytes.size());
    if (faults.shortRead && n > 0) {
        --n;
    }
    if (n > 0) {  // an empty vector's data() may be null, which memcpy may not be given
        std::memcpy(buffer, bytes.data(), n);
    }
    if (buffer == ObjectImage && n > objectImageUsed) {
        objectImageUsed = n;
    }
    *done = n;
    return faults.failRead ? 0 : 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void*) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    if (file == &standardOutputHandle || file == &standardErrorHandle) {
        (file == &standardOutputHandle ? standardOutput : standardError)
            .append(reinterpret_cast<const char*>(bytes), count);
        *done = count;
        return 1;
    }
    const std::string& path = Of(file)->path;
    // Counted before the faults are looked at, so failed writes count as well; writes to the
    // standard handles do not.
    ++writes[path];
    if (path == faults.failWriteTo) {
        *done = 0;
        return 0;
    }
    const DWORD n = path == faults.shortWriteTo && count > 0 ? count - 1 : count;
    files[path].insert(files[path].end(), bytes, bytes + n);
    *done = n;
    return 1;
}

BOOL CloseHandle(HANDLE file) {
    // The slot is freed even when the close reports a failure; its path stays readable until the
    // slot is used again.
    Of(file)->open = false;
    return Of(file)->path == faults.failCloseOf ? 0 : 1;
}

BOOL MoveFileExA(const char* existing, const char* replacement, DWORD flags) {
    const std::string from = existing, to = replacement;
    for (const Handle& handle : handles) {
        if (handle.open && (handle.path == from || handle.path == to)) {
            return 0;
        }
    }
    if (faults.failMove || flags != MOVEFILE_REPLACE_EXISTING || files.count(from) == 0) {
        return 0;
    }
    // The copy is taken before the erase, so moving a file onto its own name keeps its bytes.
    Bytes moved = files[from];
    files.erase(from);
    files[to] = moved;
    return 1;
}

BOOL DeleteFileA(const char* name) {
    const std::string path = name;
    for (const Handle& handle : handles) {
        if (handle.open && handle.path == path) {
            return 0;
        }
    }
    return files.erase(path) != 0;
}

DWORD GetFileAttributesA(const char* name) {
    return files.count(name) != 0 ? FILE_ATTRIBUTE_ARCHIVE : INVALID_FILE_ATTRIBUTES;
}

DWORD GetFileType(HANDLE) {
    return FILE_TYPE_DISK;
}

DWORD GetFinalPathNameByHandleA(HANDLE file, char* buffer, DWORD size, DWORD) {
    const std::string& opened = Of(file)->path;
    const std::string& path = links.count(opened) != 0 ? links[opened] : opened;
    // A path of 6 characters needs a size of 7: given 6, the call returns 7 and writes nothing;
    // given 7, it copies the terminator as well and returns 6.
    if (path.size() >= size) {
        return static_cast<DWORD>(path.size() + 1);
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL) {
    return 1;
}

HANDLE GetStdHandle(DWORD which) {
    if (which == STD_OUTPUT_HANDLE) {
        return &standardOutputHandle;
    }
    return which == STD_ERROR_HANDLE ? &standardErrorHandle : INVALID_HANDLE_VALUE;
}

void ExitProcess(unsigned int status) {
    exitStatus = status;
    // Needs a Call in progress, because exitPoint is null outside one.
    std::longjmp(*exitPoint, 1);
}
