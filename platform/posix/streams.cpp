// SPDX-License-Identifier: MIT
// Sizes, reads and writes with the Windows contract over POSIX calls: a file is read whole up to
// its end and written whole, and a stream (a pipe, FIFO or device) is read ahead to its end to
// learn its size (GetFileSize in kernel.h).
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel.h"
#include "open_file.h"
#include "platform_abi.h"

namespace {

// A stream's bytes as read ahead by GetFileSize, for one stream at a time.
alignas(PLATFORM_AREA_ALIGNMENT) unsigned char StreamArea[PLATFORM_STREAM_AREA];
const OpenFile* StreamAreaOwner;  // the stream whose bytes the area holds, or nullptr
DWORD StreamAreaCount;            // how many it holds
DWORD StreamAreaTaken;            // how many of them ReadFile has handed out
bool StreamAreaFailed;            // the read-ahead ended in a failed read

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

void ReleaseStream(const OpenFile* file) {
    if (StreamAreaOwner == file) {
        StreamAreaOwner = nullptr;
    }
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
    const OpenFile* handle = FileOf(file);
    *high = 0;
    // A regular file opened for reading, which the lock keeps writers of the tool away from,
    // has the size that CreateFileA found a moment before: it is looked at once, not twice.
    if (handle->sharedRead && handle->size != NoFileSize) {
        *high = static_cast<DWORD>(handle->size >> 32);
        return static_cast<DWORD>(handle->size);
    }
    struct stat status;
    if (fstat(handle->fd, &status) != 0) {
        return INVALID_FILE_SIZE;
    }
    if (S_ISREG(status.st_mode)) {
        const unsigned long long size = status.st_size;
        *high = static_cast<DWORD>(size >> 32);
        return static_cast<DWORD>(size);
    }
    // A stream; the area holds one stream's bytes at a time.
    if (StreamAreaOwner != handle) {
        if (StreamAreaOwner != nullptr) {
            return INVALID_FILE_SIZE;
        }
        ReadAhead(handle);
    }
    return StreamAreaCount;
}

// Before a read of a megabyte or more, the whole large pages it falls in are offered to the
// system to back with large pages: filling fresh memory one small page at a time costs more than
// the read itself (bench/README.md has the figures). A smaller read would pay for clearing a
// whole large page it does not fill, so it is left alone. Where the system has no large pages,
// or the range is not all mapped, the advice fails and changes nothing.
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
        const ssize_t got =
            read(FileOf(file)->fd, static_cast<char*>(buffer) + total, count - total);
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
        const ssize_t put =
            write(FileOf(file)->fd, static_cast<const char*>(buffer) + total, count - total);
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

BOOL SetEndOfFile(HANDLE file) {
    OpenFile* handle = FileOf(file);
    // Only a regular file has an end to set, as CreateFileA empties only a regular file.
    if (handle->size == NoFileSize) {
        return 1;
    }
    const off_t at = lseek(handle->fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(handle->fd, at) == 0;
}
