/* SPDX-License-Identifier: MIT */
/* A blob that sets its state up in a constructor: no start code runs it in a flat image, and the
 * entry returns 0 where 42 was meant. MinGW's GCC puts the constructor in .ctors, clang for MSVC
 * targets in .CRT$XCU; the merge leaves either beside .flat. The volatile setting keeps the
 * compilers from setting the state up at compile time instead. */
static volatile int setting;
static int state;

__attribute__((constructor)) static void SetUp(void) {
    state = setting + 42;
}

__attribute__((section(".text.entry"))) int Entry(void) {
    return state;
}
