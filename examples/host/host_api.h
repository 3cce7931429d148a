/* SPDX-License-Identifier: MIT */
/* What a host gives the code images it runs, for those who write images and hosts: the entry's
 * call, and the table of the host's functions that the image reaches the world through. The
 * example host (host.c beside this file) and the test suite's (tests/placed/host.c) both keep
 * to it.
 *
 * A host copies the image to memory that may be read, written and executed, places it there
 * with loader/peltrax_place.h, and then calls the image's entry again and again, with the steps
 * 0, 1, 2 and so on, until the entry returns a negative value (at most HOST_STEP_LIMIT calls).
 * From one step to the next the image's writable data keep what the image wrote.
 *
 * The entry is at offset 0 of the image and is called as
 *
 *     int32_t HOST_CALL entry(const struct host_api *api, int32_t step);
 *
 * cdecl, as 32-bit Windows C compilers call by default: the arguments on the stack, pushed last
 * to first, removed by the caller; the result in eax; ebx, esi, edi and ebp kept; the direction
 * flag clear. The stack is aligned to 4 bytes only: an image that keeps SSE data on the stack
 * must align it itself (GCC: __attribute__((force_align_arg_pointer))). Every function of the
 * table is called the same way.
 *
 * From assembly the table is a run of 32-bit function pointers at the offsets HOST_API_PRINT,
 * HOST_API_PRINT_NUMBER and HOST_API_CALL: `push text` / `call [ebx + 0]` / `add esp, 4` with
 * the table's address in ebx.
 *
 * A 64-bit image (x86-64) is called the same way but for the convention, which is the one that
 * 64-bit Windows C compilers use by default, and that GCC and clang give any function marked
 * ms_abi, so that one image runs in a Windows host and a Linux one alike: the first four
 * arguments in rcx, rdx, r8 and r9, with 32 bytes above the return address that the caller
 * reserves for the callee; the result in rax; rbx, rbp, rdi, rsi, r12 to r15 and xmm6 to xmm15
 * kept; the stack aligned to 16 bytes before the call; the direction flag clear. The table is a
 * run of 64-bit function pointers: `lea rcx, [rel text]` / `call [rbx + 0]` with the table's
 * address in rbx, rsp a multiple of 16 at the call and the 32 bytes above it reserved.
 */
#ifndef HOST_API_H
#define HOST_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(__x86_64__)
#define HOST_CALL __attribute__((ms_abi))
#else
#define HOST_CALL __attribute__((cdecl))
#endif
#define HOST_STEP_LIMIT 100

/* A host or an image written in C++ sees the same types with C's linkage, so that the pointers
 * of the table and the entry match the functions that C code defines. */
#ifdef __cplusplus
extern "C" {
#endif

struct host_api {
    /* Writes the text, which ends at its first zero byte, and a line feed. */
    void(HOST_CALL* print)(const char* text);
    /* Writes the value in decimal (a minus sign when negative) and a line feed. */
    void(HOST_CALL* print_number)(int32_t value);
    /* Calls function with argument and returns what it returns: the host calling back into the
     * image through a pointer the image hands it. */
    int32_t(HOST_CALL* call)(int32_t(HOST_CALL* function)(int32_t), int32_t argument);
};

#if defined(__x86_64__)
enum { HOST_API_PRINT = 0, HOST_API_PRINT_NUMBER = 8, HOST_API_CALL = 16 };
#else
enum { HOST_API_PRINT = 0, HOST_API_PRINT_NUMBER = 4, HOST_API_CALL = 8 };
#endif

/* C11 spells the assertion _Static_assert, C++11 static_assert. */
#if defined(__i386__) || defined(__x86_64__)
#ifdef __cplusplus
#define HOST_API_ASSERT static_assert
#else
#define HOST_API_ASSERT _Static_assert
#endif
HOST_API_ASSERT(offsetof(struct host_api, print) == HOST_API_PRINT, "print");
HOST_API_ASSERT(offsetof(struct host_api, print_number) == HOST_API_PRINT_NUMBER, "print_number");
HOST_API_ASSERT(offsetof(struct host_api, call) == HOST_API_CALL, "call");
#endif

typedef int32_t(HOST_CALL* host_entry)(const struct host_api* api, int32_t step);

#ifdef __cplusplus
}
#endif

#endif
