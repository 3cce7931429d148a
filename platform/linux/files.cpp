// SPDX-License-Identifier: MIT
// The file calls of the POSIX layer, each one system call.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "calls.h"

using linux_call::Call;
using linux_call::Pointer;
using linux_call::Result;

// musl's struct stat on x86-64 is the kernel's, which the calls fill in directly.
static_assert(sizeof(struct stat) == 144, "struct stat is the kernel's");
static_assert(offsetof(struct stat, st_mode) == 24 && offsetof(struct stat, st_size) == 48,
              "struct stat is the kernel's");

int openat(int folder, const char* path, int flags, ...) {
    // The mode is an argument only for a call that may create the file.
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return static_cast<int>(Result(Call(linux_call::Openat, folder, Pointer(path), flags, mode)));
}

int fcntl(int fd, int command, ...) {
    // The one command the layer gives (F_DUPFD_CLOEXEC) takes an integer.
    va_list arguments;
    va_start(arguments, command);
    const int argument = va_arg(arguments, int);
    va_end(arguments);
    return static_cast<int>(Result(Call(linux_call::Fcntl, fd, command, argument)));
}

int close(int fd) {
    // Linux releases the descriptor even when the close is interrupted; retrying would close
    // another file's, so an interruption counts as done.
    const long result = Call(linux_call::Close, fd);
    return static_cast<int>(Result(result == -EINTR ? 0 : result));
}

ssize_t read(int fd, void* buffer, size_t count) {
    return Result(Call(linux_call::Read, fd, Pointer(buffer), static_cast<long>(count)));
}

ssize_t write(int fd, const void* buffer, size_t count) {
    return Result(Call(linux_call::Write, fd, Pointer(buffer), static_cast<long>(count)));
}

int fstat(int fd, struct stat* status) {
    return static_cast<int>(Result(Call(linux_call::Fstat, fd, Pointer(status))));
}

int stat(const char* __restrict path, struct stat* __restrict status) {
    return static_cast<int>(
        Result(Call(linux_call::Newfstatat, AT_FDCWD, Pointer(path), Pointer(status), 0)));
}

int lstat(const char* __restrict path, struct stat* __restrict status) {
    return static_cast<int>(Result(Call(linux_call::Newfstatat, AT_FDCWD, Pointer(path),
                                        Pointer(status), AT_SYMLINK_NOFOLLOW)));
}

int access(const char* path, int mode) {
    return static_cast<int>(Result(Call(linux_call::Access, Pointer(path), mode)));
}

int flock(int fd, int operation) {
    return static_cast<int>(Result(Call(linux_call::Flock, fd, operation)));
}

int ftruncate(int fd, off_t length) {
    return static_cast<int>(Result(Call(linux_call::Ftruncate, fd, length)));
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
    return Result(Call(linux_call::Getxattr, Pointer(path), Pointer(name), Pointer(value),
                       static_cast<long>(size)));
}

int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) {
    // Five arguments: the fifth goes in r8, which Call does not carry, so it is given here.
    register long r8 __asm__("r8") = flags;
    register long r10 __asm__("r10") = static_cast<long>(size);
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(static_cast<long>(linux_call::Setxattr)), "D"(Pointer(path)),
                       "S"(Pointer(name)), "d"(Pointer(value)), "r"(r10), "r"(r8)
                     : "rcx", "r11", "memory");
    return static_cast<int>(Result(result));
}

int removexattr(const char* path, const char* name) {
    return static_cast<int>(Result(Call(linux_call::Removexattr, Pointer(path), Pointer(name))));
}

char* getcwd(char* buffer, size_t size) {
    // The kernel returns the length it stored; the C library function, the buffer.
    return Result(Call(linux_call::Getcwd, Pointer(buffer), static_cast<long>(size))) < 0 ? nullptr
                                                                                          : buffer;
}

off_t lseek(int fd, off_t offset, int whence) {
    return Result(Call(linux_call::Lseek, fd, offset, whence));
}

ssize_t readlink(const char* __restrict path, char* __restrict buffer, size_t size) {
    return Result(
        Call(linux_call::Readlink, Pointer(path), Pointer(buffer), static_cast<long>(size)));
}

int rename(const char* existing, const char* replacement) {
    return static_cast<int>(
        Result(Call(linux_call::Rename, Pointer(existing), Pointer(replacement))));
}

int unlink(const char* path) {
    return static_cast<int>(Result(Call(linux_call::Unlink, Pointer(path))));
}

int chmod(const char* path, mode_t mode) {
    return static_cast<int>(Result(Call(linux_call::Chmod, Pointer(path), mode)));
}

int chown(const char* path, uid_t owner, gid_t group) {
    return static_cast<int>(Result(Call(linux_call::Chown, Pointer(path), owner, group)));
}

int madvise(void* address, size_t length, int advice) {
    return static_cast<int>(
        Result(Call(linux_call::Madvise, Pointer(address), static_cast<long>(length), advice)));
}
