/* SPDX-License-Identifier: MIT */
/* What C compilers call behind the code's back, even in freestanding code: each function of .flat
 * below makes the compiler call a runtime helper, or refer to data in a section of its own.
 * Compiled with the stack protector on, as many distributions' compilers are by default. */
typedef unsigned long long u64;

extern void print_line(const char* text);

/* 64-bit division: ___udivdi3 (GCC, MinGW targets), __aulldiv (MSVC targets). */
__attribute__((section(".flat"))) u64 per_second(u64 ticks, u64 rate) {
    return ticks / rate;
}

/* A frame of 4 KiB or more: the stack probe (___chkstk_ms, __chkstk, __alloca). */
__attribute__((section(".flat"), noinline)) int checksum(const char* bytes, int count) {
    char copy[8192];
    int sum = 0;
    for (int i = 0; i < count && i < (int)sizeof copy; ++i) {
        copy[i] = bytes[i];
    }
    for (int i = 0; i < count && i < (int)sizeof copy; ++i) {
        sum += copy[i];
    }
    return sum;
}

/* Copies and clears of a length known only at run time: memcpy and memset. */
__attribute__((section(".flat"))) void move(char* to, const char* from, unsigned length) {
    __builtin_memcpy(to, from, length);
    __builtin_memset(to + length, 0, length);
}

/* A string literal, which the compiler puts in .rdata, and a call into another object. */
__attribute__((section(".flat"))) void greet(void) {
    print_line("hello");
}

/* A call to a function of .flat: GNU as resolves it, LLVM leaves it for a linker. */
__attribute__((section(".flat"))) int twice(const char* bytes) {
    return checksum(bytes, 2) * 2;
}
