/* SPDX-License-Identifier: MIT */
/* What the placed-image host (host.c) gives the images it runs, for those who write them.
 *
 *   host.exe IMAGE TABLE ALIGNMENT ADDRESS...
 *
 * IMAGE and TABLE are peltrax's two outputs. For each ADDRESS the host takes memory that may be
 * read, written and executed (VirtualAlloc with PAGE_EXECUTE_READWRITE), copies the image there,
 * places it with loader/peltrax_place.h at that address, and then calls the image's entry again
 * and again, with the steps 0, 1, 2 and so on, until the entry returns a negative value (at most
 * HOST_STEP_LIMIT calls). Each ADDRESS gets a fresh copy of the image, so its writable data start
 * as the image holds them; from one step to the next they keep what the image wrote.
 *
 * ADDRESS is one of
 *   system           where the system puts a new region (VirtualAlloc picks it; 64 KiB-aligned)
 *   system+OFFSET    OFFSET bytes into a new region the system picks (0x1010: not 64 KiB-aligned)
 *   NUMBER           exactly there (0x20001010), if that memory is free
 * with numbers in C notation. ALIGNMENT is the alignment the image's section asks for, in bytes
 * (a power of two up to 8192): `objdump -h` of the object shows it as the exponent in the Algn
 * column (2**4 is 16). The image and table files do not record it, so the caller passes it, and
 * the host refuses an address that is not a multiple of it rather than run the image there.
 *
 * The transcript, on standard output, holds for each address a line "== ADDRESS at 0xXXXXXXXX"
 * (the address the image was placed at), then "step N" before each call, whatever the image
 * prints during the call, and "returned R" after it. Lines end with a line feed alone. Every
 * address must give the same transcript after its first line: an image that prints nothing
 * that depends on where it lies runs the same wherever it is placed.
 *
 * Exit status: 0 when the image ran to its end at every address; 2 for a wrong argument, a file
 * that cannot be read, an address that is misaligned or cannot be had, or a table that does not
 * fit the image (nothing runs then at that address or any later one); 3 when the image faulted
 * (the transcript's last line is then "fault 0xCODE at 0xADDRESS", with the exception's code)
 * or gave no end within HOST_STEP_LIMIT steps ("no end"). The host's own complaints go to
 * standard error.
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
 */
#ifndef HOST_API_H
#define HOST_API_H

#include <stddef.h>
#include <stdint.h>

#define HOST_CALL __attribute__((cdecl))
#define HOST_STEP_LIMIT 100

struct host_api {
    /* Writes the text, which ends at its first zero byte, and a line feed. */
    void (HOST_CALL *print)(const char *text);
    /* Writes the value in decimal (a minus sign when negative) and a line feed. */
    void (HOST_CALL *print_number)(int32_t value);
    /* Calls function with argument and returns what it returns: the host calling back into the
     * image through a pointer the image hands it. */
    int32_t (HOST_CALL *call)(int32_t (HOST_CALL *function)(int32_t), int32_t argument);
};

enum { HOST_API_PRINT = 0, HOST_API_PRINT_NUMBER = 4, HOST_API_CALL = 8 };

#if defined(__i386__)
_Static_assert(offsetof(struct host_api, print) == HOST_API_PRINT, "print");
_Static_assert(offsetof(struct host_api, print_number) == HOST_API_PRINT_NUMBER, "print_number");
_Static_assert(offsetof(struct host_api, call) == HOST_API_CALL, "call");
#endif

typedef int32_t (HOST_CALL *host_entry)(const struct host_api *api, int32_t step);

#endif
