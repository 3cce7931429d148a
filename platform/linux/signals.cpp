// SPDX-License-Identifier: MIT
// The signal calls of the POSIX layer. The kernel's sigaction record differs from the C
// library's (its mask is one word, the flags a word and the restorer before the mask), so each
// call translates; and on x86-64 the kernel returns from a handler only through a restorer that
// the caller provides, which makes the rt_sigreturn call.
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "calls.h"

using linux_call::Call;
using linux_call::Pointer;
using linux_call::Result;

namespace {

struct KernelAction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;  // signal n is bit n - 1: the first word of sigset_t
};

// Signals are numbered from 1 to 64; a set holds them in its first word.
const int LastSignal = 64;

}  // namespace

// The restorer, which the kernel returns to from a handler and which resumes the interrupted code
// through rt_sigreturn. A debugger or an unwinder stepping out of a handler finds the
// interrupted frame only if it knows the restorer for what it is, and it knows it as the C
// libraries give it: GDB by the name __restore_rt, or else by its bytes, and libgcc's unwinder
// by its bytes alone, "movq $15, %rax" in its seven-byte form followed by syscall. The move is
// therefore spelled out byte for byte, so that no assembler can choose a shorter encoding. Both
// look up the frame of a return address by the byte before it, so a nop that belongs to no
// function stands before the restorer; without it the restorer would be taken for the end of
// whatever function the linker placed before it (tests/program/signal_frame.sh checks the bytes
// and a backtrace from the fold's handler).
static_assert(linux_call::RtSigreturn == 15, "the restorer's bytes hold rt_sigreturn's number");
extern "C" void __restore_rt();
__asm__(
    ".text\n"
    "    nop\n"
    ".type __restore_rt, @function\n"
    "__restore_rt:\n"
    "    .byte 0x48, 0xc7, 0xc0, 0x0f, 0x00, 0x00, 0x00\n"  // movq $15, %rax
    "    syscall\n"
    ".size __restore_rt, . - __restore_rt\n");

int sigaction(int signal, const struct sigaction* __restrict action,
              struct sigaction* __restrict before) {
    KernelAction given = {};
    KernelAction was = {};
    if (action != nullptr) {
        given.handler = action->sa_handler;
        given.flags = static_cast<unsigned>(action->sa_flags) | SA_RESTORER;
        given.restorer = __restore_rt;
        memcpy(&given.mask, &action->sa_mask, sizeof given.mask);
    }
    const long result =
        Result(Call(linux_call::RtSigaction, signal, action != nullptr ? Pointer(&given) : 0,
                    before != nullptr ? Pointer(&was) : 0, sizeof given.mask));
    if (result == 0 && before != nullptr) {
        memset(before, 0, sizeof *before);
        before->sa_handler = was.handler;
        before->sa_flags = static_cast<int>(was.flags);
        before->sa_restorer = was.restorer;
        memcpy(&before->sa_mask, &was.mask, sizeof was.mask);
    }
    return static_cast<int>(result);
}

int sigemptyset(sigset_t* set) {
    memset(set, 0, sizeof *set);
    return 0;
}

int sigaddset(sigset_t* set, int signal) {
    if (signal < 1 || signal > LastSignal) {
        errno = EINVAL;
        return -1;
    }
    unsigned long word;
    memcpy(&word, set, sizeof word);
    word |= 1ul << (signal - 1);
    memcpy(set, &word, sizeof word);
    return 0;
}

void (*signal(int signal, void (*handler)(int)))(int) {
    struct sigaction action = {};
    struct sigaction before;
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    if (sigaction(signal, &action, &before) != 0) {
        return SIG_ERR;
    }
    return before.sa_handler;
}

int raise(int signal) {
    // One thread: the process's signal is the thread's.
    return static_cast<int>(Result(Call(linux_call::Kill, Call(linux_call::Getpid), signal)));
}
