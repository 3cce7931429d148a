/* SPDX-License-Identifier: MIT */
/* Functions in .flat compiled for x86-64 with -g, for the line table reader's test
 * (tests/real/lines.sh): two functions, one of them with a function of lines.h inlined. */
#include "lines.h"

__attribute__((section(".flat"))) long sum(const long* values, long count) {
    long total = 0;
    for (long i = 0; i < count; ++i) {
        total += scaled(values[i], i);
    }
    return total;
}

__attribute__((section(".flat"))) long largest(const long* values, long count) {
    long best = values[0];
    for (long i = 1; i < count; ++i) {
        if (values[i] > best) {
            best = values[i];
        }
    }
    return best;
}
