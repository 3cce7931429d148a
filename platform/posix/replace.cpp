// SPDX-License-Identifier: MIT
// Renaming and deleting, for outputs written aside and moved into place.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel.h"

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
