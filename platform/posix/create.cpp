// SPDX-License-Identifier: MIT
// Opening, creating and closing files, with the Windows contract over POSIX calls; the sharing
// rules (sharing.cpp) are applied before a file is emptied.
#include <fcntl.h>
#include <limits.h>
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
    *handle = OpenFile{true,
                       fd,
                       alone,
                       sharedRead,
                       status.st_dev,
                       status.st_ino,
                       regular ? static_cast<unsigned long long>(status.st_size) : NoFileSize};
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

DWORD GetFinalPathNameByHandleA(HANDLE file, char* buffer, DWORD size, DWORD flags) {
    // The system names the file an open descriptor holds: on Linux its link in /proc, elsewhere
    // F_GETPATH. Either gives the path with every symbolic link followed.
    char path[PATH_MAX + 1];
    if (flags != 0) {
        return 0;
    }
#if defined(F_GETPATH)
    if (fcntl(FileOf(file)->fd, F_GETPATH, path) == -1) {
        return 0;
    }
    DWORD length = 0;
    while (path[length] != 0) {
        ++length;
    }
#else
    // "/proc/self/fd/" and the descriptor in decimal; a descriptor is at most ten digits.
    char link[32] = "/proc/self/fd/";
    char* digits = link + sizeof "/proc/self/fd/" - 1;
    char* end = digits;
    for (unsigned fd = static_cast<unsigned>(FileOf(file)->fd);; fd /= 10) {
        *end++ = static_cast<char>('0' + fd % 10);
        if (fd < 10) {
            break;
        }
    }
    *end = 0;
    for (char *low = digits, *high = end - 1; low < high; ++low, --high) {
        const char digit = *low;
        *low = *high;
        *high = digit;
    }
    const ssize_t read = readlink(link, path, PATH_MAX);
    if (read <= 0 || path[0] != '/') {
        return 0;
    }
    const DWORD length = static_cast<DWORD>(read);
#endif
    if (length >= size) {
        return length + 1;
    }
    for (DWORD i = 0; i < length; ++i) {
        buffer[i] = path[i];
    }
    buffer[length] = 0;
    return length;
}
