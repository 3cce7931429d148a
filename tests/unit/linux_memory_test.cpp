// SPDX-License-Identifier: MIT
// platform/linux's memory and text functions, which the native programs run with in place of a C
// library's. Built here under other names (tests/unit/CMakeLists.txt), so that the test itself
// keeps the C library's own and compares against a plain byte loop.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

extern "C" {
void* LinuxMemcpy(void* target, const void* source, size_t count);
void* LinuxMemmove(void* target, const void* source, size_t count);
void* LinuxMemset(void* target, int value, size_t count);
int LinuxMemcmp(const void* left, const void* right, size_t count);
size_t LinuxStrlen(const char* text);
char* LinuxStrchr(const char* text, int wanted);
}

namespace {

// An area of distinct bytes, so that every misplaced byte shows.
std::vector<unsigned char> Pattern(size_t size) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    return bytes;
}

// Every count from none to past two words and their tails, at every alignment of a word.
TEST(LinuxMemory, CopyAndSetEveryCountAndAlignment) {
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t count = 0; count <= 19; ++count) {
            const std::vector<unsigned char> source = Pattern(40);
            std::vector<unsigned char> copied(40, 0xEE), expected(40, 0xEE);
            EXPECT_EQ(LinuxMemcpy(copied.data() + offset, source.data() + 3, count),
                      copied.data() + offset);
            for (size_t i = 0; i < count; ++i) {
                expected[offset + i] = source[3 + i];
            }
            EXPECT_EQ(copied, expected) << "memcpy of " << count << " at " << offset;

            std::vector<unsigned char> set(40, 0xEE), cleared(40, 0xEE);
            EXPECT_EQ(LinuxMemset(set.data() + offset, 0x1A5, count), set.data() + offset);
            for (size_t i = 0; i < count; ++i) {
                cleared[offset + i] = 0xA5;  // the value as an unsigned char
            }
            EXPECT_EQ(set, cleared) << "memset of " << count << " at " << offset;
        }
    }
}

// Overlapping areas in both directions, and apart: the bytes as they were before the move.
TEST(LinuxMemory, MoveOverlappingEitherWay) {
    for (size_t from = 0; from < 12; ++from) {
        for (size_t to = 0; to < 12; ++to) {
            for (size_t count = 0; count <= 19; ++count) {
                std::vector<unsigned char> moved = Pattern(40);
                std::vector<unsigned char> expected = moved;
                const std::vector<unsigned char> before = moved;
                for (size_t i = 0; i < count; ++i) {
                    expected[to + i] = before[from + i];
                }
                EXPECT_EQ(LinuxMemmove(moved.data() + to, moved.data() + from, count),
                          moved.data() + to);
                EXPECT_EQ(moved, expected) << count << " bytes from " << from << " to " << to;
            }
        }
    }
}

TEST(LinuxMemory, CompareOrdersByTheFirstDifferingByteUnsigned) {
    const unsigned char low[] = {1, 2, 3, 0x7F};
    const unsigned char high[] = {1, 2, 3, 0x80};
    EXPECT_EQ(LinuxMemcmp(low, high, 3), 0);
    EXPECT_LT(LinuxMemcmp(low, high, 4), 0);
    EXPECT_GT(LinuxMemcmp(high, low, 4), 0);
    EXPECT_EQ(LinuxMemcmp(low, high, 0), 0);
}

TEST(LinuxMemory, TextLengthAndSearch) {
    const char text[] = "a b\"c";
    EXPECT_EQ(LinuxStrlen(""), 0u);
    EXPECT_EQ(LinuxStrlen(text), 5u);
    EXPECT_EQ(LinuxStrchr(text, ' '), text + 1);
    EXPECT_EQ(LinuxStrchr(text, '"'), text + 3);
    EXPECT_EQ(LinuxStrchr(text, 'z'), nullptr);
    EXPECT_EQ(LinuxStrchr(text, 0), text + 5);  // the terminating NUL is found
    const char high[] = "x\xE9y";  // a byte past 0x7F, given as an int as strchr takes it
    EXPECT_EQ(LinuxStrchr(high, 0xE9), high + 1);
}

}  // namespace
