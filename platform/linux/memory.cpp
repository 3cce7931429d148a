// SPDX-License-Identifier: MIT
// The memory and text functions. GCC expects memcpy, memmove, memset and memcmp of every
// freestanding program, as it may call them for a copy or a clearing of its own; the POSIX
// layer calls strlen and strchr. Built without turning loops into calls of these same
// functions, which would make each call itself.
#include <string.h>

namespace {

// A word of eight bytes, copied with one load and one store where it stands.
void CopyWord(unsigned char* to, const unsigned char* from) {
    unsigned long long word;
    __builtin_memcpy(&word, from, sizeof word);
    __builtin_memcpy(to, &word, sizeof word);
}

// Eight bytes a step, then the bytes left: the companions clear and copy areas of a kilobyte
// and more, where a byte a step would be most of a small run's instructions. Each word is read
// before the next is written, so a target below its source may overlap it.
void CopyForward(unsigned char* to, const unsigned char* from, size_t count) {
    for (; count >= 8; count -= 8, to += 8, from += 8) {
        CopyWord(to, from);
    }
    for (; count != 0; --count) {
        *to++ = *from++;
    }
}

}  // namespace

void* memcpy(void* __restrict target, const void* __restrict source, size_t count) {
    CopyForward(static_cast<unsigned char*>(target), static_cast<const unsigned char*>(source),
                count);
    return target;
}

void* memmove(void* target, const void* source, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    if (to <= from || to >= from + count) {
        CopyForward(to, from, count);
        return target;
    }
    // The target overlaps the source from above: copied from the end down, each word read
    // before the one below it is written.
    for (; count >= 8; count -= 8) {
        CopyWord(to + count - 8, from + count - 8);
    }
    for (; count != 0; --count) {
        to[count - 1] = from[count - 1];
    }
    return target;
}

void* memset(void* target, int value, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char byte = static_cast<unsigned char>(value);
    const unsigned long long word = 0x0101010101010101ull * byte;
    for (; count >= 8; count -= 8, to += 8) {
        __builtin_memcpy(to, &word, sizeof word);
    }
    for (; count != 0; --count) {
        *to++ = byte;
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
