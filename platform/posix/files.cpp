// SPDX-License-Identifier: MIT
// Files, standard output and the end of the process, with the Windows contract over POSIX calls.
//
// A handle points at one of a fixed number of slots; the tool opens at most three files at a
// time. Share modes are given in two ways. Within the run, each slot that holds a regular file or
// a FIFO remembers its device and inode, and another open of the same file fails, whatever name
// (a hard link, a symbolic link) reaches it; a FIFO named as the input and as an output would
// otherwise never reach its end, the run itself holding it open for writing. Across processes, a
// regular file is locked with flock: shared for a reader that lets other readers in
// (FILE_SHARE_READ), exclusive for every other open, so that a file that another run holds makes
// this open fail, as another process's handle does on Windows. A device (/dev/null, a terminal)
// is not a file to protect: it is shared freely, as NUL is on Windows.
#define _FILE_OFFSET_BITS 64

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdint.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel.h"
#include "platform_abi.h"

namespace {

struct OpenFile {
    int fd;  // -1 while the slot is free
    bool alone;        // a regular file or FIFO, which no other open of the run may reach
    bool sharedRead;   // opened for reading only, with FILE_SHARE_READ
    dev_t device;
    ino_t inode;
};

const int SlotCount = 4;
OpenFile Slots[SlotCount] = {
    {-1, false, false, 0, 0}, {-1, false, false, 0, 0}, {-1, false, false, 0, 0},
    {-1, false, false, 0, 0}};
OpenFile StandardOutput = {STDOUT_FILENO, false, false, 0, 0};
OpenFile StandardError = {STDERR_FILENO, false, false, 0, 0};

// A stream's bytes as read ahead by GetFileSize, for one stream at a time.
alignas(PLATFORM_AREA_ALIGNMENT) unsigned char StreamArea[PLATFORM_STREAM_AREA];
const OpenFile* StreamAreaOwner;  // the stream whose bytes the area holds, or nullptr
DWORD StreamAreaCount;            // how many it holds
DWORD StreamAreaTaken;            // how many of them ReadFile has handed out
bool StreamAreaFailed;            // the read-ahead ended in a failed read

OpenFile* FreeSlot() {
    for (OpenFile& slot : Slots) {
        if (slot.fd == -1) {
            return &slot;
        }
    }
    return nullptr;
}

bool SameFile(const struct stat& a, dev_t device, ino_t inode) {
    return a.st_dev == device && a.st_ino == inode;
}

// Whether an open of the file conflicts with one the run already holds: always, unless both
// are reads that share reading.
bool HeldByTheRun(const struct stat& status, bool sharedRead) {
    for (const OpenFile& slot : Slots) {
        if (slot.fd != -1 && slot.alone && SameFile(status, slot.device, slot.inode) &&
            !(slot.sharedRead && sharedRead)) {
            return true;
        }
    }
    return false;
}

// Whether standard output is this regular file: the tool's messages would be written into an
// output of the same name, over what the run wrote there.
bool IsStandardOutput(const struct stat& status) {
    struct stat out;
    return fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) &&
           SameFile(status, out.st_dev, out.st_ino);
}

// Takes the lock that gives the share mode across processes. Only another holder's lock
// refuses it: where the file system keeps no locks, the file is used without one.
bool Lock(int fd, bool sharedRead) {
    while (flock(fd, (sharedRead ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno != EWOULDBLOCK;
        }
    }
    return true;
}

// Opens the file on a descriptor above 2. Left closed by the parent, descriptors 0 to 2 would be
// handed out first, and the tool's messages, written to 1, would land in a file it opened.
int OpenAboveStandardDescriptors(const char* name, int flags) {
    const int fd = open(name, flags, 0666);  // the umask applies, as for any new file
    if (fd == -1 || fd > STDERR_FILENO) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

OpenFile* FileOf(HANDLE handle) {
    return static_cast<OpenFile*>(handle);
}

}  // namespace

HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void*, DWORD disposition,
                   DWORD, HANDLE) {
    // Only the two share modes whose rule a lock can give are taken.
    const bool sharedRead = shareMode == FILE_SHARE_READ && access == GENERIC_READ;
    OpenFile* slot = FreeSlot();
    if (slot == nullptr || (shareMode != 0 && !sharedRead) ||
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
    // CREATE_ALWAYS opens without truncating: the sharing checks must come first, or naming a
    // file that is in use (the input, or another run's output) as an output would empty it.
    if (disposition == CREATE_ALWAYS) {
        flags |= O_CREAT;
    } else if (disposition == CREATE_NEW) {
        flags |= O_CREAT | O_EXCL;
    }
    const int fd = OpenAboveStandardDescriptors(name, flags);
    if (fd == -1) {
        return INVALID_HANDLE_VALUE;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    const bool regular = S_ISREG(status.st_mode);
    const bool alone = regular || S_ISFIFO(status.st_mode);
    // Windows opens no directory as a file. Every sharing rule (the run's own files, standard
    // output's, other processes' locks) is applied before the file is emptied; and only a regular
    // file is emptied, so that a device or FIFO (/dev/null, /dev/stdout) serves as it is.
    if (S_ISDIR(status.st_mode) || (alone && HeldByTheRun(status, sharedRead)) ||
        (regular && (access & GENERIC_WRITE) && IsStandardOutput(status)) ||
        (regular && !Lock(fd, sharedRead)) ||
        (disposition == CREATE_ALWAYS && regular && ftruncate(fd, 0) != 0)) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    *slot = OpenFile{fd, alone, sharedRead, status.st_dev, status.st_ino};
    return slot;
}

namespace {

// Reads the stream into StreamArea until its end or until the area is full.
void ReadAhead(const OpenFile* file) {
    StreamAreaOwner = file;
    StreamAreaCount = 0;
    StreamAreaTaken = 0;
    StreamAreaFailed = false;
    while (StreamAreaCount < PLATFORM_STREAM_AREA) {
        const ssize_t got =
            read(file->fd, StreamArea + StreamAreaCount, PLATFORM_STREAM_AREA - StreamAreaCount);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            StreamAreaFailed = true;
            return;
        }
        if (got == 0) {
            return;
        }
        StreamAreaCount += static_cast<DWORD>(got);
    }
}

}  // namespace

DWORD GetFileSize(HANDLE file, DWORD* high) {
    const OpenFile* slot = FileOf(file);
    struct stat status;
    *high = 0;
    if (fstat(slot->fd, &status) != 0) {
        return 0xFFFFFFFF;  // INVALID_FILE_SIZE
    }
    if (S_ISREG(status.st_mode)) {
        const unsigned long long size = status.st_size;
        *high = static_cast<DWORD>(size >> 32);
        return static_cast<DWORD>(size);
    }
    // A stream; the area holds one stream's bytes at a time.
    if (StreamAreaOwner != slot) {
        if (StreamAreaOwner != nullptr) {
            return 0xFFFFFFFF;
        }
        ReadAhead(slot);
    }
    return StreamAreaCount;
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
    DWORD total = 0;
    // A stream's bytes read ahead come first; a full area leaves the rest in the stream.
    if (StreamAreaOwner == FileOf(file)) {
        if (StreamAreaFailed) {
            *done = 0;
            return 0;
        }
        const DWORD held = StreamAreaCount - StreamAreaTaken;
        total = count < held ? count : held;
        memcpy(buffer, StreamArea + StreamAreaTaken, total);
        StreamAreaTaken += total;
    }
    // read() may deliver less than asked for; Windows reads a file whole, up to its end.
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
    if (StreamAreaOwner == slot) {
        StreamAreaOwner = nullptr;
    }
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
