// SPDX-License-Identifier: MIT
// Files, standard output and the end of the process, with the Windows contract over POSIX calls.
//
// A handle points at one of a fixed number of slots. Each slot remembers the device and inode of
// the file it holds, which is how share mode 0 is given: while the run holds a file open, another
// open of the same file fails, whatever name (a hard link, a symbolic link) reaches it. The tool
// opens at most three files at a time.
#define _FILE_OFFSET_BITS 64

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel.h"
#include "platform_abi.h"

namespace {

struct OpenFile {
    int fd;  // -1 while the slot is free
    dev_t device;
    ino_t inode;
};

const int SlotCount = 4;
OpenFile Slots[SlotCount] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
OpenFile StandardOutput = {STDOUT_FILENO, 0, 0};
OpenFile StandardError = {STDERR_FILENO, 0, 0};

OpenFile* FreeSlot() {
    for (OpenFile& slot : Slots) {
        if (slot.fd == -1) {
            return &slot;
        }
    }
    return nullptr;
}

bool AlreadyOpen(const struct stat& status) {
    for (const OpenFile& slot : Slots) {
        if (slot.fd != -1 && slot.device == status.st_dev && slot.inode == status.st_ino) {
            return true;
        }
    }
    return false;
}

OpenFile* FileOf(HANDLE handle) {
    return static_cast<OpenFile*>(handle);
}

}  // namespace

HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void*, DWORD disposition,
                   DWORD, HANDLE) {
    OpenFile* slot = FreeSlot();
    if (slot == nullptr || shareMode != 0 ||
        (disposition != OPEN_EXISTING && disposition != CREATE_ALWAYS &&
         disposition != CREATE_NEW)) {
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC | O_NOCTTY;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) {
        flags |= O_RDWR;
    } else if (access & GENERIC_WRITE) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    // CREATE_ALWAYS opens without truncating: the sharing check must come first, or naming an
    // open file (the input) as an output would empty it.
    if (disposition == CREATE_ALWAYS) {
        flags |= O_CREAT;
    } else if (disposition == CREATE_NEW) {
        flags |= O_CREAT | O_EXCL;
    }
    const int fd = open(name, flags, 0666);  // the umask applies, as for any new file
    if (fd == -1) {
        return INVALID_HANDLE_VALUE;
    }
    struct stat status;
    // Windows opens no directory as a file; and only a regular file is emptied, so that a device
    // or FIFO (/dev/null, /dev/stdout) serves as an output as it is.
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || AlreadyOpen(status) ||
        (disposition == CREATE_ALWAYS && S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0)) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    *slot = OpenFile{fd, status.st_dev, status.st_ino};
    return slot;
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
    struct stat status;
    if (fstat(FileOf(file)->fd, &status) != 0) {
        *high = 0;
        return 0xFFFFFFFF;  // INVALID_FILE_SIZE
    }
    // Only a regular file has a size; a device or FIFO reads as empty.
    const unsigned long long size = S_ISREG(status.st_mode) ? status.st_size : 0;
    *high = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

// Before a read of a megabyte or more, the whole large pages it falls in are offered to the
// system to back with large pages. Filling 2 MB of fresh memory page by small page took 1.4 ms
// of a 2 MB read, and about 0.5 ms with one large page (bench/run.sh). A smaller read would pay for
// clearing a whole large page it does not fill, so it is left alone. Where the system has no
// large pages, or the range is not all mapped, the advice fails and changes nothing.
namespace {

void OfferLargePages(void* buffer, DWORD count) {
#ifdef MADV_HUGEPAGE
    const uintptr_t page = PLATFORM_AREA_ALIGNMENT;
    if (count < (1u << 20)) {
        return;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + count + page - 1) / page * page;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)count;
#endif
}

}  // namespace

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void*) {
    OfferLargePages(buffer, count);
    // read() may deliver less than asked for; Windows reads a file whole, up to its end.
    DWORD total = 0;
    while (total < count) {
        const ssize_t got = read(FileOf(file)->fd, static_cast<char*>(buffer) + total,
                                 count - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *done = total;
            return 0;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<DWORD>(got);
    }
    *done = total;
    return 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void*) {
    DWORD total = 0;
    while (total < count) {
        const ssize_t put = write(FileOf(file)->fd, static_cast<const char*>(buffer) + total,
                                  count - total);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            *done = total;
            return 0;
        }
        total += static_cast<DWORD>(put);
    }
    *done = total;
    return 1;
}

BOOL CloseHandle(HANDLE file) {
    OpenFile* slot = FileOf(file);
    const int fd = slot->fd;
    slot->fd = -1;
    return close(fd) == 0;
}

HANDLE GetStdHandle(DWORD which) {
    if (which == STD_OUTPUT_HANDLE) {
        return &StandardOutput;
    }
    return which == STD_ERROR_HANDLE ? &StandardError : INVALID_HANDLE_VALUE;
}

void ExitProcess(unsigned int status) {
    _exit(static_cast<int>(status));
}

// Renaming and deleting, for outputs written aside and moved into place.

BOOL MoveFileExA(const char* existing, const char* replacement, DWORD flags) {
    // rename() replaces the new name in one step, which is what MOVEFILE_REPLACE_EXISTING asks
    // for; moving without replacing is not needed, so it is not given. As on Windows, a folder
    // is neither moved nor replaced, and neither is a device or FIFO: rename() would put a file
    // in place of /dev/null.
    struct stat status;
    if (flags != MOVEFILE_REPLACE_EXISTING || lstat(existing, &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return 0;
    }
    if (lstat(replacement, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        return 0;
    }
    return rename(existing, replacement) == 0;
}

BOOL DeleteFileA(const char* name) {
    struct stat status;
    if (lstat(name, &status) != 0 || S_ISDIR(status.st_mode)) {
        return 0;
    }
    return unlink(name) == 0;
}
