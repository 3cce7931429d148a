/* SPDX-License-Identifier: MIT */
/* A global without an initializer, compiled with -fcommon: a common symbol, which the linker
 * allocates. */
int counter;

__attribute__((section(".flat"))) int entry(void) {
    return ++counter;
}
