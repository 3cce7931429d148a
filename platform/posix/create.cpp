// SPDX-License-Identifier: MIT
// Opening, creating and closing files, with the Windows contract over POSIX calls; the sharing
// rules (sharing.cpp) are applied before a file is emptied.
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel.h"
#include "open_file.h"

namespace {

// Opens the file on a descriptor above 2. Left closed by the parent, descriptors 0 to 2 would be
// handed out first, and the tool's messages, written to 1, would land in a file it opened.
int OpenAboveStandardDescriptors(const char* name, int flags) {
    // The umask applies, as for any new file. openat rather than open: some C libraries (musl)
    // follow an open with O_CLOEXEC by a call of their own that sets the flag again.
    const int fd = openat(AT_FDCWD, name, flags, 0666);
    if (fd == -1 || fd > STDERR_FILENO) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

}  // namespace

HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD,
                   HANDLE) {
    // Only the two share modes whose rule a lock can give are taken.
    const bool sharedRead = shareMode == FILE_SHARE_READ && access == GENERIC_READ;
    OpenFile* handle = FreeHandle();
    if (handle == nullptr || (shareMode != 0 && !sharedRead) ||
        (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS &&
         disposition != CREATE_ALWAYS && disposition != CREATE_NEW)) {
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
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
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
    handle->held = true;
    handle->fd = fd;
    handle->alone = alone;
    handle->sharedRead = sharedRead;
    handle->device = status.st_dev;
    handle->inode = status.st_ino;
    handle->size = regular ? static_cast<unsigned long long>(status.st_size) : NoFileSize;
    // Copied as it is scanned, in one pass; a name that does not fit is not kept.
    size_t length = 0;
    while (length < sizeof handle->name && (handle->name[length] = name[length]) != 0) {
        ++length;
    }
    if (length == sizeof handle->name) {
        handle->name[0] = 0;
    }
    return handle;
}

BOOL CloseHandle(HANDLE file) {
    OpenFile* handle = FileOf(file);
    ReleaseStream(handle);
    const int fd = handle->fd;
    handle->held = false;
    handle->fd = -1;
    return close(fd) == 0;
}

DWORD GetFileAttributesA(const char* name) {
    struct stat status;
    if (stat(name, &status) != 0) {
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(status.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    if (!S_ISREG(status.st_mode)) {
        return FILE_ATTRIBUTE_DEVICE;
    }
    // Windows' read-only attribute is the owner's write permission in Wine's reading; a file the
    // process may not write (another's, or on a read-only file system) is read-only to it too.
    const bool readOnly = (status.st_mode & S_IWUSR) == 0 || access(name, W_OK) != 0;
    return readOnly ? FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_ARCHIVE;
}

DWORD GetFileType(HANDLE file) {
    // A regular file was known as one when it was opened, and the open file stays what it is.
    if (FileOf(file)->size != NoFileSize) {
        return FILE_TYPE_DISK;
    }
    struct stat status;
    if (fstat(FileOf(file)->fd, &status) != 0) {
        return FILE_TYPE_UNKNOWN;
    }
    if (S_ISREG(status.st_mode)) {
        return FILE_TYPE_DISK;
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return FILE_TYPE_CHAR;
    }
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) ? FILE_TYPE_PIPE
                                                                : FILE_TYPE_UNKNOWN;
}

namespace {

// The longest chain of symbolic links followed, as the system's own limit (Linux's, 40).
constexpr int LinkLimit = 40;

// Appends `length` bytes of text to the path of *used bytes; false when it would not fit with
// its NUL.
bool Append(char* path, size_t* used, const char* text, size_t length) {
    if (length > PATH_MAX - 1 - *used) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        path[*used + i] = text[i];
    }
    *used += length;
    path[*used] = 0;
    return true;
}

// The absolute path that a name leads to, as realpath() finds it: each component in turn, "."
// and ".." taken as they stand in the path so far, each symbolic link replaced by what it names,
// by name alone. The last component need not exist. Returns its length, or 0 when it cannot be
// told: a path longer than PATH_MAX, a loop of links, a component that is no folder.
size_t ResolveByName(const char* name, char* resolved) {
    char pending[PATH_MAX];  // what is left to walk: the rest of the name, links spliced in
    char target[PATH_MAX];
    size_t pendingLength = 0;
    if (!Append(pending, &pendingLength, name, strlen(name))) {
        return 0;
    }
    size_t used = 0;
    resolved[0] = 0;
    if (pending[0] != '/') {
        if (getcwd(resolved, PATH_MAX) == nullptr || resolved[0] != '/') {
            return 0;
        }
        used = strlen(resolved);
        if (used == 1) {
            used = 0;  // the root: components are appended after its "/"
        }
    }
    int links = 0;
    size_t at = 0;
    while (at < pendingLength) {
        while (at < pendingLength && pending[at] == '/') {
            ++at;
        }
        size_t end = at;
        while (end < pendingLength && pending[end] != '/') {
            ++end;
        }
        const size_t length = end - at;
        if (length == 0 || (length == 1 && pending[at] == '.')) {
            at = end;
            continue;
        }
        if (length == 2 && pending[at] == '.' && pending[at + 1] == '.') {
            while (used > 0 && resolved[used - 1] != '/') {
                --used;
            }
            used = used > 0 ? used - 1 : 0;
            resolved[used] = 0;
            at = end;
            continue;
        }
        const size_t before = used;
        if (!Append(resolved, &used, "/", 1) || !Append(resolved, &used, pending + at, length)) {
            return 0;
        }
        struct stat status;
        if (lstat(resolved, &status) != 0) {
            // Only the last component may be missing: the file is yet to be made.
            if (end < pendingLength) {
                return 0;
            }
            at = end;
            continue;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (end < pendingLength && !S_ISDIR(status.st_mode)) {
                return 0;
            }
            at = end;
            continue;
        }
        if (++links > LinkLimit) {
            return 0;
        }
        const ssize_t read = readlink(resolved, target, sizeof target - 1);
        if (read <= 0) {
            return 0;
        }
        // What the link names, then the rest of the name after it.
        size_t spliced = static_cast<size_t>(read);
        target[spliced] = 0;
        if (!Append(target, &spliced, pending + end, pendingLength - end)) {
            return 0;
        }
        for (size_t i = 0; i <= spliced; ++i) {
            pending[i] = target[i];
        }
        pendingLength = spliced;
        at = 0;
        // A relative link is taken from the folder it stands in; an absolute one from the root.
        used = target[0] == '/' ? 0 : before;
        resolved[used] = 0;
    }
    if (used == 0) {
        resolved[0] = '/';
        resolved[1] = 0;
        used = 1;
    }
    return used;
}

}  // namespace

DWORD GetFinalPathNameByHandleA(HANDLE file, char* buffer, DWORD size, DWORD flags) {
    // The path is found by the name the file was opened by, its every symbolic link followed by
    // name (ResolveByName). A file replaced under that name between the open and now is not the
    // one the handle holds: the path is the name's, which is what a caller that replaces the file
    // by its path asks for.
    char path[PATH_MAX];
    const OpenFile* handle = FileOf(file);
    if (flags != 0 || handle->name[0] == 0) {
        return 0;
    }
    const DWORD length = static_cast<DWORD>(ResolveByName(handle->name, path));
    if (length == 0) {
        return 0;
    }
    if (length >= size) {
        return length + 1;
    }
    for (DWORD i = 0; i < length; ++i) {
        buffer[i] = path[i];
    }
    buffer[length] = 0;
    return length;
}
