// SPDX-License-Identifier: MIT
// peltrax-check's report of one object inside the test process: one table row for each kind of
// object, the minimal object with one thing changed, and the report and status it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "coff_fixture.h"
#include "diagnose/type_names.h"
#include "fake_kernel.h"

namespace {

// Relocation types as COFF numbers them for the i386: an address counted from the image base and,
// below it, a distance from the end of the field, of the kind a call holds.
constexpr std::uint16_t Dir32Nb = 7;
constexpr std::uint16_t Rel32 = 20;

// One row: how to turn a fresh minimal object into the object under test, and what peltrax-check
// must then answer. The minimal object holds 16 bytes of .flat with the marker at 8, one
// relocation of the field at 4 and one symbol, so a row states just its difference.
struct ReportCase {
    const char* what;
    std::function<void(FixtureObject&)> change;
    // 0 when the object converts and nothing is remarked, 1 when it converts with a warning or a
    // remark about its use, 2 when it is refused. The first line of a report can therefore say
    // "converts" beside a status of 1, as for a field after the cut.
    unsigned status;
    // The whole output, byte for byte, so a change of wording in the program has to be made here
    // as well.
    const char* report;
};

const ReportCase ReportCases[] = {
    {"the minimal object", [](FixtureObject&) {}, 0,
     "in.obj: converts\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation: table of 8 bytes\n"},
    // Type 6 is DIR32 of i386 objects, and REL32_2 of AMD64 ones: peltrax64's verdict.
    {"an AMD64 object", [](FixtureObject& o) { o.machine = 0x8664; }, 2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  an x86-64 COFF object: the verdict is peltrax64's; peltrax takes i386 objects\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (1 resolved by peltrax-fold, 0 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_AMD64_REL32_2 against '.flat' (.flat+0x0): a relative "
     "reference inside .flat, left for a linker (LLVM and GCC leave calls so, ld -r the calls "
     "between files); peltrax-fold resolves it\n"},
    {"an AMD64 object without .flat",
     [](FixtureObject& o) {
         o.machine = 0x8664;
         o.sections[0].name = ".text";
     },
     2,
     "in.obj: refused with \"Source file doesn't contain .flat section.\" (status 2)\n"
     "  an x86-64 COFF object: the verdict is peltrax64's; peltrax takes i386 objects\n"
     "  section 1 '.text': 16 bytes\n"
     "in.obj: no section is named .flat, the one the image is made of: put the code into it "
     "(NASM: section .flat; GNU as: .section .flat), or for C merge the compiler's sections into "
     "it with x86_64-w64-mingw32-ld -r -T flat64.ld (flat-elf64.ld for ELF objects)\n"},
    {"an AMD64 object with its absolute type",
     [](FixtureObject& o) {
         o.machine = 0x8664;
         o.sections[0].data = {0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0, 0, 0, 0, 0, '2', 'C', 'U', 'T'};
         o.sections[0].relocations[0].type = 1;  // IMAGE_REL_AMD64_ADDR64
     },
     0,
     "in.obj: converts\n"
     "  an x86-64 COFF object: the verdict is peltrax64's; peltrax takes i386 objects\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0xc: image of 12 bytes\n"
     "  1 relocation: table of 8 bytes\n"},
    {"an AMD64 object whose 64-bit field straddles the image's end",
     [](FixtureObject& o) {
         o.machine = 0x8664;
         o.sections[0].relocations[0].type = 1;  // IMAGE_REL_AMD64_ADDR64, at 4 of 8 bytes
     },
     1,
     "in.obj: converts\n"
     "  an x86-64 COFF object: the verdict is peltrax64's; peltrax takes i386 objects\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation: table of 8 bytes\n"
     "in.obj:(.flat+0x4): field straddles the image's end at 0x8: a placer refuses the table; "
     "keep the whole field before the marker\n"},
    {"an ARM machine", [](FixtureObject& o) { o.machine = 0x01C0; }, 2,
     "in.obj: refused with \"Source file is not COFF.\" (status 2)\n  not an object file\n"},
    {"no .flat section", [](FixtureObject& o) { o.sections[0].name = ".text"; }, 2,
     "in.obj: refused with \"Source file doesn't contain .flat section.\" (status 2)\n"
     "  section 1 '.text': 16 bytes\n"
     "in.obj: no section is named .flat, the one the image is made of: put the code into it "
     "(NASM: section .flat; GNU as: .section .flat), or for C merge the compiler's sections "
     "into it with ld -r -T flat.ld (flat-elf.ld for ELF objects)\n"},
    {"no marker", [](FixtureObject& o) { o.sections[0].data.resize(8); }, 1,
     "in.obj: converts with the warning \"Warning no 2CUT found\" (status 1)\n"
     "  section 1 '.flat': 8 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  no cut marker: the image is the whole section, 8 bytes\n"
     "  1 relocation: table of 8 bytes\n"},
    {"a relative reference", [](FixtureObject& o) { o.sections[0].relocations[0].type = Rel32; }, 2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (1 resolved by peltrax-fold, 0 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_REL32 against '.flat' (.flat+0x0): a relative "
     "reference inside .flat, left for a linker (LLVM and GCC leave calls so, ld -r the calls "
     "between files); peltrax-fold resolves it\n"},
    {"an image-relative address",
     [](FixtureObject& o) { o.sections[0].relocations[0].type = Dir32Nb; }, 2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32NB against '.flat' (.flat+0x0): an "
     "image-relative address (unwind tables, exception data) has no meaning in a flat image; "
     "compile with -fno-asynchronous-unwind-tables\n"},
    {"a type the format does not name",
     [](FixtureObject& o) { o.sections[0].relocations[0].type = 0x10; }, 2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): relocation type 0x10 (GNU as's 16-bit absolute) against '.flat' "
     "(.flat+0x0): a 16-bit absolute address: the table lists 32-bit fields, to each of which a "
     "placer adds the address, so it cannot fix this one; refer to the target by a 32-bit "
     "address (dd label, mov eax, label)\n"},
    {"a label inside .flat",
     [](FixtureObject& o) {
         o.symbols.push_back(FixtureSymbol{"label", 4, 1, 6});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (1 resolved by peltrax-fold, 0 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): at 'label'+0x0: IMAGE_REL_I386_DIR32 against 'label' (.flat+0x4): "
     "the reference names a label, not the section's start, as LLVM's assembler and ld -r make "
     "them; "
     "peltrax-fold points it at the start (or, for assembly, use NASM or GNU as, which refer "
     "to the section)\n"},
    {"an external symbol",
     [](FixtureObject& o) {
         o.symbols.push_back(FixtureSymbol{"_puts", 0, 0, 2});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against '_puts' (external): the target is "
     "defined outside the object; reach outside code through a table of pointers that the "
     "loader fills, or an address it passes in\n"},
    {"an absolute symbol",
     [](FixtureObject& o) {
         o.symbols.push_back(FixtureSymbol{"size", 0, -1, 3});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against 'size' (absolute): an absolute symbol "
     "is no address in the image; use its value as a constant (NASM: equ; GNU as: .set)\n"},
    {"a symbol of another section",
     [](FixtureObject& o) {
         o.sections.push_back(FixtureSection{".data", Bytes(4, 0), {}});
         o.symbols.push_back(FixtureSymbol{"table", 0, 2, 3});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x64, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against 'table' (.data): the target is in "
     "another section, which the image does not hold; put it into .flat (NASM: section .flat; "
     "GNU as: .section .flat; C: merge the sections with the linker script flat.ld, then "
     "peltrax-fold)\n"},
    {"a symbol index past the table",
     [](FixtureObject& o) { o.sections[0].relocations[0].symbolIndex = 5; }, 2,
     "in.obj: refused with \"Source file is damaged.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against symbol 5 (past the 1 symbol of the "
     "table): the object is damaged; make it anew\n"},
    {"a field after the cut", [](FixtureObject& o) { o.sections[0].relocations[0] = {12}; }, 1,
     "in.obj: converts\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation: table of 8 bytes\n"
     "in.obj:(.flat+0xc): field at or after the cut at 0x8: a placer refuses the table; keep "
     "absolute references before the marker (data the compiler places after it, too)\n"},
    {"a compiler runtime helper",
     [](FixtureObject& o) {
         o.symbols.push_back(FixtureSymbol{"__alldiv", 0, 0, 2});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against '__alldiv' (external): a compiler "
     "runtime helper, outside .flat; 64-bit division, remainder, multiplication or shifts on "
     "a 32-bit target call a helper: avoid them, or define the helper inside .flat\n"},
    {"a marker at no multiple of 4",
     [](FixtureObject& o) {
         o.sections[0].data = Concat({Bytes(9, 0), Text("2CUT"), Bytes(3, 0)});
     },
     1,
     "in.obj: converts with the warning \"Warning no 2CUT found\" (status 1)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  no cut marker: the image is the whole section, 16 bytes\n"
     "  1 relocation: table of 8 bytes\n"
     "in.obj:(.flat+0x9): the cut marker '2CUT' stands at 0x9, not at a multiple of 4, and the "
     "cut takes no other: the image holds it and all that follows it; put align 4 (GNU as: "
     ".balign 4) before it\n"},
    {"a marker at the start, data after it",
     [](FixtureObject& o) {
         o.sections[0].data = Concat({Text("2CUT"), Bytes(1, 0)});
         o.sections[0].relocations.clear();
     },
     1,
     "in.obj: converts\n"
     "  section 1 '.flat': 5 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x0: image of 0 bytes\n"
     "  no relocations: an empty table file\n"
     "in.obj:(.flat+0x0): the cut marker stands at the section's start: the image is empty and "
     "leaves out what follows the marker (1 byte); put the code before it (a linker script must "
     "place input .flat sections before the marker, as flat.ld does)\n"},
    {"the marker alone",
     [](FixtureObject& o) {
         o.sections[0].data = Text("2CUT");
         o.sections[0].relocations.clear();
     },
     0,
     "in.obj: converts\n"
     "  section 1 '.flat': 4 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x0: image of 0 bytes\n"
     "  no relocations: an empty table file\n"},
    {"a common symbol",
     [](FixtureObject& o) {
         o.symbols.push_back(FixtureSymbol{"_counter", 4, 0, 2});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against '_counter' (common, 4 bytes): a common "
     "symbol (.comm; C with -fcommon), which the linker allocates: merge with ld -r -T flat.ld, "
     "which allocates it inside .flat, or define it there (int counter = 0; or compile with "
     "-fno-common)\n"},
    {"a weak symbol",
     [](FixtureObject& o) {
         o.symbols.push_back(FixtureSymbol{"_hook", 0, 0, 105});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against '_hook' (weak external): a weak symbol "
     "(IMAGE_SYM_CLASS_WEAK_EXTERNAL), whose definition or default a linker picks, and none has "
     "run; define it inside .flat, or link the objects with ld -r first\n"},
    {"a DLL import",
     [](FixtureObject& o) {
         o.symbols.push_back(FixtureSymbol{"__imp__X", 0, 0, 2});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against '__imp__X' (external): the pointer "
     "of a DLL import, which a hosted header declares (dllimport): an image has no import "
     "table; build freestanding, without the system's headers, or define the function inside "
     ".flat\n"},
    {"clang's floating-point constant",
     [](FixtureObject& o) {
         o.sections.push_back(FixtureSection{".rdata", Bytes(4, 0), {}});
         o.symbols.push_back(FixtureSymbol{"__real@4", 0, 2, 2});
         o.sections[0].relocations[0].symbolIndex = 1;
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  section 1 '.flat': 16 bytes of data at 0x64, aligned to 16 bytes\n"
     "  cut marker at 0x8: image of 8 bytes\n"
     "  1 relocation, 1 refused (0 resolved by peltrax-fold, 1 that no load-address fix-up "
     "serves): the table file stays empty\n"
     "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32 against '__real@4' (.rdata): a "
     "floating-point constant that clang for i686-pc-windows-msvc puts in a COMDAT section of "
     "its own; merged by ld -r, it gives the whole of .flat the COMDAT mark; compile with "
     "-target i686-w64-windows-gnu, which puts constants in .rdata without it, then merge with "
     "flat.ld\n"},
};

TEST(CheckReport, EachKindOfObjectGetsItsReportAndStatus) {
    for (const ReportCase& row : ReportCases) {
        // A fresh object for each row, since change edits it in place; a row can then count on one
        // section, one relocation and one symbol.
        FixtureObject object = MinimalObject();
        row.change(object);
        // Clears what the row before left in the fake system, so it has to come before the file is
        // put there and the program run.
        fake::Reset();
        fake::files["in.obj"] = BuildObject(object);
        const fake::Result result = fake::RunCheck("peltrax-check in.obj");
        EXPECT_TRUE(result.exited) << row.what;
        EXPECT_EQ(result.status, row.status) << row.what;
        EXPECT_EQ(result.output, row.report) << row.what;
        // The report, refusals included, belongs in the output; the error stream has to stay
        // empty.
        EXPECT_EQ(fake::standardError, "") << row.what;
    }
}

// --converter gives every COFF object the named converter's verdict, as a build that runs that
// converter gets it: an object of the other machine is refused and named, with the converter
// that takes it; an ELF object is judged by its machine whatever the option.
TEST(CheckReport, ConverterOptionGivesThatConvertersVerdict) {
    FixtureObject amd64 = MinimalObject();
    amd64.machine = 0x8664;
    amd64.sections[0].data = {0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0, 0, 0, 0, 0, '2', 'C', 'U', 'T'};
    amd64.sections[0].relocations[0].type = 1;  // IMAGE_REL_AMD64_ADDR64
    const std::string i386Converts =
        "in.obj: converts\n"
        "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
        "  cut marker at 0x8: image of 8 bytes\n"
        "  1 relocation: table of 8 bytes\n";
    const std::string amd64Converts =
        "in.obj: converts\n"
        "  an x86-64 COFF object: the verdict is peltrax64's; peltrax takes i386 objects\n"
        "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 16 bytes\n"
        "  cut marker at 0xc: image of 12 bytes\n"
        "  1 relocation: table of 8 bytes\n";
    struct Case {
        const char* what;
        Bytes object;
        const char* options;
        unsigned status;
        std::string report;
    };
    const Case cases[] = {
        {"i386, its own", BuildObject(MinimalObject()), "", 0, i386Converts},
        {"i386, peltrax", BuildObject(MinimalObject()), "--converter=peltrax ", 0, i386Converts},
        {"i386, peltrax64", BuildObject(MinimalObject()), "--converter=peltrax64 ", 2,
         "in.obj: refused with \"Source file is not COFF.\" (status 2)\n"
         "  an i386 COFF object (machine 0x14c, as nasm -f win32 makes): peltrax converts it; "
         "peltrax64 takes x86-64 objects (nasm -f win64)\n"},
        {"AMD64, its own", BuildObject(amd64), "", 0, amd64Converts},
        {"AMD64, peltrax64", BuildObject(amd64), "--converter=peltrax64 ", 0, amd64Converts},
        {"AMD64, peltrax", BuildObject(amd64), "--converter=peltrax ", 2,
         "in.obj: refused with \"Source file is not COFF.\" (status 2)\n"
         "  an x86-64 COFF object (machine 0x8664, as nasm -f win64 makes): peltrax64 converts "
         "it; peltrax takes i386 objects (nasm -f win32)\n"},
    };
    for (const Case& c : cases) {
        fake::Reset();
        fake::files["in.obj"] = c.object;
        const fake::Result result =
            fake::RunCheck(std::string("peltrax-check ") + c.options + "in.obj");
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.output, c.report) << c.what;
    }
    // A converter of no such name is a usage error, before any object is read.
    fake::Reset();
    fake::files["in.obj"] = BuildObject(MinimalObject());
    const fake::Result wrong = fake::RunCheck("peltrax-check --converter=peltrax32 in.obj");
    EXPECT_EQ(wrong.status, 2u);
    EXPECT_EQ(wrong.output, "");
    EXPECT_EQ(fake::standardError,
              "peltrax-check: no such converter (peltrax or peltrax64) '--converter=peltrax32'\n"
              "usage: peltrax-check [--symbols] [--converter=peltrax|peltrax64] [--table] "
              "[--format=text|json|sarif] OBJECT...\n"
              "Try 'peltrax-check --help' for more information.\n");
}

// Each target's types by their published names: the AMD64 ones from ABSOLUTE to SSPAN32, and no
// name past the table; the x86-64 ELF ones from NONE to REX_GOTPCRELX.
TEST(TypeNames, EachTargetNamesItsOwnTypes) {
    EXPECT_STREQ(CoffTypeName(TargetI386, 6), "IMAGE_REL_I386_DIR32");
    EXPECT_STREQ(CoffTypeName(TargetAmd64, 1), "IMAGE_REL_AMD64_ADDR64");
    EXPECT_STREQ(CoffTypeName(TargetAmd64, 9), "IMAGE_REL_AMD64_REL32_5");
    EXPECT_STREQ(CoffTypeName(TargetAmd64, 16), "IMAGE_REL_AMD64_SSPAN32");
    EXPECT_EQ(CoffTypeName(TargetAmd64, 17), nullptr);
    EXPECT_STREQ(ElfTypeName(TargetAmd64, 1), "R_X86_64_64");
    EXPECT_STREQ(ElfTypeName(TargetAmd64, 42), "R_X86_64_REX_GOTPCRELX");
    EXPECT_EQ(ElfTypeName(TargetAmd64, 43), nullptr);
    EXPECT_STREQ(ElfTypeName(TargetI386, 1), "R_386_32");
}

}  // namespace
