/* SPDX-License-Identifier: MIT */
/* Data defined in the other file of the blob: clang for x86-64 ELF reaches it with -fpie through
 * the GOT (REX_GOTPCRELX), which the fold relaxes into a direct reference once ld -r has merged
 * both files into .flat, as GNU ld relaxes it in a position-independent link. */
extern int counter;
extern const char* names[];
__attribute__((section(".text.entry"))) int entry(int i) {
    counter += i;
    return names[i][0] + counter;
}
