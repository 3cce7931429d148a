/* SPDX-License-Identifier: MIT */
/* A blob compiled with -flto: MinGW's GCC makes an object of bytecode for the link-time
 * optimizer, and no machine code; merged, its .flat holds only the marker and GCC's mark. */
int counter;

__attribute__((section(".text.entry"))) int Entry(int value) {
    counter += value;
    return counter * 3;
}
