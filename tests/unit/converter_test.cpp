// SPDX-License-Identifier: MIT
// The whole run inside the test process, on objects built in code: section lookup, the code
// image cut, the relocation table, every refusal, and what each leaves in the two files.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "coff_fixture.h"
#include "expected_messages.h"
#include "fake_kernel.h"

namespace {

using namespace expected;

using Outcome = fake::Converted;

// Runs the program on these bytes and gathers status, output and both files. On top of the
// caller's expectations it checks that the input file still holds what was put there, for refusals
// as well as successes.
Outcome Convert(const Bytes& object) {
    const Outcome outcome = fake::Convert(object);
    EXPECT_TRUE(outcome.inputUnchanged) << "the input was changed";
    return outcome;
}

Outcome Convert(const FixtureObject& object) {
    return Convert(BuildObject(object));
}

void ExpectOutcome(const Outcome& got, unsigned status, const std::string& output,
                   const Bytes& code, const Bytes& table, const std::string& what) {
    EXPECT_EQ(got.status, status) << what;
    EXPECT_EQ(got.output, output) << what;
    EXPECT_EQ(got.code, code) << what;
    EXPECT_EQ(got.table, table) << what;
}

// The 16-byte section has its marker at 8, so the image is the first 8 bytes; the single
// relocation, of the field at 4, gives the entry 4 and then the end mark 0xFFFFFFFF.
TEST(Conversion, MinimalObjectGivesCodeUpToTheMarkerAndItsTable) {
    ExpectOutcome(Convert(MinimalObject()), 0, "", MinimalCode, MinimalTable, "minimal");
}

// One field of the minimal object changed per row, and what the run must make of it.
struct EditCase {
    const char* what;
    std::function<void(FixtureObject&)> edit;
    unsigned status;
    std::string output;
    Bytes code;
    Bytes table;
};

FixtureSection Other(const char* name) {
    return FixtureSection{name, Bytes{9, 9, 9, 9}, {}};
}

// 8 bytes, the marker and 12 bytes more, 24 together; the filler 0xEE would show in the image if
// the cut came too late.
const Bytes Section24 = Concat({Bytes{0, 1, 2, 3, 4, 5, 6, 7}, Text("2CUT"), Bytes(12, 0xEE)});

std::vector<EditCase> EditCases() {
    return {
        {"another machine", [](FixtureObject& o) { o.machine = 0x8664; }, 2, NotCoff, {}, {}},
        {"machine 0", [](FixtureObject& o) { o.machine = 0; }, 2, NotCoff, {}, {}},
        {"optional header before the section table",
         [](FixtureObject& o) { o.optionalHeaderSize = 224; }, 0, "", MinimalCode, MinimalTable},
        {"no sections", [](FixtureObject& o) { o.sections.clear(); }, 2, NoFlat, {}, {}},
        {"name in capitals",
         [](FixtureObject& o) { o.sections[0].name = ".FLAT"; },
         2,
         NoFlat,
         {},
         {}},
        {"name with more after the t",
         [](FixtureObject& o) { o.sections[0].name = ".flat2"; },
         2,
         NoFlat,
         {},
         {}},
        {"name cut short",
         [](FixtureObject& o) { o.sections[0].name = ".fla"; },
         2,
         NoFlat,
         {},
         {}},
        {"long name in the string table",
         [](FixtureObject& o) { o.sections[0].name = "/4"; },
         2,
         NoFlat,
         {},
         {}},
        {".flat as the third section, its symbols numbered 3",
         [](FixtureObject& o) {
             // Two sections in front make .flat number 3, and the symbol has to follow: COFF
             // numbers sections from 1, and a relocation is refused when its symbol lies in a
             // section other than the one being converted.
             o.sections.insert(o.sections.begin(), {Other(".text"), Other(".data")});
             o.symbols[0].sectionNumber = 3;
         },
         0, "", MinimalCode, MinimalTable},
        {".flat as the third section, the symbol of section 1",
         [](FixtureObject& o) {
             o.sections.insert(o.sections.begin(), {Other(".text"), Other(".data")});
         },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"two .flat sections: the first counts",
         [](FixtureObject& o) {
             o.sections.push_back(FixtureSection{".flat", Text("late"), {}});
         },
         0, "", MinimalCode, MinimalTable},
        {"marker at 8 of a 24-byte section",
         [](FixtureObject& o) { o.sections[0].data = Section24; }, 0, "",
         Bytes{0, 1, 2, 3, 4, 5, 6, 7}, MinimalTable},
        {"marker at 0: empty code image",
         [](FixtureObject& o) {
             // Marker first: an empty image without a warning. The relocation of the field at 4 is
             // now behind the cut and is listed all the same.
             o.sections[0].data = Concat({Text("2CUT"), Bytes(8, 1)});
         },
         0,
         "",
         {},
         MinimalTable},
        {"marker bytes only at 6: not aligned, not found",
         [](FixtureObject& o) { o.sections[0].data = Text("abcdef2CUTxyz"); }, 1, NoMarker,
         Text("abcdef2CUTxyz"), MinimalTable},
        {"two markers: the first cuts",
         [](FixtureObject& o) { o.sections[0].data = Text("abcd2CUTefgh2CUT"); }, 0, "",
         Text("abcd"), MinimalTable},
        {"marker that would end one byte past the section",
         [](FixtureObject& o) { o.sections[0].data = Text("abcdefgh2CU"); }, 1, NoMarker,
         Text("abcdefgh2CU"), MinimalTable},
        {"marker that ends exactly at the section's end",
         [](FixtureObject& o) { o.sections[0].data = Text("abcdefgh2CUT"); }, 0, "",
         Text("abcdefgh"), MinimalTable},
        {"3-byte section: nothing compared",
         [](FixtureObject& o) {
             o.sections[0].data = Text("abc");
             o.sections[0].relocations.clear();
         },
         1,
         NoMarker,
         Text("abc"),
         {}},
        {"empty section",
         [](FixtureObject& o) {
             // Replaces the whole section, relocation included, so the table file stays empty too.
             // An empty section has no marker and gets the warning.
             o.sections[0] = FixtureSection{".flat", {}, {}};
         },
         1,
         NoMarker,
         {},
         {}},
        {"no relocations: empty table file",
         [](FixtureObject& o) { o.sections[0].relocations.clear(); },
         0,
         "",
         MinimalCode,
         {}},
        {"two relocations, in record order",
         [](FixtureObject& o) {
             // Twenty zero bytes hold no marker, hence the warning, and just make room for the
             // field at 16. The addresses run downwards to show that the table keeps the order of
             // the records and does not sort.
             o.sections[0].data = Bytes(20, 0);
             o.sections[0].relocations = {{16}, {4}};
         },
         1, NoMarker, Bytes(20, 0), Concat({Le32(16), Le32(4), Le32(0xFFFFFFFF)})},
        {"relocation after the marker is listed",
         [](FixtureObject& o) { o.sections[0].relocations.push_back({12}); }, 0, "", MinimalCode,
         Concat({Le32(4), Le32(12), Le32(0xFFFFFFFF)})},
        {"a label of the section at offset 0 serves as its base",
         [](FixtureObject& o) {
             // An external symbol with a name of its own serves as well as the section's symbol:
             // what counts is that it lies in .flat with a value of 0, so that its address is the
             // section's.
             o.symbols.push_back(FixtureSymbol{"start", 0, 1, 2});
             o.sections[0].relocations[0].symbolIndex = 1;
         },
         0, "", MinimalCode, MinimalTable},
        {"relative relocation",
         [](FixtureObject& o) { o.sections[0].relocations[0].type = 0x14; },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"symbol with value 4",
         [](FixtureObject& o) { o.symbols[0].value = 4; },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"symbol with value 0x100000000 - 1",
         [](FixtureObject& o) { o.symbols[0].value = ~0u; },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"symbol of another section",
         [](FixtureObject& o) {
             o.sections.push_back(Other(".data"));
             o.symbols[0].sectionNumber = 2;
         },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"external symbol",
         [](FixtureObject& o) { o.symbols[0].sectionNumber = 0; },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"absolute symbol",
         [](FixtureObject& o) { o.symbols[0].sectionNumber = -1; },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"rejected second relocation: nothing written to the table",
         [](FixtureObject& o) {
             // Address 8, symbol 0 and type 0x14, a relative reference. The first record is good,
             // yet its entry must not reach the file: a table is written whole or left empty.
             o.sections[0].relocations.push_back({8, 0, 0x14});
         },
         2,
         BadRelocation,
         MinimalCode,
         {}},
        {"rejected relocation with no marker: no warning",
         [](FixtureObject& o) {
             // Two things are amiss, and the refusal wins: status 2 with its message alone. The
             // image is still written, as the whole 8 bytes.
             o.sections[0].data = Bytes(8, 0);
             o.sections[0].relocations[0].type = 7;
         },
         2,
         BadRelocation,
         Bytes(8, 0),
         {}},
        {"symbol index past NumberOfSymbols",
         [](FixtureObject& o) { o.sections[0].relocations[0].symbolIndex = 1; },
         2,
         Damaged,
         MinimalCode,
         {}},
        {"no symbols at all",
         [](FixtureObject& o) { o.symbols.clear(); },
         2,
         Damaged,
         MinimalCode,
         {}},
    };
}

TEST(Conversion, OneChangeAtATime) {
    for (const EditCase& row : EditCases()) {
        FixtureObject object = MinimalObject();
        row.edit(object);
        ExpectOutcome(Convert(object), row.status, row.output, row.code, row.table, row.what);
    }
}

// Changes to bytes the builder laid out: counts and pointers that lead outside the file.
struct PatchCase {
    const char* what;
    std::function<void(Bytes&, const FixtureLayout&)> patch;
    unsigned status;
    std::string output;
    Bytes code;
    Bytes table;
};

// The file offset of a field in the first section header, which in the minimal object is .flat's.
std::uint32_t Header(const FixtureLayout& at, std::uint32_t field) {
    return at.sectionTable + field;
}

std::vector<PatchCase> PatchCases() {
    using L = const FixtureLayout&;
    return {
        {"a second section header beyond the end, never read",
         [](Bytes& b, L) { PutU16(b, Fixture::NumberOfSections, 2); }, 0, "", MinimalCode,
         MinimalTable},
        {"section table past the end before the match",
         [](Bytes& b, L) { PutU16(b, Fixture::SizeOfOptionalHeader, 0xFFFF); },
         2,
         Damaged,
         {},
         {}},
        {"raw data past the end",
         [](Bytes& b, L at) { PutU32(b, Header(at, Fixture::PointerToRawData), 0x7FFFFFFF); },
         2,
         Damaged,
         {},
         {}},
        {"raw data whose end would wrap around 2^32",
         [](Bytes& b, L at) {
             // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, well inside the file, so a check on the
             // wrapped sum would accept the range.
             PutU32(b, Header(at, Fixture::PointerToRawData), 0xFFFFFFF0);
             PutU32(b, Header(at, Fixture::SizeOfRawData), 0x20);
         },
         2,
         Damaged,
         {},
         {}},
        {"raw data of 0 bytes anywhere is never outside",
         [](Bytes& b, L at) {
             // With a size of 0 no byte is read, so the pointer does not matter. What follows is
             // the path of an empty section: no marker, an empty image, and the relocation still
             // listed.
             PutU32(b, Header(at, Fixture::PointerToRawData), 0xFFFFFFFF);
             PutU32(b, Header(at, Fixture::SizeOfRawData), 0);
         },
         1,
         NoMarker,
         {},
         MinimalTable},
        {"uninitialized section: a size but no data, refused with both files empty",
         [](Bytes& b, L at) { PutU32(b, Header(at, Fixture::PointerToRawData), 0); },
         2,
         NoData,
         {},
         {}},
        {"uninitialized section larger than the file: no data rather than damaged",
         [](Bytes& b, L at) {
             // A pointer of 0 is judged before the range. The other way round, the size 0xFFFFFFFF
             // would have the object called damaged, though a section without data is well formed.
             PutU32(b, Header(at, Fixture::PointerToRawData), 0);
             PutU32(b, Header(at, Fixture::SizeOfRawData), 0xFFFFFFFF);
         },
         2,
         NoData,
         {},
         {}},
        {"uninitialized section whose header bytes hold an aligned marker: still no data",
         [](Bytes& b, L at) {
             PutU32(b, Header(at, Fixture::PointerToRawData), 0);
             // The word sits at 4 in the file header, which would be offset 4 of the section if
             // pointer 0 were read as data. A cut taken there would leave a 4-byte image of header
             // bytes and report success.
             PutU32(b, Fixture::PointerToSymbolTable - 4, 0x54554332);  // "2CUT" at 4
         },
         2,
         NoData,
         {},
         {}},
        {"section of 0 bytes at offset 0: an empty image and the warning",
         [](Bytes& b, L at) {
             PutU32(b, Header(at, Fixture::PointerToRawData), 0);
             PutU32(b, Header(at, Fixture::SizeOfRawData), 0);
         },
         1,
         NoMarker,
         {},
         MinimalTable},
        {"one byte of data at offset 1: data in the file, taken",
         [](Bytes& b, L at) {
             // Byte 1 of the file is the upper half of the machine value 0x014C, hence the image
             // 0x01. Pointer 0 stands for no data; 1 is an offset like others, even though it
             // leads into the file header.
             PutU32(b, Header(at, Fixture::PointerToRawData), 1);
             PutU32(b, Header(at, Fixture::SizeOfRawData), 1);
         },
         1, NoMarker, Bytes{0x01}, MinimalTable},
        {"relocations past the end",
         [](Bytes& b, L at) { PutU32(b, Header(at, Fixture::PointerToRelocations), 0xFFFFFFFA); },
         2,
         Damaged,
         MinimalCode,
         {}},
        {"more relocations than the file holds",
         [](Bytes& b, L at) { PutU16(b, Header(at, Fixture::NumberOfRelocations), 0xFFFF); },
         2,
         Damaged,
         MinimalCode,
         {}},
        {"symbol table past the end",
         [](Bytes& b, L) { PutU32(b, Fixture::PointerToSymbolTable, 0xFFFFFFFF); },
         2,
         Damaged,
         MinimalCode,
         {}},
        {"symbol index whose offset would wrap around 2^32",
         [](Bytes& b, L at) {
             // Raised so that the index passes the comparison with the count. 18 * 0x0E38E38F is
             // 2^32 + 14, and a wrapped product would read a symbol 14 bytes into the table
             // instead of finding it outside the file.
             PutU32(b, Fixture::NumberOfSymbols, 0xFFFFFFFF);
             PutU32(b, at.relocations[0] + 4, 0x0E38E38F);  // 18 * index wraps to 14
         },
         2,
         Damaged,
         MinimalCode,
         {}},
        {"symbols that no relocation names may lie beyond the end",
         [](Bytes& b, L) { PutU32(b, Fixture::NumberOfSymbols, 0xFFFFFFFF); }, 0, "", MinimalCode,
         MinimalTable},
    };
}

TEST(Conversion, FieldsThatLeadOutsideTheFile) {
    for (const PatchCase& row : PatchCases()) {
        FixtureLayout layout;
        Bytes object = BuildObject(MinimalObject(), &layout);
        row.patch(object, layout);
        ExpectOutcome(Convert(object), row.status, row.output, row.code, row.table, row.what);
    }
}

// The minimal object cut to a length, for the ranges that end exactly at the end of the file.
TEST(Conversion, RecordsThatEndAtTheEndOfTheFileFitAndOneByteLessIsDamaged) {
    FixtureObject object = MinimalObject();
    // The relocation still names symbol 0, for which the file no longer has a record. The fields
    // set below make the file header serve as that record, so nothing is needed after the
    // relocations.
    object.symbols.clear();
    Bytes bytes = BuildObject(object);
    bytes.resize(bytes.size() - 4);  // no string table: the relocations end the file
    PutU32(bytes, Fixture::PointerToSymbolTable, 0);
    PutU32(bytes, Fixture::NumberOfSymbols, 1);
    // Symbol 0 read from offset 0 is the file header: its SectionNumber (bytes 12-13 of the
    // header, the low half of NumberOfSymbols) is 1 and its Value (bytes 8-11) is 0.
    ExpectOutcome(Convert(bytes), 0, "", MinimalCode, MinimalTable, "relocations end the file");
    // The last byte of the single 10-byte record is gone. Section header and data are whole, so
    // the image is written before the damage is met.
    bytes.pop_back();
    ExpectOutcome(Convert(bytes), 2, Damaged, MinimalCode, {}, "relocations cut by one byte");

    // Machine, size of the optional header, sections and symbols. The data is the marker alone, so
    // a good run gives an empty image without the warning.
    const Bytes flatOnly = BuildObject(FixtureObject{0x014C, 0, {{".flat", Text("2CUT"), {}}}, {}});
    // Header, one section header and the 4 bytes of data; the string table is not needed.
    const Bytes exact(flatOnly.begin(), flatOnly.begin() + 20 + 40 + 4);
    ExpectOutcome(Convert(exact), 0, "", {}, {}, "raw data ends the file");
    ExpectOutcome(Convert(Bytes(exact.begin(), exact.end() - 1)), 2, Damaged, {}, {},
                  "raw data cut by one byte");
    ExpectOutcome(Convert(Bytes(exact.begin(), exact.begin() + 60)), 2, Damaged, {}, {},
                  "no raw data");
    ExpectOutcome(Convert(Bytes(exact.begin(), exact.begin() + 59)), 2, Damaged, {}, {},
                  "section header cut by one byte");
}

// The message turns on how much of the header can be read. With all 20 bytes the section count is
// known to be 0, so there is no .flat; with at least the two bytes of the machine value the file
// is an i386 object cut short; with fewer it cannot be recognized as COFF.
TEST(Conversion, FileHeaderCutShortOnceTheMachineMatches) {
    Bytes header = BuildObject(FixtureObject{0x014C, 0, {}, {}});
    header.resize(20);
    ExpectOutcome(Convert(header), 2, NoFlat, {}, {}, "whole header, no sections");
    ExpectOutcome(Convert(Bytes(header.begin(), header.end() - 1)), 2, Damaged, {}, {}, "19 bytes");
    ExpectOutcome(Convert(Bytes{0x4C, 0x01}), 2, Damaged, {}, {}, "machine alone");
    ExpectOutcome(Convert(Bytes{0x4C}), 2, NotCoff, {}, {}, "one byte");
    ExpectOutcome(Convert(Bytes{}), 2, NotCoff, {}, {}, "empty file");
}

TEST(Conversion, LargestInputIsReadAndOneByteMoreIsRefusedUnread) {
    Bytes object = BuildObject(MinimalObject());
    // Zeros after the string table are no part of the object and must not disturb the conversion;
    // they bring the file exactly to the limit.
    object.resize(2000000, 0);
    ExpectOutcome(Convert(object), 0, "", MinimalCode, MinimalTable, "2,000,000 bytes");
    object.push_back(0);
    ExpectOutcome(Convert(object), 2, TooLarge, {}, {}, "one byte more");
    // The size alone decides, before the input is read; the count is that of the last run.
    EXPECT_EQ(fake::reads, 0);
}

// Failures of the platform on a valid object, and what each leaves: the files as a fatal error
// at that step leaves them, and never a success reported.
struct FaultCase {
    const char* what;
    std::function<void(fake::Faults&)> inject;
    std::string output;
    // Tells a code image that was not created from one that was created and stayed empty, which
    // code alone could not.
    bool codeExists;
    Bytes code;
};

// The rows follow the order of the steps: both outputs are created before the input is read, then
// the image is written, then the table. So a failed read leaves an empty image, and a failure on
// the table leaves the finished one. A failed close counts as a failed write, since a system may
// report lost data as late as that.
TEST(Conversion, PlatformFailuresAreFatalAndLeaveTheFilesOfTheirStep) {
    const FaultCase rows[] = {
        {"code image cannot be created",
         [](fake::Faults& f) { f.failCreateOf = "out.bin"; },
         CannotCreate,
         false,
         {}},
        {"table cannot be created",
         [](fake::Faults& f) { f.failCreateOf = "out.rel"; },
         CannotCreate,
         true,
         {}},
        {"read fails", [](fake::Faults& f) { f.failRead = true; }, CannotRead, true, {}},
        {"read falls one byte short",
         [](fake::Faults& f) { f.shortRead = true; },
         CannotRead,
         true,
         {}},
        {"code image write fails",
         [](fake::Faults& f) { f.failWriteTo = "out.bin"; },
         CannotWrite,
         true,
         {}},
        {"table write falls short", [](fake::Faults& f) { f.shortWriteTo = "out.rel"; },
         CannotWrite, true, MinimalCode},
        {"code image close fails", [](fake::Faults& f) { f.failCloseOf = "out.bin"; }, CannotWrite,
         true, MinimalCode},
        {"table close fails", [](fake::Faults& f) { f.failCloseOf = "out.rel"; }, CannotWrite, true,
         MinimalCode},
    };
    const Bytes object = BuildObject(MinimalObject());
    for (const FaultCase& row : rows) {
        fake::Reset();
        fake::files["in.obj"] = object;
        // Has to come after the Reset above, which drops the fault of the row before.
        row.inject(fake::faults);
        const fake::Result result = fake::Run("peltrax in.obj out.bin out.rel");
        EXPECT_EQ(result.status, 2u) << row.what;
        EXPECT_EQ(result.output, row.output) << row.what;
        EXPECT_EQ(fake::files.count("out.bin") == 1, row.codeExists) << row.what;
        // Indexing the map with a name it lacks would add an empty entry, so the file is looked at
        // only where it should exist.
        if (row.codeExists) {
            EXPECT_EQ(fake::files["out.bin"], row.code) << row.what;
        }
        EXPECT_EQ(fake::files.at("in.obj"), object) << row.what;
    }
}

TEST(Conversion, SizeOfFourGibibytesOrMoreIsTooLargeNotAPrefix) {
    fake::Reset();
    fake::files["in.obj"] = BuildObject(MinimalObject());
    fake::faults.overrideSize = true;
    // The size is 2^32 + 100 bytes: the high half has to be looked at, as the low half is far
    // under the limit.
    fake::faults.sizeHigh = 1;
    fake::faults.sizeLow = 100;  // what a 32-bit size alone would take for a small file
    const fake::Result result = fake::Run("peltrax in.obj out.bin out.rel");
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(result.output, TooLarge);
    EXPECT_EQ(fake::reads, 0);
}

TEST(Conversion, RelocationCountOf65535IsTakenWhole) {
    FixtureObject object = MinimalObject();
    object.sections[0].relocations.clear();
    Bytes expected;
    // 65535 is the most a 16-bit count can hold. The addresses 0, 4, 8 and so on make every entry
    // different, so a lost or doubled record shows. Nearly all of them lie outside the 16-byte
    // section, and the conversion lists them all the same.
    for (std::uint32_t i = 0; i < 65535; ++i) {
        object.sections[0].relocations.push_back({i * 4});
        const Bytes entry = Le32(i * 4);
        expected.insert(expected.end(), entry.begin(), entry.end());
    }
    const Bytes end = Le32(0xFFFFFFFF);
    expected.insert(expected.end(), end.begin(), end.end());
    const Outcome got = Convert(object);
    ExpectOutcome(got, 0, "", MinimalCode, expected, "65535 relocations");
    // The table, 65536 * 4 = 262,144 bytes with its end mark, goes out in one write.
    EXPECT_EQ(fake::writes["out.rel"], 1);
}

// The table is built over the relocation records. A symbol laid over them must still be read as
// the file holds it, so every relocation is checked before the first entry is stored.
TEST(Conversion, SymbolLaidOverTheRelocationsIsReadAsTheFileHoldsIt) {
    FixtureObject object = MinimalObject();
    // Five sections in front make .flat number 6, equal to the relocation type 6
    // (IMAGE_REL_I386_DIR32) that the overlaid symbol will show as its SectionNumber.
    object.sections.insert(object.sections.begin(), 5, Other(".data"));
    object.sections[5].data = Bytes(24, 0);
    object.sections[5].relocations = {{0}, {8}, {16}};
    FixtureLayout layout;
    Bytes bytes = BuildObject(object, &layout);
    // Symbol 0 now starts 4 bytes before the records: its Value is relocation 0's
    // SymbolTableIndex (0) and its SectionNumber relocation 0's Type (6, the section's number).
    // Entry 1 of the table, stored at bytes 4-7, would turn that Value into 8.
    PutU32(bytes, Fixture::PointerToSymbolTable, layout.relocations[5] - 4);
    ExpectOutcome(Convert(bytes), 1, NoMarker, Bytes(24, 0),
                  Concat({Le32(0), Le32(8), Le32(16), Le32(0xFFFFFFFF)}), "overlaid symbol");
}

// The table is built over the records in the same pass that judges them, unless they lie among
// what is read after them: records laid over the section's data leave the image as the file
// holds it.
TEST(Conversion, RecordsLaidOverTheSectionsDataLeaveTheImageAsTheFileHoldsIt) {
    // Two records (VirtualAddress, SymbolTableIndex, Type), then the marker at 20.
    const Bytes data =
        Concat({Le32(4), Le32(0), Bytes{6, 0}, Le32(8), Le32(0), Bytes{6, 0}, Text("2CUT")});
    FixtureObject object = MinimalObject();
    object.sections[0].data = data;
    // Two relocations, so that the header's count matches the two records inside the data; the
    // ones BuildObject lays out go unused once the pointer is changed.
    object.sections[0].relocations = {{4}, {8}};
    FixtureLayout layout;
    Bytes bytes = BuildObject(object, &layout);
    // A table stored over the records before the image went out would change it: bytes 4 to 7 of
    // the data hold a symbol index of 0 and would become the second entry, 8.
    PutU32(bytes, layout.sectionTable + Fixture::PointerToRelocations, layout.rawData[0]);
    ExpectOutcome(Convert(bytes), 0, "", Bytes(data.begin(), data.begin() + 20),
                  Concat({Le32(4), Le32(8), Le32(0xFFFFFFFF)}), "records over the data");
}

TEST(Conversion, EachOutputIsWrittenAtMostOnceAndTheInputReadOnce) {
    Convert(MinimalObject());
    EXPECT_EQ(fake::reads, 1);
    EXPECT_EQ(fake::writes["out.bin"], 1);
    EXPECT_EQ(fake::writes["out.rel"], 1);
    FixtureObject atZero = MinimalObject();
    // With the marker at 0 and no relocations, both outputs have nothing to hold, and the counts
    // show that no write of 0 bytes is made for either.
    atZero.sections[0].data = Text("2CUT");
    atZero.sections[0].relocations.clear();
    Convert(atZero);
    EXPECT_EQ(fake::writes["out.bin"], 0) << "an empty code image is not written at all";
    EXPECT_EQ(fake::writes["out.rel"], 0);
}

}  // namespace
