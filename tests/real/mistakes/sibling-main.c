/* SPDX-License-Identifier: MIT */
/* The entry of a blob in two files, each compiled into .flat: the call to scale is to a symbol
 * that sibling-scale.c defines, for a linker (ld -r) to join them. */
int scale(int value);

__attribute__((section(".flat"))) int entry(int i) {
    return scale(i) + 1;
}
