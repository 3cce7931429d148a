// SPDX-License-Identifier: MIT
// The POSIX layer's handles, shared by its files and by no one else: a handle points at one of a
// fixed number of records, or at one of the two standard streams.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "kernel.h"

// Every variable of the layer starts as zero, so that none is data the program's file must hold
// and the start must map: a handle is free while it holds no file.
struct OpenFile {
    bool held;  // the handle holds an open file (a standard stream's always does)
    int fd;
    bool alone;       // a regular file or FIFO, which no other open of the run may reach
    bool sharedRead;  // opened for reading only, with FILE_SHARE_READ
    dev_t device;
    ino_t inode;
    unsigned long long size;  // a regular file's size when it was opened, or NoFileSize
    // The name the file was opened by, for GetFinalPathNameByHandleA, which finds the file's path
    // by it (Linux names an open descriptor's file only in /proc, which a sandbox may not have,
    // and a name read there is the file's last one, " (deleted)" when it was replaced or removed
    // meanwhile). Empty for a name that does not fit: no command-line argument is that long.
    char name[256];
};

inline constexpr unsigned long long NoFileSize = ~0ull;

inline OpenFile* FileOf(HANDLE handle) {
    return static_cast<OpenFile*>(handle);
}

// The sharing rules (sharing.cpp).

// A free handle, or nullptr when the run holds as many files as it may.
OpenFile* FreeHandle();

// Whether an open of the file conflicts with one the run already holds: always, unless both are
// reads that share reading.
bool HeldByTheRun(const struct stat& status, bool sharedRead);

// Whether standard output is this regular file.
bool IsStandardOutput(const struct stat& status);

// Takes the lock that gives the share mode across processes; false when another holder's lock
// refuses it.
bool Lock(int fd, bool sharedRead);

// Forgets a stream's bytes read ahead when its handle is closed (streams.cpp).
void ReleaseStream(const OpenFile* file);
