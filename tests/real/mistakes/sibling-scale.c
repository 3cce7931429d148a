/* SPDX-License-Identifier: MIT */
/* The second file of sibling-main.c's blob. */
__attribute__((section(".flat"))) int scale(int value) {
    return value * 3;
}
