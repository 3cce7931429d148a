/* SPDX-License-Identifier: MIT */
/* A function that tests/real/elf/lines.c inlines, so that its line table names two files. */
static inline long scaled(long value, long by) {
    if (by == 0) {
        return value;
    }
    return value * by + (value >> 3);
}
