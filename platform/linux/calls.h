// SPDX-License-Identifier: MIT
// platform/linux/: the few C library functions that the POSIX layer calls, given over Linux's
// system calls on x86-64, so that the native programs run with no C library at all. It includes
// system headers only (musl's, whose declarations are plain functions), and nothing of
// platform/posix/ or src/ (doc/design.md).
#pragma once

#include <sys/syscall.h>

namespace linux_call {

// The system call numbers of Linux on x86-64, as the headers the layer is compiled against give
// them (musl's <sys/syscall.h>, from the kernel's arch/x86/entry/syscalls/syscall_64.tbl), under
// the names the layer's functions use.
enum Number : long {
    Read = SYS_read,
    Write = SYS_write,
    Close = SYS_close,
    Fstat = SYS_fstat,
    RtSigaction = SYS_rt_sigaction,
    RtSigreturn = SYS_rt_sigreturn,
    Access = SYS_access,
    Madvise = SYS_madvise,
    Getpid = SYS_getpid,
    Kill = SYS_kill,
    Fcntl = SYS_fcntl,
    Flock = SYS_flock,
    Ftruncate = SYS_ftruncate,
    Lseek = SYS_lseek,
    Getcwd = SYS_getcwd,
    Getxattr = SYS_getxattr,
    Setxattr = SYS_setxattr,
    Removexattr = SYS_removexattr,
    Rename = SYS_rename,
    Unlink = SYS_unlink,
    Readlink = SYS_readlink,
    Chmod = SYS_chmod,
    Chown = SYS_chown,
    ExitGroup = SYS_exit_group,
    Openat = SYS_openat,
    Newfstatat = SYS_newfstatat,
};

// A system call as the x86-64 ABI makes it: the number in rax and the arguments in rdi, rsi,
// rdx and r10; the kernel returns in rax and overwrites rcx and r11. A failure comes back as
// the negated error number, from -4095 to -1. Always inlined, at every optimisation level, so
// that the instruction stands in the C library function that makes the call.
__attribute__((always_inline)) inline long Call(Number number, long a = 0, long b = 0, long c = 0,
                                                long d = 0) {
    register long r10 __asm__("r10") = d;
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(static_cast<long>(number)), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return result;
}

// An address as a call's argument.
inline long Pointer(const void* pointer) {
    return reinterpret_cast<long>(pointer);
}

// A call's result as the C library gives it: a failure stores its error number in errno and
// becomes -1 (errors.cpp).
long Result(long value);

}  // namespace linux_call
