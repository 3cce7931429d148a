// SPDX-License-Identifier: MIT
// Share modes with the Windows contract, given in two ways. Within the run, each handle that holds
// a regular file or a FIFO remembers its device and inode, and another open of the same file fails,
// whatever name (a hard link, a symbolic link) reaches it; a FIFO named as the input and as an
// output would otherwise never reach its end, the run itself holding it open for writing. Across
// processes, a regular file is locked with flock: shared for a reader that lets other readers in
// (FILE_SHARE_READ), exclusive for every other open, so that a file that another run holds makes
// this open fail, as another process's handle does on Windows. A device (/dev/null, a terminal)
// is not a file to protect: it is shared freely, as NUL is on Windows.
#include <errno.h>
#include <sys/file.h>
#include <unistd.h>

#include "open_file.h"

namespace {

// The tool opens at most three files at a time.
const int HandleCount = 4;
OpenFile Handles[HandleCount];

bool SameFile(const struct stat& a, dev_t device, ino_t inode) {
    return a.st_dev == device && a.st_ino == inode;
}

}  // namespace

OpenFile* FreeHandle() {
    for (OpenFile& handle : Handles) {
        if (!handle.held) {
            return &handle;
        }
    }
    return nullptr;
}

bool HeldByTheRun(const struct stat& status, bool sharedRead) {
    for (const OpenFile& handle : Handles) {
        if (handle.held && handle.alone && SameFile(status, handle.device, handle.inode) &&
            !(handle.sharedRead && sharedRead)) {
            return true;
        }
    }
    return false;
}

// The tool's messages would be written into an output of the same name as standard output, over
// what the run wrote there. Standard output stays the same file for the whole run, so it is
// looked at once.
bool IsStandardOutput(const struct stat& status) {
    static bool known;    // standard output has been looked at
    static bool regular;  // and is a regular file
    static struct stat out;
    if (!known) {
        known = true;
        regular = fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode);
    }
    return regular && SameFile(status, out.st_dev, out.st_ino);
}

// Only another holder's lock refuses it: where the file system keeps no locks, the file is used
// without one.
bool Lock(int fd, bool sharedRead) {
    while (flock(fd, (sharedRead ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno != EWOULDBLOCK;
        }
    }
    return true;
}
