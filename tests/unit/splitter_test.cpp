// SPDX-License-Identifier: MIT
// The command-line splitter: its rules, its packed list and its two limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/arguments.h"
#include "fake_kernel.h"

namespace {

using Entries = std::vector<std::string>;

// Splits the text; false when the splitter refused it. The splitter never ends the process
// itself: each program says in its own convention that the line is too long.
bool SplitIt(const std::string& raw) {
    fake::Reset();
    fake::commandLine = raw;
    return SplitCommandLine(fake::commandLine.c_str());
}

// Splits the text and reads the list back the way the run does. Fails the test, and returns no
// entries, if the splitter refused it.
Entries Split(const std::string& raw) {
    if (!SplitIt(raw)) {
        ADD_FAILURE() << "the splitter refused a command line of " << raw.size() << " bytes";
        return {};
    }
    Entries entries;
    for (unsigned i = 1; ArgumentEntry(i) != nullptr; ++i) {
        entries.emplace_back(ArgumentEntry(i));
    }
    return entries;
}

// Splits the text, which must be refused as too long, leaving an empty list and printing
// nothing.
void ExpectTooLong(const std::string& raw) {
    EXPECT_FALSE(SplitIt(raw)) << "accepted a command line of " << raw.size() << " bytes";
    EXPECT_EQ(ArgumentEntry(1), nullptr);
    EXPECT_EQ(fake::standardOutput, "");
    EXPECT_EQ(fake::standardError, "");
}

struct SplitCase {
    const char* raw;
    Entries entries;
};

// " stands for the quotation mark, \r for a carriage return.
const SplitCase SplitCases[] = {
    {"prog a b c", {"a", "b", "c"}},
    {"\"C:\\x y\\prog.exe\" in.obj \"out code.bin\" rel.bin extra",
     {"in.obj", "out code.bin", "rel.bin", "extra"}},
    {"prog  a  \"b c\"d  e\"f g", {"a", "b c", "d", "e\"f", "g"}},
    {"\"prog\"x y", {"x", "y"}},
    {"prog a\"b\"c d", {"a\"b\"c", "d"}},
    {"prog \"abc", {"abc"}},
    {"prog \"\" b", {"", "b"}},
    // The README's and the manual page's example: the closing mark also ends the argument.
    {"prog \"out dir\".bin", {"out dir", ".bin"}},
    {"prog a\rb c", {"a\rb", "c"}},
    {"prog a \rb c", {"a"}},
    {"prog\ta b", {"b"}},
    {"   prog   a", {"a"}},
    {"prog", {}},
    {"\"prog", {}},
    {"", {}},
    {"    ", {}},
    {"prog ", {}},
    {"prog \"a\r b\" c", {"a\r b", "c"}},
    {"prog \"a\"\"b\"", {"a", "b"}},
    {"prog a\t b", {"a\t", "b"}},
};

TEST(SplitCommandLine, FollowsTheRulesRowByRow) {
    for (const SplitCase& row : SplitCases) {
        EXPECT_EQ(Split(row.raw), row.entries) << "raw: " << row.raw;
    }
}

TEST(SplitCommandLine, PacksLengthPrefixedEntriesEndedByAZeroByte) {
    Split("prog a bc");
    const unsigned char expected[] = {2, 'a', 0, 3, 'b', 'c', 0, 0};
    EXPECT_EQ(Bytes(ArgumentList, ArgumentList + sizeof expected),
              Bytes(expected, expected + sizeof expected));
}

TEST(SplitCommandLine, EmptyArgumentIsAnEntryOfLengthOne) {
    Split("prog \"\" b");
    const unsigned char expected[] = {1, 0, 2, 'b', 0, 0};
    EXPECT_EQ(Bytes(ArgumentList, ArgumentList + sizeof expected),
              Bytes(expected, expected + sizeof expected));
}

TEST(SplitCommandLine, ArgumentOf254CharactersFitsAnd255IsTooLong) {
    const std::string fits(254, 'x');
    EXPECT_EQ(Split("prog " + fits), Entries{fits});
    EXPECT_EQ(Split("prog \"" + fits + "\""), Entries{fits});
    ExpectTooLong("prog " + fits + "y");
    ExpectTooLong("prog \"" + fits + "y\"");
    ExpectTooLong("prog \"" + fits + "y");  // unclosed: runs to the end of the text
}

TEST(SplitCommandLine, TooLongArgumentAfterTheThirdIsRefusedToo) {
    ExpectTooLong("prog a b c " + std::string(300, 'x'));
}

// Fifteen arguments of 254 characters take 15 * 256 bytes; with the closing zero byte, one more
// entry of n characters fits exactly when 3840 + n + 2 + 1 == 4096.
TEST(SplitCommandLine, ListThatFillsTheAreaExactlyFitsAndOneByteMoreIsTooLong) {
    std::string raw = "prog";
    Entries expected;
    for (int i = 0; i < 15; ++i) {
        expected.emplace_back(254, static_cast<char>('a' + i));
        raw += " " + expected.back();
    }
    expected.emplace_back(253, 'z');
    EXPECT_EQ(Split(raw + " " + expected.back()), expected);
    EXPECT_EQ(ArgumentList[4095], 0);
    ExpectTooLong(raw + " " + std::string(254, 'z'));
}

TEST(SplitCommandLine, EmptyEntriesCountAgainstTheArea) {
    // Each empty entry takes two bytes: 2046 of them, an entry of one character (three bytes)
    // and the closing zero byte fill the 4096 bytes exactly.
    std::string raw = "prog";
    for (int i = 0; i < 2046; ++i) {
        raw += " \"\"";
    }
    const Entries full = Split(raw + " x");
    ASSERT_EQ(full.size(), 2047u);
    EXPECT_EQ(full.back(), "x");
    ExpectTooLong(raw + " xy");
    ExpectTooLong(raw + " \"\" \"\"");
}

TEST(SplitCommandLine, CharactersAreStoredUnchanged) {
    const std::string high = "\x80\xff\xe9\x01";
    EXPECT_EQ(Split("prog " + high), Entries{high});
}

}  // namespace
