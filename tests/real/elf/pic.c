/* SPDX-License-Identifier: MIT */
/* C compiled as position-independent code (gcc -m32 -fpic, as many distributions' GCC does by
 * default), merged into .flat with recipes/flat-elf.ld: its data is reached through the global
 * offset table, which a flat image does not have. */
int counter;
static const char* const words[] = {"one", "two"};

__attribute__((section(".text.entry"))) const char* entry(int step) {
    ++counter;
    return words[step & 1];
}
