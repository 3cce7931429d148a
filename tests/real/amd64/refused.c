/* SPDX-License-Identifier: MIT */
/* What no load-address fix-up serves in a 64-bit blob, as a C compiler makes it: a call to a
 * function of a library, and data reached through a 32-bit absolute field (GCC's default code
 * model without -fpie) or, built with -fpic, through the GOT. Merged with flat-elf64.ld, the data
 * is in .flat; compiled alone, it stays in sections of its own. peltrax-fold names each. */
extern int puts(const char* text);

static int counter = 1;
int shared = 2;

int report(int step) {
    puts("reporting");
    return counter + shared + step;
}
