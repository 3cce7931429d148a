/* SPDX-License-Identifier: MIT */
/* A blob for the ELF path that needs what the C walkthrough's does not: 64-bit division, which
 * on i386 GCC and clang make into calls to libgcc's helpers (__udivdi3, __umoddi3); copies and
 * clears of a large structure, which they make into calls to memcpy and memset (../c/data.c
 * gives them); an assert, which -DNDEBUG leaves out (else it calls the C library's
 * __assert_fail); and a function written in NASM (mix.asm) beside the C. doc/c.md builds it. */
#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include "host_api.h"

uint32_t HOST_CALL mix(uint32_t value); /* mix.asm */

struct block {
    uint32_t words[256];
};

static struct block kept;
static char text[24];

/* The value in decimal, through 64-bit division and remainder. */
static const char* decimal(uint64_t value) {
    char* at = text + sizeof text - 1;
    *at = 0;
    do {
        *--at = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return at;
}

__attribute__((section(".text.entry"))) int32_t HOST_CALL entry(const struct host_api* api,
                                                                int32_t step) {
    struct block fresh = {{0}};
    uint32_t i, sum = 0;
    assert(api != NULL);
    if (step > 2) {
        return -1;
    }
    api->print(decimal(12345678901234567890u / (uint64_t)(step + 7)));
    for (i = 0; i < 256; i += (uint32_t)step + 1) {
        fresh.words[i] = i;
    }
    kept = fresh;
    for (i = 0; i < 256; i++) {
        sum += kept.words[i];
    }
    api->print_number((int32_t)sum);
    api->print_number((int32_t)mix(sum));
    return step;
}
