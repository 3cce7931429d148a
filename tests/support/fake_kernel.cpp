#include "fake_kernel.h"

#include <cstring>

#include "extract/object_image.h"
#include "kernel.h"
#include "run/arguments.h"
#include "run/run.h"

namespace fake {

std::map<std::string, Bytes> files;
std::string standardOutput;
std::string commandLine;
Faults faults;
int reads;
std::map<std::string, int> writes;

namespace {

struct Handle {
    bool open = false;
    std::string path;
};

Handle handles[8];
Handle standardOutputHandle;

Handle* Of(HANDLE handle) {
    return static_cast<Handle*>(handle);
}

}  // namespace

void Reset() {
    files.clear();
    standardOutput.clear();
    commandLine.clear();
    faults = Faults{};
    reads = 0;
    writes.clear();
    for (Handle& handle : handles) {
        handle = Handle{};
    }
    std::memset(ObjectImage, 0, sizeof ObjectImage);
    ObjectSize = 0;
    std::memset(ArgumentList, 0, sizeof ArgumentList);
}

Result Run(const std::string& rawCommandLine) {
    commandLine = rawCommandLine;
    try {
        PeltraxEntry();
    } catch (const ProcessExit& exit) {
        return Result{exit.status, standardOutput};
    }
}

}  // namespace fake

using namespace fake;

char* GetCommandLineA(void) {
    return commandLine.data();
}

HANDLE CreateFileA(const char* name, DWORD, DWORD shareMode, void*, DWORD disposition, DWORD,
                   HANDLE) {
    const std::string path = name;
    for (const Handle& handle : handles) {
        if (handle.open && handle.path == path && shareMode == 0) {
            return INVALID_HANDLE_VALUE;
        }
    }
    if (disposition == OPEN_EXISTING && files.count(path) == 0) {
        return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_ALWAYS) {
        if (path == faults.failCreateOf || path.empty()) {
            return INVALID_HANDLE_VALUE;
        }
        files[path].clear();
    }
    for (Handle& handle : handles) {
        if (!handle.open) {
            handle = Handle{true, path};
            return &handle;
        }
    }
    return INVALID_HANDLE_VALUE;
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
    const Bytes& bytes = files[Of(file)->path];
    DWORD n = count < bytes.size() ? count : static_cast<DWORD>(bytes.size());
    if (faults.shortRead && n > 0) {
        --n;
    }
    std::memcpy(buffer, bytes.data(), n);
    *done = n;
    return faults.failRead ? 0 : 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void*) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    if (file == &standardOutputHandle) {
        standardOutput.append(reinterpret_cast<const char*>(bytes), count);
        *done = count;
        return 1;
    }
    const std::string& path = Of(file)->path;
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
    Of(file)->open = false;
    return Of(file)->path == faults.failCloseOf ? 0 : 1;
}

HANDLE GetStdHandle(DWORD which) {
    return which == STD_OUTPUT_HANDLE ? &standardOutputHandle : INVALID_HANDLE_VALUE;
}

void ExitProcess(unsigned int status) {
    throw ProcessExit{status};
}
