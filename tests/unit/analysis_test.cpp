// SPDX-License-Identifier: MIT
// The analysis's routines on their own, each handed what no caller of today hands it: every one
// must stay inside the bytes read, whatever it is given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/analysis.h"
#include "coff/names.h"
#include "coff_fixture.h"
#include "common/input.h"
#include "fake_kernel.h"
#include "object/object_image.h"

namespace {

// Loads made-up files into the one shared area, ObjectImage with its length in ObjectSize, and
// calls the analysis's routines on it directly. Both outlive a Load, so a shorter file leaves the
// tail of a longer one before it in place, and a routine that looks past ObjectSize finds
// plausible bytes there. A test has to call Load before the routine it checks, and again after
// changing its own copy of the bytes.
class Analysis : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
    }

    // Reads the bytes into ObjectImage as the programs do: over whatever an earlier object left
    // beyond them.
    static void Load(const Bytes& bytes) {
        fake::files["in.obj"] = bytes;
        const HANDLE input = OpenInput("in.obj");
        ASSERT_NE(input, INVALID_HANDLE_VALUE);
        // An ASSERT here leaves Load, not the test that called it: the test is marked failed but
        // runs on against whatever the area holds. A null result from ReadObjectImage stands for
        // success.
        ASSERT_EQ(ReadObjectImage(input), nullptr);
        ASSERT_EQ(ObjectSize, bytes.size());
    }

    // The area as it stands, up to a little past the bytes read.
    static Bytes Area() {
        // The 256 bytes beyond ObjectSize are compared too, so that a write just past the file
        // shows up as well as one inside it.
        return Bytes(ObjectImage, ObjectImage + ObjectSize + 256);
    }

    static std::string Shown(NameRange name) {
        // A name is a range of the area, not a terminated string, so its length decides where it
        // ends. The text for a missing name lets one string comparison check both the found flag
        // and the bytes.
        return name.found ? std::string(reinterpret_cast<const char*>(ObjectImage) + name.offset,
                                        name.length)
                          : "(not found)";
    }
};

// A two-byte file that holds the machine value, then a one-byte file over it: the second byte
// of the area still holds the rest of the value, but is not the file's.
TEST_F(Analysis, MachineValueIsReadOnlyWhenBothItsBytesAreInTheFile) {
    Load(Bytes{0x4C, 0x01});
    Finding finding = FindingNone;
    Damage damage{};
    FindFlatSection(TargetIdI386, &finding, &damage);
    EXPECT_EQ(finding, FindingDamaged);
    EXPECT_EQ(damage.record, DamagedFileHeader);

    Load(Bytes{0x4C});
    ASSERT_EQ(ObjectImage[1], 0x01);
    finding = FindingNone;
    FindFlatSection(TargetIdI386, &finding, &damage);
    EXPECT_EQ(finding, FindingNotCoff);
}

TEST_F(Analysis, FileHeaderCutByOneByteOverAWholeOneIsDamaged) {
    const Bytes whole = BuildObject(MinimalObject());
    Load(whole);
    Load(Bytes(whole.begin(), whole.begin() + 19));
    Finding finding = FindingNone;
    Damage damage{};
    const FlatSection flat = FindFlatSection(TargetIdI386, &finding, &damage);
    EXPECT_EQ(finding, FindingDamaged);
    EXPECT_EQ(flat.number, 0u);
    EXPECT_EQ(damage.record, DamagedFileHeader);
    EXPECT_EQ(damage.offset, 0u);
    EXPECT_EQ(damage.size, 20u);
}

// Checks of a section's relocations, made up: BuildRelocationTable must write nothing for any
// check that does not say every record lying in the file was taken.
TEST_F(Analysis, BuildRelocationTableWritesNothingUnlessEveryRecordInTheFileWasTaken) {
    FixtureLayout layout;
    const Bytes object = BuildObject(MinimalObject(), &layout);
    Load(object);
    const std::uint32_t records = layout.relocations[0];
    const std::uint32_t size = static_cast<std::uint32_t>(object.size());
    // In a row the first value is the offset of the records, the second their count and the third
    // the index of the first one refused; a third value equal to the count says that none was
    // refused. The wrapping rows work out in 32 bits as 0xFFFFFFFA + 10 = 4 and 0x1999999A * 10 =
    // 4, both of which would pass for small numbers inside the file.
    const struct {
        const char* what;
        RelocationScan check;
    } rows[] = {
        {"no relocations, records at 0", {0, 0, 0, false, 0}},
        {"no relocations, records at the end of the area",
         {ObjectImageStorage - 2, 0, 0, false, 0}},
        {"no relocations, records at 0xFFFFFFFF", {0xFFFFFFFF, 0, 0, false, 0}},
        {"the first record refused", {records, 1, 0, false, 0}},
        {"records past the file's end", {size, 1, 1, false, 0}},
        {"records that end one byte past the file", {size - 9, 1, 1, false, 0}},
        {"records whose end wraps around 2^32", {0xFFFFFFFA, 1, 1, false, 0}},
        {"more records than a 16-bit count holds", {0, 0x10000, 0x10000, false, 0}},
        {"a count that wraps times 10", {0, 0x1999999A, 0x1999999A, false, 0}},
    };
    for (const auto& row : rows) {
        const Bytes before = Area();
        const TableArea table = BuildRelocationTable(row.check);
        EXPECT_EQ(table.size, 0u) << row.what;
        EXPECT_EQ(table.offset, 0u) << row.what;
        EXPECT_EQ(Area(), before) << row.what;
    }
    // Records that end exactly at the file's end are in it.
    const TableArea table = BuildRelocationTable(RelocationScan{size - 10, 1, 1, false, 0});
    // The table begins where the records did, over them: one 4-byte entry and the 4-byte end mark
    // make 8 bytes in place of the record's 10.
    EXPECT_EQ(table.offset, size - 10);
    EXPECT_EQ(table.size, 8u);
}

TEST_F(Analysis, BuildRelocationTableAfterARefusedSecondRecordWritesNothing) {
    FixtureObject object = MinimalObject();
    object.sections[0].relocations.push_back({8, 0, 0x14});
    Load(BuildObject(object));
    Finding finding = FindingNone;
    Damage damage{};
    const FlatSection flat = FindFlatSection(TargetIdI386, &finding, &damage);
    const RelocationScan check = ScanRelocations(flat, &finding, &damage);
    EXPECT_EQ(finding, FindingBadRelocation);
    EXPECT_EQ(check.firstRefused, 1u);
    const Bytes before = Area();
    EXPECT_EQ(BuildRelocationTable(check).size, 0u);
    EXPECT_EQ(Area(), before);
}

TEST_F(Analysis, JudgeRelocationOutsideTheRecordsOrTheSectionIsOutside) {
    FixtureLayout layout;
    const Bytes object = BuildObject(MinimalObject(), &layout);
    Load(object);
    const FlatSection flat{layout.sectionTable, 1};
    EXPECT_EQ(JudgeRelocation(flat, 0).home, HomeFlatStart);
    const std::uint32_t lastInFile =
        (static_cast<std::uint32_t>(object.size()) - layout.relocations[0]) / 10 - 1;
    EXPECT_NE(JudgeRelocation(flat, lastInFile).home, HomeRecordOutside);
    const struct {
        const char* what;
        FlatSection flat;
        std::uint32_t index;
    } rows[] = {
        {"the first record past the file", flat, lastInFile + 1},
        {"index 0xFFFFFFFF", flat, 0xFFFFFFFF},
        {"an index whose offset wraps back into the file", flat, 0x1999999A},
        {"no section", FlatSection{layout.sectionTable, 0}, 0},
        {"a header past the file", FlatSection{static_cast<std::uint32_t>(object.size()), 1}, 0},
        {"a header that ends one byte past the file",
         FlatSection{static_cast<std::uint32_t>(object.size()) - 39, 1}, 0},
        {"a header at 0xFFFFFFFF", FlatSection{0xFFFFFFFF, 1}, 0},
    };
    for (const auto& row : rows) {
        const RelocationFacts facts = JudgeRelocation(row.flat, row.index);
        EXPECT_EQ(facts.home, HomeRecordOutside) << row.what;
        EXPECT_EQ(facts.record, 0u) << row.what;
        EXPECT_EQ(RelocationFinding(row.flat, facts), FindingDamaged) << row.what;
    }
}

TEST_F(Analysis, StepsHandedASectionOutsideTheFileReadNothing) {
    Load(BuildObject(MinimalObject()));
    // Three ways to have no usable section: number 0, a header that starts at the end of the file,
    // and one whose end wraps, 0xFFFFFFF0 + 40 being 24 in 32 bits. Load has to come first, as
    // ObjectSize is read when this list is made.
    for (const FlatSection flat :
         {FlatSection{0, 0}, FlatSection{ObjectSize, 1}, FlatSection{0xFFFFFFF0, 1}}) {
        Finding finding = FindingNone;
        Damage damage{};
        const ImageCut code = CutCodeImage(flat, &finding, &damage);
        EXPECT_EQ(finding, FindingNoFlatSection);
        EXPECT_EQ(code.length, 0u);
        finding = FindingNone;
        const RelocationScan check = ScanRelocations(flat, &finding, &damage);
        EXPECT_EQ(finding, FindingNoFlatSection);
        EXPECT_EQ(check.count, 0u);
        EXPECT_EQ(BuildRelocationTable(check).size, 0u);
    }
}

// An object whose symbol 0 has a long name at `entry` of a string table that holds `strings`
// (its size field counting itself, as the format has it).
Bytes WithStringTable(std::uint32_t entry, const Bytes& strings, FixtureLayout* layout,
                      std::uint32_t statedSize = 0) {
    FixtureObject object = MinimalObject();
    // An empty name leaves the first four bytes of the name field zero, which in COFF says that
    // the next four hold an offset into the string table; that offset is stored below at
    // symbolTable + 4.
    object.symbols[0].name = "";
    Bytes bytes = BuildObject(object, layout);
    bytes.resize(bytes.size() - 4);
    PutU32(bytes, layout->symbolTable + 4, entry);
    // A statedSize of 0 means the true size; another value is written as it stands, so that size
    // field and contents can disagree.
    const Bytes size =
        Le32(statedSize != 0 ? statedSize : static_cast<std::uint32_t>(strings.size() + 4));
    bytes.insert(bytes.end(), size.begin(), size.end());
    bytes.insert(bytes.end(), strings.begin(), strings.end());
    return bytes;
}

TEST_F(Analysis, SymbolNamesThroughTheStringTable) {
    const Bytes strings = Concat({Text("a_name_longer_than_eight"), Bytes{0}, Text("second"),
                                  Bytes{0}, Text("unterminated")});
    // Offsets count from the start of the size field, so the first entry is at 4. It has 24
    // characters and a NUL, which puts the second at 4 + 25 = 29 and, 7 bytes on, the last at 4 +
    // 32 = 36. A stated size of 4 + 25 just takes in the first NUL, at 28; 4 + 24 leaves it out,
    // and the name then has no end inside the table although the NUL is in the file.
    const struct {
        const char* what;
        std::uint32_t entry;
        std::uint32_t statedSize;
        std::string name;
    } rows[] = {
        {"the first entry", 4, 0, "a_name_longer_than_eight"},
        {"the second entry", 4 + 25, 0, "second"},
        {"inside an entry: its rest", 4 + 2, 0, "name_longer_than_eight"},
        {"an entry without a NUL before the table's end", 4 + 32, 0, "(not found)"},
        {"the table's end", static_cast<std::uint32_t>(strings.size() + 4), 0, "(not found)"},
        {"inside the size field", 3, 0, "(not found)"},
        {"offset 0xFFFFFFFF", 0xFFFFFFFF, 0, "(not found)"},
        {"a table stated larger than the file", 4, 0x10000, "(not found)"},
        {"a table stated smaller than its size field", 4, 2, "(not found)"},
        {"a table that ends right after the first NUL", 4, 4 + 25, "a_name_longer_than_eight"},
        {"a table that ends on the first entry's NUL", 4, 4 + 24, "(not found)"},
    };
    for (const auto& row : rows) {
        FixtureLayout layout;
        Load(WithStringTable(row.entry, strings, &layout, row.statedSize));
        EXPECT_EQ(Shown(SymbolName(layout.symbolTable)), row.name) << row.what;
    }
}

TEST_F(Analysis, SymbolNamesWithoutTheStringTable) {
    FixtureObject object = MinimalObject();
    object.symbols = {FixtureSymbol{"eight_ch"}, FixtureSymbol{"abc"}};
    FixtureLayout layout;
    const Bytes bytes = BuildObject(object, &layout);
    Load(bytes);
    EXPECT_EQ(Shown(SymbolName(layout.symbolTable)), "eight_ch");
    EXPECT_EQ(Shown(SymbolName(layout.symbolTable + 18)), "abc");
    EXPECT_EQ(Shown(SymbolName(ObjectSize - 17)), "(not found)");
    EXPECT_EQ(Shown(SymbolName(0xFFFFFFFF)), "(not found)");

    // No string table after the symbols at all, and one cut inside its size field.
    FixtureLayout longLayout;
    Bytes cut = WithStringTable(4, Text("long_name_here"), &longLayout);
    cut.resize(longLayout.symbolTable + 18);
    Load(cut);
    EXPECT_EQ(Shown(SymbolName(longLayout.symbolTable)), "(not found)");
    cut.resize(cut.size() + 3, 0);
    Load(cut);
    EXPECT_EQ(Shown(SymbolName(longLayout.symbolTable)), "(not found)");
    // A count of symbols whose records would reach past the area: the string table cannot follow.
    Bytes many = WithStringTable(4, Concat({Text("long_name_here"), Bytes{0}}), &longLayout);
    Load(many);
    EXPECT_EQ(Shown(SymbolName(longLayout.symbolTable)), "long_name_here");
    PutU32(many, Fixture::NumberOfSymbols, 0xFFFFFFFF);
    Load(many);
    EXPECT_EQ(Shown(SymbolName(longLayout.symbolTable)), "(not found)");
    // 18 times this count wraps around 2^32 to 8: read so, the table would begin at the symbol's
    // Value (here 20, which would be its size) and hold "\x01" at 4, the SectionNumber.
    PutU32(many, Fixture::NumberOfSymbols, 0xE38E38E4);
    PutU32(many, longLayout.symbolTable + 8, 20);
    Load(many);
    EXPECT_EQ(Shown(SymbolName(longLayout.symbolTable)), "(not found)");
}

TEST_F(Analysis, SectionNamesLongAndShort) {
    // a_long_section_name has 19 characters and a NUL, so the next entry starts at 4 + 20 = 24.
    // The digits after the slash are decimal. A slash alone, or one followed by something that is
    // no number, as in /4x, is an ordinary short name.
    const struct {
        const char* what;
        std::string name;
        std::string shown;
    } rows[] = {
        {"a short name", ".text", ".text"},
        {"eight bytes, no NUL", ".textabc", ".textabc"},
        {"a long name", "/4", "a_long_section_name"},
        {"a long name at another entry", "/24", "next"},
        {"a slash alone", "/", "/"},
        {"a slash and no digits", "/4x", "/4x"},
        {"an entry past the table", "/9999999", "(not found)"},
        {"an entry inside the size field", "/0", "(not found)"},
    };
    for (const auto& row : rows) {
        FixtureObject object = MinimalObject();
        object.sections.push_back(FixtureSection{row.name, Bytes{1}, {}});
        FixtureLayout layout;
        Bytes bytes = BuildObject(object, &layout);
        bytes.resize(bytes.size() - 4);
        const Bytes strings =
            Concat({Text("a_long_section_name"), Bytes{0}, Text("next"), Bytes{0}});
        const Bytes size = Le32(static_cast<std::uint32_t>(strings.size() + 4));
        bytes.insert(bytes.end(), size.begin(), size.end());
        bytes.insert(bytes.end(), strings.begin(), strings.end());
        Load(bytes);
        std::uint32_t header = 0;
        ASSERT_TRUE(SectionHeaderOf(2, &header)) << row.what;
        EXPECT_EQ(header, layout.sectionTable + 40) << row.what;
        EXPECT_EQ(Shown(SectionName(header)), row.shown) << row.what;
    }
    // Checked against the object of the last row, which is still loaded and has two sections:
    // numbers 0 and 3 lie just outside 1 to 2.
    std::uint32_t header = 0;
    EXPECT_FALSE(SectionHeaderOf(0, &header));
    EXPECT_FALSE(SectionHeaderOf(3, &header));
    EXPECT_EQ(Shown(SectionName(0xFFFFFFFC)), "(not found)");
}

TEST_F(Analysis, SectionHeaderOfANumberBelowTheCountButPastTheFile) {
    FixtureLayout layout;
    Bytes bytes = BuildObject(MinimalObject(), &layout);
    PutU16(bytes, Fixture::NumberOfSections, 0xFFFF);
    Load(bytes);
    std::uint32_t header = 0;
    EXPECT_TRUE(SectionHeaderOf(1, &header));
    EXPECT_FALSE(SectionHeaderOf(0xFFFF, &header));
    // With the file header itself cut, even number 1 has to be refused, though its header's bytes
    // are still in the area from the load before.
    Load(Bytes(bytes.begin(), bytes.begin() + 19));
    EXPECT_FALSE(SectionHeaderOf(1, &header));
}

TEST_F(Analysis, SectionAlignmentFromTheCharacteristics) {
    FixtureLayout layout;
    Bytes bytes = BuildObject(MinimalObject(), &layout);
    // Characteristics is the last field of the 40-byte header. Bits 20 to 23 hold a number n from
    // 1 to 14 that stands for an alignment of 2 to the power n - 1: 0x60500020 has 5 there and
    // gives 16, 0x60E00020 has 14 and gives 8192. The values 0 and 15 name no alignment and give
    // 0.
    const std::uint32_t characteristics = layout.sectionTable + 36;
    const struct {
        std::uint32_t value;
        std::uint32_t alignment;
    } rows[] = {{0x60000020, 0},  {0x60100020, 1},    {0x60300020, 4},
                {0x60500020, 16}, {0x60E00020, 8192}, {0x60F00020, 0}};
    for (const auto& row : rows) {
        PutU32(bytes, characteristics, row.value);
        Load(bytes);
        EXPECT_EQ(SectionAlignment(layout.sectionTable), row.alignment) << std::hex << row.value;
    }
    EXPECT_EQ(SectionAlignment(ObjectSize - 39), 0u);
    EXPECT_EQ(SectionAlignment(0xFFFFFFFF), 0u);
}

}  // namespace
