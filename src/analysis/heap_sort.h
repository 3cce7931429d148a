// SPDX-License-Identifier: MIT
// Heap sort of an array of numbers in place: no allocation, n log n at worst, for the tables of
// fields that the checker and the folds order by offset.
#pragma once

#include <stdint.h>

template <typename Number>
void HeapSort(Number* items, uint32_t count) {
    auto siftDown = [items](uint32_t root, uint32_t end) {
        for (;;) {
            uint32_t child = 2 * root + 1;
            if (child >= end) {
                return;
            }
            if (child + 1 < end && items[child + 1] > items[child]) {
                ++child;
            }
            if (items[root] >= items[child]) {
                return;
            }
            const Number swap = items[root];
            items[root] = items[child];
            items[child] = swap;
            root = child;
        }
    };
    for (uint32_t start = count / 2; start-- > 0;) {
        siftDown(start, count);
    }
    for (uint32_t end = count; end-- > 1;) {
        const Number swap = items[0];
        items[0] = items[end];
        items[end] = swap;
        siftDown(0, end);
    }
}
