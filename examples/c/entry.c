/* SPDX-License-Identifier: MIT */
/* The blob's entry, which must stand at the image's start: the linker script (recipes/flat.ld)
 * puts the section .text.entry first. */
#include "blob.h"

__attribute__((section(".text.entry"))) int32_t HOST_CALL entry(const struct host_api* api,
                                                                int32_t step) {
    return run_step(api, step);
}
