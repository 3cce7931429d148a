// SPDX-License-Identifier: MIT
// The splitter on the real Windows command line. The tests' launcher starts peltrax.exe with an
// exact raw text through CreateProcessA, and the files the run creates show which entries the
// splitter found: the first names the input, the second and third the two outputs.
//
// --launcher names launcher.exe; --program and --runner are as for the program suite.
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "program_harness.h"

namespace {

using namespace harness;

struct Row {
    const char* what;
    std::string raw;
    std::string input;  // the object to put in place first
    int status;
    std::string output;
    std::string code;   // the names the code image and the table must be found under
    std::string table;  // ("" when the run creates no files)
};

class CommandLine : public ProgramTest {
protected:
    void ExpectRow(const Row& row) {
        SCOPED_TRACE(row.what);
        for (const std::string& name : Listing()) {
            fs::remove(dir / name);
        }
        Put(row.input, minimal);
        ExpectResult(Launch(row.raw), row.status, row.output);
        std::vector<std::string> expected = {row.input};
        if (!row.code.empty()) {
            EXPECT_EQ(Get(row.code), MinimalCode);
            EXPECT_EQ(Get(row.table), MinimalTable);
            expected.push_back(row.code);
            expected.push_back(row.table);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(), expected);
    }
};

const std::string CR = "\r";

TEST_F(CommandLine, SplitsTheRawTextRowByRow) {
    const Row rows[] = {
        {"three plain arguments", "prog a b c", "a", 0, "", "b", "c"},
        {"quoted program path, quoted argument, a fourth ignored",
         "\"C:\\x y\\prog.exe\" in.obj \"out code.bin\" rel.bin extra", "in.obj", 0, "",
         "out code.bin", "rel.bin"},
        {"doubled spaces, a quoted part that ends where the next begins, a mark inside",
         "prog  a  \"b c\"d  e\"f g", "a", 0, "", "b c", "d"},
        {"quoted name followed at once by an argument: two entries", "\"prog\"x y", "x", 1, Usage,
         "", ""},
        {"quoted name followed at once by an argument: three entries", "\"prog\"x y z", "x", 0, "",
         "y", "z"},
        {"quotation marks inside an unquoted argument: two entries", "prog a\"b\"c d", "a", 1,
         Usage, "", ""},
        {"unclosed quotation mark: one entry", "prog \"abc", "abc", 1, Usage, "", ""},
        {"unclosed quotation mark runs to the end", "prog a b \"c d", "a", 0, "", "b", "c d"},
        {"empty argument: two entries", "prog \"\" b", "b", 1, Usage, "", ""},
        {"empty argument is entry 1, an input not found", "prog \"\" b c", "b", 2, NotFound, "",
         ""},
        {"carriage return inside an argument: two entries", "prog a" + CR + "b c", "a", 1, Usage,
         "", ""},
        {"carriage return where an argument would begin ends the list", "prog a b " + CR + "c d",
         "a", 1, Usage, "", ""},
        {"tab belongs to the program name: one entry", "prog\ta b", "b", 1, Usage, "", ""},
        {"tab belongs to the program name: three entries", "prog\ta b c d", "b", 0, "", "c", "d"},
        {"leading spaces", "   prog   a", "a", 1, Usage, "", ""},
        {"leading spaces: three entries", "   prog   a   b   c", "a", 0, "", "b", "c"},
        {"program name alone", "prog", "a", 1, Usage, "", ""},
        {"unclosed quoted program name swallows everything", "\"prog a b c", "a", 1, Usage, "", ""},
    };
    for (const Row& row : rows) {
        ExpectRow(row);
    }
}

TEST_F(CommandLine, ArgumentOf254CharactersPassesAnd255IsTooLong) {
    const std::string longest(254, 'c');
    ExpectRow({"254 characters", "prog a " + longest + " t", "a", 0, "", longest, "t"});
    ExpectRow({"255 characters", "prog a " + longest + "c t", "a", 2, TooLong, "", ""});
}

// The entries a, b and c take 3 bytes each and fifteen entries of 254 characters 256 each:
// 3849 bytes. An entry of 244 characters (246 bytes) and the closing zero byte fill the 4096
// bytes exactly.
TEST_F(CommandLine, ListThatFillsTheAreaExactlyPassesAndOneMoreByteIsTooLong) {
    std::string raw = "prog a b c";
    for (int i = 0; i < 15; ++i) {
        raw += " " + std::string(254, static_cast<char>('d' + i));
    }
    ExpectRow({"exact fit", raw + " " + std::string(244, 'z'), "a", 0, "", "b", "c"});
    ExpectRow({"one byte over", raw + " " + std::string(245, 'z'), "a", 2, TooLong, "", ""});
}

}  // namespace
