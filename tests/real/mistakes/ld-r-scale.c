/* SPDX-License-Identifier: MIT */
/* The second file of the ld -r object (ld-r-main.c says why). */
static int factor = 3;

int scale(int value) {
    return value * factor;
}
