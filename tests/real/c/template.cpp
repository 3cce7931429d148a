// SPDX-License-Identifier: MIT
// C++ through the COFF path: a template and an inline function with a static, whose code and
// data MinGW's g++ puts in COMDAT sections of their own (.text$_Z..., .data$_Z...). MinGW's
// ld -r merges them into .flat with flat.ld as any other section, with no option.
template <typename T>
T Twice(T value) {
    return value + value;
}

inline int Counter() {
    static int count;
    return ++count;
}

extern "C" __attribute__((section(".text.entry"))) int Entry(int x) {
    return Twice(x) + static_cast<int>(Twice<long long>(x)) + Counter();
}
