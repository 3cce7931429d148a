// SPDX-License-Identifier: MIT
// The process's start and end. The kernel enters _start with the stack pointer on the argument
// count, followed by the arguments and the environment (the System V x86-64 ABI's initial
// stack); a call must find the stack aligned to 16 bytes. Nothing is set up before main: the
// programs have no constructors, no thread-local storage and no buffered streams to flush, and
// main's status goes straight to _exit.
#include <unistd.h>

#include "calls.h"

__asm__(
    ".text\n"
    ".globl _start\n"
    ".type _start, @function\n"
    "_start:\n"
    "    xor %ebp, %ebp\n"  // the outermost frame, for a debugger's walk of the stack
    "    mov (%rsp), %edi\n"
    "    lea 8(%rsp), %rsi\n"
    "    and $-16, %rsp\n"
    "    call main\n"
    "    mov %eax, %edi\n"
    "    call _exit\n"
    "    hlt\n");

void _exit(int status) {
    for (;;) {
        linux_call::Call(linux_call::ExitGroup, status);
    }
}
