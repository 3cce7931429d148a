// SPDX-License-Identifier: MIT
// peltrax-check as users run it: its arguments, its exit statuses, the report on standard output
// and usage errors on standard error, many objects in one run, objects it cannot read.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "elf_fixture.h"
#include "program_harness.h"

#ifndef PELTRAX_VERSION
#error "PELTRAX_VERSION must name the package version"
#endif

namespace {

using namespace harness;

const std::string TooLargeHint =
    "a merge with flat.ld or flat-elf.ld makes zeroed data (.bss, COMMON) bytes of the file, so a "
    "large static array makes it too large; take such a buffer from the loader (a pointer it "
    "hands the entry) instead, and leave out what the image does not need, such as debugging "
    "information (strip --strip-debug)";

const std::string UsageLines =
    "usage: peltrax-check [--symbols] [--converter=peltrax|peltrax64] [--table] "
    "[--format=text|json|sarif] OBJECT...\n"
    "Try 'peltrax-check --help' for more information.\n";

// The report of the minimal object under a name.
std::string MinimalReport(const std::string& name) {
    return name +
           ": converts\n"
           "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
           "  cut marker at 0x8: image of 8 bytes\n"
           "  1 relocation: table of 8 bytes\n";
}

class Check : public ProgramTest {
protected:
    // The minimal object with its one section's data and relocation offsets replaced.
    static Bytes WithFields(const Bytes& data, const std::vector<std::uint32_t>& fields) {
        FixtureObject object = MinimalObject();
        object.sections[0].data = data;
        object.sections[0].relocations.clear();
        for (const std::uint32_t field : fields) {
            object.sections[0].relocations.push_back({field});
        }
        return BuildObject(object);
    }
};

TEST_F(Check, WithoutAnObjectIsAUsageErrorOnStandardError) {
    ExpectResult(Start({}), 2, "", "peltrax-check: no object named\n" + UsageLines);
    ExpectResult(Start({"--symbols"}), 2, "", "peltrax-check: no object named\n" + UsageLines);
}

// Every option is known before any object is read: an unknown one after an object stops the run
// before the object's report.
TEST_F(Check, UnknownOptionIsNamedOnStandardErrorBeforeAnyObjectIsRead) {
    Put("in.obj", minimal);
    for (const char* option : {"--frobnicate", "-s", "--symbols=yes", "--help=me"}) {
        ExpectResult(Start({"in.obj", option}), 2, "",
                     "peltrax-check: unknown option '" + std::string(option) + "'\n" + UsageLines);
    }
}

TEST_F(Check, HelpAndVersionGoToStandardOutputWithStatus0) {
    const RunResult help = Start({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: peltrax-check [--symbols] [--converter=peltrax|peltrax64] "
                             "[--table] [--format=text|json|sarif] OBJECT...\n",
                             0),
              0u)
        << help.out;
    for (const char* option : {"--symbols", "--help", "--version", "--"}) {
        EXPECT_NE(help.out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    }
    ExpectResult(Start({"--version"}), 0, "peltrax-check " PELTRAX_VERSION "\n", "");
    // "/?" asks for the help too, as Windows programs take it.
    ExpectResult(Start({"/?"}), 0, help.out, "");
    // They answer alone: no object named with them is read.
    ExpectResult(Start({"missing.obj", "--version"}), 0, "peltrax-check " PELTRAX_VERSION "\n", "");
}

TEST_F(Check, DoubleDashMakesEveryArgumentAfterItAnObject) {
    Put("--symbols", minimal);
    Put("-", minimal);
    ExpectResult(Start({"--", "--symbols", "-"}), 0,
                 MinimalReport("--symbols") + MinimalReport("-"), "");
    // A lone "-" is an object's name without the double dash too.
    ExpectResult(Start({"-"}), 0, MinimalReport("-"), "");
}

TEST_F(Check, ObjectThatConvertsCleanlyIsStatus0) {
    Put("in.obj", minimal);
    ExpectResult(Start({"in.obj"}), 0, MinimalReport("in.obj"), "");
}

TEST_F(Check, MissingMarkerIsStatus1WithTheConvertersWarning) {
    Put("in.obj", WithFields(Bytes(12, 0x90), {4}));
    ExpectResult(Start({"in.obj"}), 1,
                 "in.obj: converts with the warning \"Warning no 2CUT found\" (status 1)\n"
                 "  section 1 '.flat': 12 bytes of data at 0x3c, aligned to 16 bytes\n"
                 "  no cut marker: the image is the whole section, 12 bytes\n"
                 "  1 relocation: table of 8 bytes\n",
                 "");
}

TEST_F(Check, RefusedObjectIsStatus2WithALinePerRefusedRelocation) {
    FixtureObject object = MinimalObject();
    object.sections[0].relocations = {{0, 1, 0x14}, {4}, {8, 2}};
    object.symbols.push_back(FixtureSymbol{"_puts", 0, 0, 2});
    object.symbols.push_back(FixtureSymbol{"label", 4, 1, 3});
    Put("in.obj", BuildObject(object));
    ExpectResult(
        Start({"in.obj"}), 2,
        "in.obj: refused with \"No relocations found.\" (status 2)\n"
        "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
        "  cut marker at 0x8: image of 8 bytes\n"
        "  3 relocations, 2 refused (0 resolved by peltrax-fold, 1 that no load-address "
        "fix-up serves, 1 over the cut marker): the table file stays empty\n"
        "in.obj:(.flat+0x0): IMAGE_REL_I386_REL32 against '_puts' (external): the target "
        "is defined outside the object; reach outside code through a table of pointers "
        "that the loader fills, or an address it passes in\n"
        "in.obj:(.flat+0x8): the 4-byte field overlaps the cut marker at .flat+0x8, which a "
        "fix-up would change: keep the marker apart from any address\n",
        "");
}

// Image of 8 bytes (the marker at 8) or of 12 (no marker): a field ending exactly at the image's
// end is placed, one byte further it straddles the end, at the end it is at or after it.
TEST_F(Check, FieldEndingAtTheImageEndPassesAndOneByteFurtherIsRefused) {
    const Bytes cut = Concat({Bytes(8, 0), Text("2CUT"), Bytes(4, 0)});
    const Bytes whole(12, 0);
    const struct {
        const char* what;
        Bytes data;
        std::uint32_t field;
        int status;
        std::string line;
    } rows[] = {
        {"ends at the cut", cut, 4, 0, ""},
        {"one byte over the cut", cut, 5, 1,
         "in.obj:(.flat+0x5): field straddles the image's end at 0x8: a placer refuses the "
         "table; keep the whole field before the marker\n"},
        {"three bytes over the cut", cut, 7, 1,
         "in.obj:(.flat+0x7): field straddles the image's end at 0x8: a placer refuses the "
         "table; keep the whole field before the marker\n"},
        {"at the cut", cut, 8, 1,
         "in.obj:(.flat+0x8): field at or after the cut at 0x8: a placer refuses the table; "
         "keep absolute references before the marker (data the compiler places after it, "
         "too)\n"},
        {"ends at the section's end", whole, 8, 1, ""},
        {"one byte over the section's end", whole, 9, 1,
         "in.obj:(.flat+0x9): field straddles the image's end at 0xc: a placer refuses the "
         "table; keep the whole field before the marker\n"},
        {"at the section's end", whole, 12, 1,
         "in.obj:(.flat+0xc): field at or after the image's end at 0xc: a placer refuses the "
         "table; keep absolute references before the marker (data the compiler places after "
         "it, too)\n"},
        {"at 0xFFFFFFFF", cut, 0xFFFFFFFF, 1,
         "in.obj:(.flat+0xffffffff): field at or after the cut at 0x8: a placer refuses the "
         "table; keep absolute references before the marker (data the compiler places after "
         "it, too)\n"},
    };
    for (const auto& row : rows) {
        Put("in.obj", WithFields(row.data, {row.field}));
        const RunResult run = Start({"in.obj"});
        EXPECT_EQ(run.status, row.status) << row.what;
        const std::string facts = row.data == cut ? "  cut marker at 0x8: image of 8 bytes\n"
                                                  : "  no cut marker: the image is the whole "
                                                    "section, 12 bytes\n";
        const std::string verdict =
            row.data == cut ? "in.obj: converts\n"
                            : "in.obj: converts with the warning \"Warning no 2CUT found\" "
                              "(status 1)\n";
        EXPECT_EQ(run.out, verdict + "  section 1 '.flat': " + std::to_string(row.data.size()) +
                               " bytes of data at 0x3c, aligned to 16 bytes\n" + facts +
                               "  1 relocation: table of 8 bytes\n" + row.line)
            << row.what;
        EXPECT_EQ(run.err, "") << row.what;
    }
}

TEST_F(Check, FieldsFourBytesApartPassAndCloserOnesOverlap) {
    const Bytes data = Concat({Bytes(16, 0), Text("2CUT")});
    const struct {
        std::vector<std::uint32_t> fields;
        int status;
        std::string lines;
    } rows[] = {
        {{0, 4, 8, 12}, 0, ""},
        {{12, 0, 8, 4}, 0, ""},
        {{4, 1},
         1,
         "in.obj:(.flat+0x4): field overlaps the field at 0x1: placing adds the address into "
         "both\n"},
        {{0, 3},
         1,
         "in.obj:(.flat+0x3): field overlaps the field at 0x0: placing adds the address into "
         "both\n"},
        {{8, 8},
         1,
         "in.obj:(.flat+0x8): field listed twice: placing adds the address to it twice\n"},
        // Ascending at first, then back into a field two entries before: sorted, not neighbours.
        {{0, 8, 2},
         1,
         "in.obj:(.flat+0x2): field overlaps the field at 0x0: placing adds the address into "
         "both\n"},
    };
    for (const auto& row : rows) {
        Put("in.obj", WithFields(data, row.fields));
        const RunResult run = Start({"in.obj"});
        EXPECT_EQ(run.status, row.status) << row.lines;
        const std::string count = std::to_string(row.fields.size());
        EXPECT_EQ(run.out,
                  "in.obj: converts\n"
                  "  section 1 '.flat': 20 bytes of data at 0x3c, aligned to 16 bytes\n"
                  "  cut marker at 0x10: image of 16 bytes\n"
                  "  " +
                      count + " relocations: table of " +
                      std::to_string(4 * (row.fields.size() + 1)) + " bytes\n" + row.lines);
    }
}

// The checker asks the fold's own rule: a relative reference the fold would resolve but for its
// field, which lies past the section's 16 bytes, is one the fold refuses as damaged, and the
// checker says so with the fold's line; a field whose four bytes end at the section's end is
// one it resolves.
TEST_F(Check, FieldPastTheSectionIsOneTheFoldRefuses) {
    struct Row {
        std::uint32_t field;
        std::string counts;
        std::string line;
    };
    const Row rows[] = {
        {0x100,
         "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
         "serves): the table file stays empty\n",
         "in.obj: the field of relocation 0 at .flat+0x100 is not 4 bytes of the section's data "
         "apart from the object's headers, relocations and symbols: the object is damaged\n"},
        {13,
         "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
         "serves): the table file stays empty\n",
         "in.obj: the field of relocation 0 at .flat+0xd is not 4 bytes of the section's data "
         "apart from the object's headers, relocations and symbols: the object is damaged\n"},
        {12,
         "  1 relocation, 1 refused (1 resolved by peltrax-fold, 0 that no load-address fix-up "
         "serves): the table file stays empty\n",
         "in.obj:(.flat+0xc): IMAGE_REL_I386_REL32 against '.flat' (.flat+0x0): a relative "
         "reference inside .flat, left for a linker (LLVM and GCC leave calls so, ld -r the calls "
         "between files); peltrax-fold resolves it\n"},
    };
    for (const Row& row : rows) {
        FixtureObject object = MinimalObject();
        object.sections[0].data = Bytes(16, 0x90);
        object.sections[0].relocations = {FixtureRelocation{row.field, 0, 0x14}};
        Put("in.obj", BuildObject(object));
        const RunResult run = Start({"in.obj"});
        EXPECT_EQ(run.status, 2) << row.field;
        EXPECT_NE(run.out.find(row.counts + row.line), std::string::npos) << row.field << "\n"
                                                                          << run.out;
    }
}

// Sections beside .flat that leave the image wrong without a word from the converter: GCC's LTO
// bytecode, which is refused, and constructors or destructors that nothing runs, a notice. An
// empty section of constructors holds none, and a name that only begins like one is no such
// section.
TEST_F(Check, SectionsBesideFlatThatLeaveTheImageWrongAreTold) {
    const std::string lto =
        "in.obj: the object holds GCC's LTO bytecode (.gnu.lto_.opts), not machine code: compile "
        "without -flto, or with -ffat-lto-objects, whose objects hold machine code too\n";
    struct Row {
        std::string name;
        std::size_t size;
        int status;
        std::string line;  // the line after the report of the minimal object, if any
        std::string mark = "___gnu_lto_slim";  // GCC's mark of a slim LTO object, or none
    };
    const Row rows[] = {
        {".ctors", 4, 1,
         "in.obj: the object has constructors or destructors (.ctors, 4 bytes), which no start "
         "code runs in a flat image: call the set-up from the entry\n"},
        {".ctors", 0, 0, ""},
        {".ctors.1", 8, 1,
         "in.obj: the object has constructors or destructors (.ctors.1, 8 bytes), which no start "
         "code runs in a flat image: call the set-up from the entry\n"},
        {".CRT$XCU", 4, 1,
         "in.obj: the object has constructors or destructors (.CRT$XCU, 4 bytes), which no start "
         "code runs in a flat image: call the set-up from the entry\n"},
        {".fini_array", 4, 1,
         "in.obj: the object has constructors or destructors (.fini_array, 4 bytes), which no "
         "start code runs in a flat image: call the set-up from the entry\n"},
        {".ctor", 4, 0, ""},
        {".gnu.lto_.opts", 4, 2, lto},
        {".gnu.lto_.opts", 4, 2, lto, "__gnu_lto_slim"},
        // A fat object holds machine code beside its bytecode, and no mark.
        {".gnu.lto_.opts", 4, 0, "", ""},
        {".gnu.lto_.opts", 4, 0, "", "__gnu_lto_slimmer"},
        {".gnu.lto", 4, 0, ""},
    };
    for (const Row& row : rows) {
        FixtureObject object = MinimalObject();
        object.sections.push_back(FixtureSection{row.name, Bytes(row.size, 0), {}});
        if (!row.mark.empty()) {
            object.symbols.push_back(FixtureSymbol{row.mark, 1, 0, 2});
        }
        Put("in.obj", BuildObject(object));
        const RunResult run = Start({"in.obj"});
        EXPECT_EQ(run.status, row.status) << row.name << " " << row.mark;
        // .flat stands first, its data after the two section headers; an object of bytecode
        // has no code to cut.
        const std::string section =
            "in.obj: converts\n"
            "  section 1 '.flat': 16 bytes of data at 0x64, aligned to 16 bytes\n";
        const std::string code = row.status == 2 ? ""
                                                 : "  cut marker at 0x8: image of 8 bytes\n"
                                                   "  1 relocation: table of 8 bytes\n";
        EXPECT_EQ(run.out, section + code + row.line) << row.name;
    }
}

// A relative reference to an absolute address, as GNU as writes "call 0x1234" (the symbol index
// -1), is a call to a fixed address; any other index past the table, or another type against
// that one, is damage.
TEST_F(Check, RelativeReferenceToAnAbsoluteAddressIsACallToAFixedAddress) {
    const std::string fixed =
        "IMAGE_REL_I386_REL32 against an absolute address (symbol index 0xffffffff, as GNU as "
        "writes one): a relative call or jump to a fixed address, which moves with the image and "
        "names no symbol to define: reach the address through a register or a pointer (mov eax, "
        "0x1234; call eax)\n";
    struct Row {
        std::uint32_t symbolIndex;
        std::uint16_t type;
        std::string line;
    };
    const Row rows[] = {
        {0xFFFFFFFF, 0x14, "in.obj:(.flat+0x4): " + fixed},
        {0xFFFFFFFE, 0x14,
         "in.obj:(.flat+0x4): IMAGE_REL_I386_REL32 against symbol 4294967294 (past the 1 symbol "
         "of the table): the object is damaged; make it anew\n"},
        {0xFFFFFFFF, 6,
         "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against symbol 4294967295 (past the 1 symbol "
         "of the table): the object is damaged; make it anew\n"},
    };
    for (const Row& row : rows) {
        FixtureObject object = MinimalObject();
        object.sections[0].relocations = {FixtureRelocation{4, row.symbolIndex, row.type}};
        Put("in.obj", BuildObject(object));
        const RunResult run = Start({"in.obj"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
                  "in.obj: refused with \"Source file is damaged.\" (status 2)");
        EXPECT_EQ(run.out.substr(run.out.size() - row.line.size()), row.line) << run.out;
    }
}

TEST_F(Check, LinesPerObjectAreCappedWithACountOfTheRest) {
    FixtureObject object = MinimalObject();
    // No marker, which fields laid at every offset would overlap: each is one the fold resolves,
    // its four bytes inside the section's 28.
    object.sections[0].data = Bytes(28, 0x90);
    object.sections[0].relocations.clear();
    for (std::uint32_t i = 0; i < 25; ++i) {
        object.sections[0].relocations.push_back({i, 0, 0x14});
    }
    Put("refused.obj", BuildObject(object));
    RunResult run = Start({"refused.obj"});
    EXPECT_EQ(run.status, 2);
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(run.out.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 4u + 20u + 1u) << run.out;
    EXPECT_EQ(lines[3],
              "  25 relocations, 25 refused (25 resolved by peltrax-fold, 0 that no "
              "load-address fix-up serves): the table file stays empty");
    EXPECT_EQ(lines[4].rfind("refused.obj:(.flat+0x0): IMAGE_REL_I386_REL32", 0), 0u);
    EXPECT_EQ(lines[23].rfind("refused.obj:(.flat+0x13): IMAGE_REL_I386_REL32", 0), 0u);
    EXPECT_EQ(lines[24], "  ... and 5 more refused relocations");

    Put("fields.obj", WithFields(Text("2CUT"), std::vector<std::uint32_t>(21, 0)));
    run = Start({"fields.obj"});
    EXPECT_EQ(run.status, 1);
    // 21 fields past the empty image, 20 pairs listed twice: 41 found, 20 shown.
    EXPECT_NE(run.out.find("\n  ... and 21 more fields\n"), std::string::npos) << run.out;
}

TEST_F(Check, SymbolsOfTheSectionOnRequestWhereverTheOptionStands) {
    FixtureObject object = MinimalObject();
    object.symbols.push_back(FixtureSymbol{"_entry", 0, 1, 2});
    object.symbols.push_back(FixtureSymbol{"_other", 0, 0, 2});
    object.symbols.push_back(FixtureSymbol{"_table", 4, 1, 6});
    Put("in.obj", BuildObject(object));
    const std::string report = MinimalReport("in.obj") +
                               "  symbol '.flat' at .flat+0x0 (static)\n"
                               "  symbol '_entry' at .flat+0x0 (global)\n"
                               "  symbol '_table' at .flat+0x4 (label)\n";
    ExpectResult(Start({"--symbols", "in.obj"}), 0, report, "");
    ExpectResult(Start({"in.obj", "--symbols"}), 0, report, "");
    ExpectResult(Start({"in.obj"}), 0, MinimalReport("in.obj"), "");
}

// Among several objects, a pipe or a FIFO is read once, for its report: it is no empty re-read
// that is "not an object file", and a FIFO whose writer has closed is not waited for again.
TEST_F(Check, PipeAndFifoAmongSeveralObjectsAreReadOnce) {
    POSIX_ONLY("the Windows program takes the size reported for a pipe as it is");
    Put("good.obj", minimal);
    Conditions how;
    how.piped = &minimal;
    ExpectResult(Start({"/dev/stdin", "good.obj"}, how), 0,
                 MinimalReport("/dev/stdin") + MinimalReport("good.obj"), "");
    ASSERT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
    FifoWriter writer(dir / "in.fifo", minimal);
    ExpectResult(Start({"good.obj", "in.fifo"}), 0,
                 MinimalReport("good.obj") + MinimalReport("in.fifo"), "");
}

// An external name that the object, or an object named with it, defines with the leading
// underscore of 32-bit COFF's C names (or without it) is told so: the fix is the underscore.
TEST_F(Check, NameThatDiffersByTheUnderscoreIsToldSo) {
    FixtureObject user = MinimalObject();
    user.symbols.push_back(FixtureSymbol{"table", 0, 0, 2});
    user.sections[0].relocations = {FixtureRelocation{4, 1}};
    FixtureObject both = user;
    both.symbols.push_back(FixtureSymbol{"_table", 0, 1, 2});
    const std::string hint =
        "': 32-bit COFF spells C names with a leading underscore; spell the name as the C "
        "compiler does (NASM: extern with the underscore, or nasm --prefix _)\n";
    Put("both.obj", BuildObject(both));
    RunResult run = Start({"both.obj"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("IMAGE_REL_I386_DIR32 against 'table' (external): the object "
                           "defines it as '_table" +
                           hint),
              std::string::npos)
        << run.out;
    FixtureObject definer = MinimalObject();
    definer.symbols.push_back(FixtureSymbol{"_table", 0, 1, 2});
    Put("user.obj", BuildObject(user));
    Put("definer.obj", BuildObject(definer));
    run = Start({"user.obj", "definer.obj"});
    EXPECT_NE(run.out.find("(external): definer.obj defines it as '_table" + hint),
              std::string::npos)
        << run.out;
    // Alone, the name is an external one as any other.
    run = Start({"user.obj"});
    EXPECT_NE(run.out.find("(external): the target is defined outside the object"),
              std::string::npos)
        << run.out;
}

// Each object's report in the order named, and the status of the worst.
TEST_F(Check, ManyObjectsInOneRunEndWithTheWorstStatus) {
    Put("good.obj", minimal);
    Put("warns.obj", WithFields(Bytes(12, 0), {}));
    FixtureObject refused = MinimalObject();
    refused.sections[0].relocations[0].type = 0x14;
    Put("refused.obj", BuildObject(refused));

    std::vector<std::string> many;
    std::string reports;
    for (int i = 0; i < 40; ++i) {
        many.push_back("good.obj");
        reports += MinimalReport("good.obj");
    }
    ExpectResult(Start(many), 0, reports, "");

    const struct {
        std::vector<std::string> objects;
        int status;
    } rows[] = {
        {{"good.obj", "warns.obj"}, 1},
        {{"warns.obj", "good.obj"}, 1},
        {{"good.obj", "refused.obj", "warns.obj"}, 2},
        {{"refused.obj", "good.obj"}, 2},
        {{"good.obj", "missing.obj"}, 2},
    };
    for (const auto& row : rows) {
        const RunResult run = Start(row.objects);
        EXPECT_EQ(run.status, row.status) << row.objects.size();
        std::size_t at = 0;
        for (const std::string& object : row.objects) {
            at = run.out.find(object + ": ", at);
            EXPECT_NE(at, std::string::npos) << object << " is not reported in order";
        }
        EXPECT_EQ(run.err, "");
    }
}

// A file too large to read is told by its size, the limit and what .flat takes of it, as its
// headers at the start say; a stream's size is not known.
TEST_F(Check, TooLargeObjectIsToldWithItsSizeAndSection) {
    FixtureObject object = MinimalObject();
    object.sections[0].data.resize(2000100, 0);
    object.sections.push_back(FixtureSection{".text", Bytes(4, 0xC3), {}});
    const Bytes large = BuildObject(object);
    Put("large.obj", large);
    const std::string size = std::to_string(large.size());
    ExpectResult(Start({"large.obj"}), 2,
                 "large.obj: refused with \"Source file is too large.\" (status 2)\n"
                 "  " +
                     size +
                     " bytes, more than the 2,000,000 bytes peltrax reads\n"
                     "  section 1 '.flat': 2000100 bytes of data at 0x64, aligned to 16 bytes\n"
                     "large.obj: " +
                     TooLargeHint + "\n",
                 "");
    // An uninitialized .flat, a size and no bytes in the file, is told as the converter reads it.
    Bytes uninitialized = BuildObject(MinimalObject());
    PutU32(uninitialized, 20 + Fixture::SizeOfRawData, 4096);
    PutU32(uninitialized, 20 + Fixture::PointerToRawData, 0);
    uninitialized.resize(2000001, 0);
    Put("large.obj", uninitialized);
    const RunResult run = Start({"large.obj"});
    EXPECT_NE(run.out.find("  section 1 '.flat': 4096 bytes, holds no data (uninitialized: no "
                           "bytes in the file), aligned to 16 bytes\n"),
              std::string::npos)
        << run.out;
}

// Through a pipe, the size of a file too large to read is not known.
TEST_F(Check, TooLargeStreamIsToldWithoutASize) {
    POSIX_ONLY("the Windows program takes the size reported for a pipe as it is");
    const Bytes large(2000001, 0);
    Conditions piped;
    piped.piped = &large;
    ExpectResult(Start({"/dev/stdin"}, piped), 2,
                 "/dev/stdin: refused with \"Source file is too large.\" (status 2)\n"
                 "  more than the 2,000,000 bytes peltrax reads\n"
                 "/dev/stdin: " +
                     TooLargeHint + "\n",
                 "");
}

TEST_F(Check, ObjectsThatCannotBeReadAreReportedAndTheRunGoesOn) {
    Put("good.obj", minimal);
    Put("empty.obj", Bytes{});
    fs::create_directory(dir / "folder");
    Bytes large = minimal;
    large.resize(2000001, 0);
    Put("large.obj", large);
    ExpectResult(Start({"missing.obj", "folder", "large.obj", "empty.obj", "good.obj"}), 2,
                 "missing.obj: refused with \"source file not found\" (status 2)\n"
                 "folder: refused with \"source file not found\" (status 2)\n"
                 "  a folder, not a file: name the object in it\n"
                 "large.obj: refused with \"Source file is too large.\" (status 2)\n"
                 "  2000001 bytes, more than the 2,000,000 bytes peltrax reads\n"
                 "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
                 "large.obj: " +
                     TooLargeHint +
                     "\n"
                     "empty.obj: refused with \"Source file is not COFF.\" (status 2)\n"
                     "  an empty file, of no bytes: not an object file\n" +
                     MinimalReport("good.obj"),
                 "");
    // The largest object the converter takes is read and reported.
    large.pop_back();
    Put("large.obj", large);
    ExpectResult(Start({"large.obj"}), 0, MinimalReport("large.obj"), "");
}

// The reports as data of files that cannot be read: one document for the run, a record for
// each file with its verdict and text lines, and in the SARIF log a result at each file.
TEST_F(Check, ReportsAsDataTellFilesThatCannotBeRead) {
    Bytes large(2000001, 0);
    Put("large.obj", large);
    ExpectResult(
        Start({"--format=json", "missing.obj", "large.obj"}), 2,
        "{\"schemaVersion\":1,\"program\":\"peltrax-check\",\"version\":\"" +
            std::string(PELTRAX_VERSION) +
            "\",\"objects\":[{\"file\":{\"text\":\"missing.obj\"},\"verdict\":{\"converter\":null,"
            "\"message\":"
            "\"source file not found\",\"status\":2},\"format\":null,\"machine\":null,\"status\":2,"
            "\"report\":[\"missing.obj: refused with \\\"source file not found\\\" (status 2)\"]},"
            "{\"file\":{\"text\":\"large.obj\"},\"verdict\":{\"converter\":null,\"message\":"
            "\"Source file is too "
            "large.\",\"status\":2},\"format\":null,\"machine\":null,\"status\":2,\"fileSize\":"
            "2000001,\"report\":[\"large.obj: refused with \\\"Source file is too large.\\\" "
            "(status 2)\",\"  2000001 bytes, more than the 2,000,000 bytes peltrax reads\","
            "\"large.obj: " +
            TooLargeHint + "\"]}],\"status\":2}\n",
        "");
    const RunResult sarif = Start({"--format=sarif", "missing.obj", "large.obj"});
    EXPECT_EQ(sarif.status, 2);
    EXPECT_NE(
        sarif.out.find("{\"ruleId\":\"object-refused\",\"ruleIndex\":52,\"level\":"
                       "\"error\",\"message\":{\"text\":\"missing.obj: refused with "
                       "\\\"source file not found\\\" (status 2)\\n\"},\"locations\":[{"
                       "\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"missing.obj\"}}}]}"),
        std::string::npos)
        << sarif.out;
    EXPECT_NE(sarif.out.find("\"artifactLocation\":{\"uri\":\"large.obj\"}}}]}],\"tool\":"),
              std::string::npos)
        << sarif.out;
}

TEST_F(Check, ElfObjectIsReportedWithWhatTheFoldMakesOfIt) {
    ElfFixture object = MinimalElf();
    object.relocations.push_back(ElfFixtureRelocation{0, 1, 20});  // R_386_16
    Put("in.o", BuildElf(object));
    Put("x.obj", BuildObject([] {
            FixtureObject x8664 = MinimalObject();
            x8664.machine = 0x8664;
            return x8664;
        }()));
    ExpectResult(
        Start({"--symbols", "--converter=peltrax", "in.o", "x.obj"}), 2,
        "in.o: refused with \"Source file is not COFF.\" (status 2)\n"
        "  an ELF32 i386 relocatable object: peltrax reads COFF; peltrax-fold INPUT OUTPUT "
        "writes the COFF object peltrax takes\n"
        "  section 1 '.flat': 16 bytes of data at 0x34, aligned to 4 bytes\n"
        "  cut marker at 0x8: image of 8 bytes\n"
        "  2 relocations, 1 refused by peltrax-fold\n"
        "in.o:(.flat+0x0): in function 'entry': R_386_16 against '.flat' (.flat+0x0): a 16-bit or "
        "8-bit field, "
        "which a table of 32-bit fields cannot fix; refer to the label by a 32-bit address "
        "(dd label, mov eax, label)\n"
        "  symbol 'entry' at .flat+0x0 (global)\n"
        "x.obj: refused with \"Source file is not COFF.\" (status 2)\n"
        "  an x86-64 COFF object (machine 0x8664, as nasm -f win64 makes): peltrax64 converts "
        "it; peltrax takes i386 objects (nasm -f win32)\n",
        "");
}

TEST_F(Check, DamagedObjectSaysWhichRecordLiesOutside) {
    FixtureLayout layout;
    Bytes object = BuildObject(MinimalObject(), &layout);
    PutU32(object, layout.sectionTable + Fixture::PointerToRelocations, 0xFFFFFFF0);
    Put("in.obj", object);
    ExpectResult(Start({"in.obj"}), 2,
                 "in.obj: refused with \"Source file is damaged.\" (status 2)\n"
                 "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
                 "  cut marker at 0x8: image of 8 bytes\n"
                 "  1 relocation, its record outside the file\n"
                 "in.obj: the relocation records of .flat (10 bytes at 0xfffffff0) lie outside the "
                 "file of " +
                     std::to_string(object.size()) + " bytes: the object is damaged\n",
                 "");
}

TEST_F(Check, PathsWithSpacesPassThrough) {
    Put("in put.obj", minimal);
    ExpectResult(Start({"in put.obj"}), 0, MinimalReport("in put.obj"), "");
}

// Bytes of a name that are not printable ASCII cannot break the report's lines.
// A symbol record that ends exactly at 4 GiB is named by its offset; one that reaches past it is
// said to, never named by the offset its 32 bits would wrap around to.
TEST_F(Check, SymbolRecordPast4GiBIsSaidSo) {
    for (const auto& [table, where] : std::vector<std::pair<std::uint32_t, std::string>>{
             {0xFFFFFFEE, "at 0xffffffee"}, {0xFFFFFFEF, "reaching past 4 GiB"}}) {
        Bytes object = BuildObject(MinimalObject());
        PutU32(object, Fixture::PointerToSymbolTable, table);
        Put("in.obj", object);
        const RunResult run = Start({"in.obj"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.out.find("against symbol 0 (18 bytes " + where + ", outside the file of"),
                  std::string::npos)
            << run.out;
    }
}

TEST_F(Check, NamesAreEscaped) {
    FixtureObject object = MinimalObject();
    object.symbols[0].sectionNumber = 0;
    object.symbols[0].name = "a\nb\x1b\\";
    Put("in.obj", BuildObject(object));
    const RunResult run = Start({"in.obj"});
    EXPECT_EQ(run.status, 2);
    // A backslash stays itself, as in every Windows path.
    EXPECT_NE(run.out.find("against 'a\\x0ab\\x1b\\' (external)"), std::string::npos) << run.out;
}

// Valid UTF-8 stands as it is, in symbol names and file names alike; a sequence cut short, an
// overlong form, a surrogate, a code past U+10FFFF and a C1 control stay escaped.
TEST_F(Check, NamesInUtf8StandAsTheyAre) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"},  // Файл
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"no\xC2\xA0"
         "br",
         "no\xC2\xA0"
         "br"},
        {"cut\xC3", "cut\\xc3"},
        {"cut\xE2\x82", "cut\\xe2\\x82"},
        {"o\xC0\x80", "o\\xc0\\x80"},
        {"o\xE0\x80\xAF", "o\\xe0\\x80\\xaf"},
        {"s\xED\xA0\x80", "s\\xed\\xa0\\x80"},
        {"p\xF4\x90\x80\x80", "p\\xf4\\x90\\x80\\x80"},
        {"nel\xC2\x85", "nel\\xc2\\x85"},
    };
    for (const auto& c : cases) {
        FixtureObject object = MinimalObject();
        object.symbols[0].sectionNumber = 0;
        object.symbols[0].name = c.name;
        Put("in.obj", BuildObject(object));
        const RunResult run = Start({"in.obj"});
        EXPECT_NE(run.out.find("against '" + c.shown + "' (external)"), std::string::npos)
            << run.out;
    }
    const std::string file = "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB.obj";
    Expect({file}, 2, file + ": refused with \"source file not found\" (status 2)\n");
}

// The object's own name is escaped in every line too, so that no name can break a line.
TEST_F(Check, FileNamesAreEscapedInEveryLine) {
    POSIX_ONLY("a Windows file name cannot hold a line feed");
    FixtureObject object = MinimalObject();
    object.sections[0].relocations[0].type = 0x14;
    Put("a\nb.obj", BuildObject(object));
    const RunResult run = Start({"a\nb.obj"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out.rfind("a\\x0ab.obj: refused with", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\na\\x0ab.obj:(.flat+0x4): IMAGE_REL_I386_REL32"), std::string::npos)
        << run.out;
}

// A relocation that names an auxiliary record reads bytes that are no symbol: the report says the
// object is damaged. The converter reads the record by its index: where it takes it, the object
// converts with the warning (status 1); where it refuses it, that is the relocation's line.
TEST_F(Check, RelocationNamingAnAuxiliaryRecordIsDamage) {
    FixtureObject object = MinimalObject();
    object.symbols = {FixtureSymbol{".flat"}, FixtureSymbol{"aux", 0, 1}};
    object.sections[0].relocations[0].symbolIndex = 1;
    FixtureLayout layout;
    Bytes bytes = BuildObject(object, &layout);
    bytes.at(layout.symbolTable + 17) = 1;
    Put("in.obj", bytes);
    Expect({"in.obj"}, 1,
           "in.obj: converts\n"
           "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
           "  cut marker at 0x8: image of 8 bytes\n"
           "  1 relocation: table of 8 bytes\n"
           "in.obj: relocation 0 names symbol 1, an auxiliary record of the symbol before it, not "
           "a symbol: the object is damaged\n");
    bytes.at(layout.symbolTable + 18 + 12) = 0;  // the record reads as an external symbol
    Put("in.obj", bytes);
    const RunResult run = Start({"in.obj"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("\nin.obj: relocation 0 names symbol 1, an auxiliary record of the "
                           "symbol before it, not a symbol: the object is damaged\n"),
              std::string::npos)
        << run.out;
}

// A field inside the image that holds an offset past the cut and inside the section points into
// data the image leaves out: status 1. The offset of the image's end itself, and one past the
// section's end, are taken (an end pointer; label arithmetic).
// The marker stands at 8 and data follows it from 12 to the section's end at 16: a field that
// holds the cut, or an offset into the marker's own bytes, points at the image's end (as clang
// addresses an array back from its end); one from 12 on points into data the image leaves out.
TEST_F(Check, FieldPointingIntoTheCutOffDataIsStatus1) {
    for (const auto& [held, status] : std::vector<std::pair<std::uint32_t, int>>{
             {8, 0}, {9, 0}, {11, 0}, {12, 1}, {15, 1}, {16, 0}}) {
        FixtureObject object = MinimalObject();
        PutU32(object.sections[0].data, 4, held);
        Put("in.obj", BuildObject(object));
        const RunResult run = Start({"in.obj"});
        EXPECT_EQ(run.status, status) << "the field holds " << held << ": " << run.out;
        EXPECT_EQ(run.out.find("points into data the image leaves out") != std::string::npos,
                  status == 1)
            << run.out;
    }
}

// A report that cannot be written is no report: status 2, whatever the objects.
TEST_F(Check, ReportThatCannotBeWrittenIsStatus2) {
    Put("in.obj", minimal);
    const RunResult run = Start({"in.obj"}, Stdout::BrokenPipe);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
}

// The command line is split as the converter splits it: an object named by 254 characters is
// read, one of 255 is refused as a usage error, on standard error in the checker's own
// convention, with nothing on standard output.
TEST_F(Check, NameOf254CharactersIsReadAnd255IsTooLong) {
    const std::string longest(254, 'c');
    Put(longest, minimal);
    ExpectResult(Start({longest}), 0, MinimalReport(longest), "");
    ExpectResult(Start({longest + "c"}), 2, "",
                 "peltrax-check: command line is too long\n" + UsageLines);
}

TEST_F(Check, ArgumentNoRawTextCanCarryIsRefusedBeforeAnyObjectIsRead) {
    POSIX_ONLY("on Windows the command line is the raw text itself");
    Put("in.obj", minimal);
    ExpectResult(Start({"in.obj", "\"quoted name\""}), 2, "",
                 "peltrax-check: an argument holds a quotation mark and needs quoting, which the "
                 "command line cannot carry\n");
}

// A help or version text that cannot be written is no success.
TEST_F(Check, HelpAndVersionThatCannotBeWrittenAreStatus2) {
    for (const char* option : {"--help", "--version"}) {
        EXPECT_EQ(Start({option}, Stdout::BrokenPipe).status, 2) << option;
        // Wine gives a closed standard output a handle that takes every write.
        if (!OnWindows()) {
            EXPECT_EQ(Start({option}, Stdout::Closed).status, 2) << option;
        }
    }
}

}  // namespace
