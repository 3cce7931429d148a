// SPDX-License-Identifier: MIT
// File names outside the legacy code page, on the Windows program. Its manifest sets the UTF-8
// active code page, so GetCommandLineA gives the command line as UTF-8 and CreateFileA takes
// UTF-8 names; without it every such character becomes '?' and no file is found. The tests'
// launcher hands the raw line to the program as UTF-16, so that only the program's own code
// page decides what it sees.
//
// --launcher names launcher.exe; --program and --runner are as for the program suite.
#include <algorithm>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "program_harness.h"

namespace {

using namespace harness;

class UnicodeNames : public ProgramTest {
protected:
    // Converts an object of the given name into outputs of the given names, and checks that the
    // outputs are there under exactly those names (the folder holds nothing else).
    void ExpectConverted(const std::string& input, const std::string& code,
                         const std::string& table) {
        SCOPED_TRACE(input + " " + code + " " + table);
        for (const std::string& name : Listing()) {
            fs::remove(dir / name);
        }
        Put(input, minimal);
        ExpectResult(Launch("prog " + input + " \"" + code + "\" " + table), 0, "");
        std::vector<std::string> expected = {input, code, table};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(), expected);
        EXPECT_EQ(Get(code), MinimalCode);
        EXPECT_EQ(Get(table), MinimalTable);
    }
};

TEST_F(UnicodeNames, CyrillicCjkAndAstralNamesAreOpenedAndCreated) {
    ExpectConverted("блоб.obj", "код образа.bin", "таблица.rel");
    ExpectConverted("对象.obj", "コード 画像.bin", "표.rel");
    // Beyond the Basic Multilingual Plane: two UTF-16 units, four bytes of UTF-8.
    ExpectConverted("\U0001D4DE\U0001F600.obj", "\U00020BB7.bin", "\U0001F4E6.rel");
}

// The 254-character limit of an argument counts the bytes of its UTF-8 text: 127 Cyrillic
// letters (254 bytes) pass, one more byte is too long.
TEST_F(UnicodeNames, ArgumentOf254BytesOfUtf8PassesAnd255IsTooLong) {
    std::string longest;
    for (int i = 0; i < 127; ++i) {
        longest += "ж";
    }
    ExpectConverted("блоб.obj", longest, "таблица.rel");
    for (const std::string& name : Listing()) {
        fs::remove(dir / name);
    }
    Put("блоб.obj", minimal);
    ExpectResult(Launch("prog блоб.obj " + longest + "x таблица.rel"), 2, TooLong);
    EXPECT_EQ(Listing(), std::vector<std::string>{"блоб.obj"});
}

}  // namespace
