/* SPDX-License-Identifier: MIT */
/* A weak function, called and taken by address: GCC makes the name a weak external whose
 * default lies in the function's section, which recipes/flat.ld merges into .flat. Folded, the
 * call and the pointer reach the default, as ld links them when no other object defines the
 * name. Built with -DDEFAULT_ELSEWHERE, the default stays in a section beside .flat, and the
 * fold refuses both references. GNU ld -r copies a weak external's index of its default as it
 * stands, without renumbering it, and its symbols come out in an order their names give: with
 * these names the index still names the default (tests/real/linker_forms.sh checks it). */
#include "host_api.h"

#ifdef DEFAULT_ELSEWHERE
__attribute__((section(".elsewhere")))
#endif
__attribute__((weak, noinline)) int32_t HOST_CALL
helper(int32_t x) {
    return 2 * x;
}

/* Read at run time, so that the compiler keeps the 32-bit address of the weak symbol. */
int32_t(HOST_CALL* volatile pointer)(int32_t) = helper;

__attribute__((section(".text.entry"))) int32_t HOST_CALL entry(const struct host_api* api,
                                                                int32_t step) {
    if (step > 0) {
        return -1;
    }
    api->print_number(helper(21));
    api->print_number(api->call(pointer, 50));
    return 0;
}
