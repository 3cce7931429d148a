/* SPDX-License-Identifier: MIT */
/* Floating-point constants: clang for i686-pc-windows-msvc puts each in a COMDAT section of its
 * own, named by __real@ and the constant's bits. */
__attribute__((section(".flat"))) int entry(int x) {
    return (int)(x * 3.25f + 0.5);
}
