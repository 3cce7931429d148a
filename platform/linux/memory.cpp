// SPDX-License-Identifier: MIT
// The memory and text functions. GCC expects memcpy, memmove, memset and memcmp of every
// freestanding program, as it may call them for a copy or a clearing of its own; the POSIX
// layer calls strlen and strchr. Built without turning loops into calls of these same
// functions, which would make each call itself.
#include <string.h>

void* memcpy(void* __restrict target, const void* __restrict source, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    for (size_t i = 0; i < count; ++i) {
        to[i] = from[i];
    }
    return target;
}

void* memmove(void* target, const void* source, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    if (to < from) {
        for (size_t i = 0; i < count; ++i) {
            to[i] = from[i];
        }
    } else {
        for (size_t i = count; i > 0; --i) {
            to[i - 1] = from[i - 1];
        }
    }
    return target;
}

void* memset(void* target, int value, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(target);
    for (size_t i = 0; i < count; ++i) {
        to[i] = static_cast<unsigned char>(value);
    }
    return target;
}

int memcmp(const void* left, const void* right, size_t count) {
    const unsigned char* a = static_cast<const unsigned char*>(left);
    const unsigned char* b = static_cast<const unsigned char*>(right);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

char* strchr(const char* text, int wanted) {
    // The terminating NUL is part of the text: strchr(text, 0) finds it.
    for (;; ++text) {
        if (*text == static_cast<char>(wanted)) {
            return const_cast<char*>(text);
        }
        if (*text == 0) {
            return nullptr;
        }
    }
}
