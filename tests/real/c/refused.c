/* SPDX-License-Identifier: MIT */
/* What no load-address fix-up serves, as a C compiler makes it: the code in .flat, but a string
 * literal left in .rdata, a call to a function of a library, and 64-bit division, which calls
 * a helper of the compiler's runtime. peltrax-fold names each, with what to change. */
extern int puts(const char* text);

__attribute__((section(".flat"))) unsigned long long report(unsigned long long total,
                                                            unsigned long long parts) {
    puts("reporting");
    return total / parts;
}
