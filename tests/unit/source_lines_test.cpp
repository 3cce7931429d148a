// SPDX-License-Identifier: MIT
// The source lines of the companions' lines, on real objects made with -g (tests/real): a line
// table damaged one way at a time leaves every line as it is without a table, never a refusal;
// the checker and the fold name the same line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "coff/coff.h"
#include "coff/debug_lines.h"
#include "elf/reader.h"
#include "fake_kernel.h"
#include "object/object_image.h"

namespace {

Bytes Fixture(const std::string& name) {
    std::ifstream in(std::string(PELTRAX_REAL_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the object's .debug_line lies, and its relocation records, as the companions find them.
struct Lines {
    uint32_t at;
    uint32_t size;
    uint32_t relocationsField;  // the COFF header's NumberOfRelocations of .debug_line, or 0
};

Lines LinesOf(const Bytes& object) {
    std::copy(object.begin(), object.end(), ObjectImage);
    ObjectSize = static_cast<uint32_t>(object.size());
    if (IsElf()) {
        const ElfDebugLines lines = FindElfDebugLines();
        return Lines{lines.lines, lines.linesSize, 0};
    }
    const CoffDebugLines lines = FindCoffDebugLines();
    uint32_t field = 0;
    for (uint32_t number = 1; number <= ReadU16(FileHeader::NumberOfSections); ++number) {
        uint32_t header = IMAGE_SIZEOF_FILE_HEADER + (number - 1) * IMAGE_SIZEOF_SECTION_HEADER;
        if (ReadU32(header + SectionHeader::PointerToRawData) == lines.lines) {
            field = header + SectionHeader::NumberOfRelocations;
        }
    }
    return Lines{lines.lines, lines.linesSize, field};
}

// The lines with every source line taken out: what they are without a line table.
std::string WithoutSources(const std::string& report) {
    return std::regex_replace(
        report, std::regex(R"((in function '[^']*': )tests/real/[^ ]*:[0-9]+: )"), "$1");
}

struct Damage {
    const char* what;
    void (*apply)(Bytes* object, const Lines& lines);
};

const Damage Damages[] = {
    {"unit_length a reserved value",
     [](Bytes* o, const Lines& l) {
         StoreU32(o->data() + l.at, 0xFFFFFFF0);
     }},
    {"unit_length past the section",
     [](Bytes* o, const Lines& l) {
         StoreU32(o->data() + l.at, l.size);
     }},
    {"version 1",
     [](Bytes* o, const Lines& l) {
         StoreU16(o->data() + l.at + 4, 1);
     }},
    {"header_length past the unit",
     [](Bytes* o, const Lines& l) {
         StoreU32(o->data() + l.at + 8, 0x7FFFFFFF);
     }},
    {"opcode_base 0",
     [](Bytes* o, const Lines& l) {
         // Version 5: after unit_length, version, address_size, segment_selector_size,
         // header_length, minimum_instruction_length, maximum_operations_per_instruction,
         // default_is_stmt, line_base and line_range.
         (*o)[l.at + 4 + 2 + 2 + 4 + 5] = 0;
     }},
    {"the program cut off after its header",
     [](Bytes* o, const Lines& l) {
         const uint32_t header = LoadU32(o->data() + l.at + 8);
         StoreU32(o->data() + l.at, 2 + 2 + 4 + header);
     }},
};

TEST(SourceLines, ADamagedLineTableLeavesEveryLineAsWithoutOne) {
    for (const char* name : {"c/refused-g.obj", "elf/pic-g.o"}) {
        const Bytes intact = Fixture(name);
        ASSERT_FALSE(intact.empty()) << name;
        const Lines lines = LinesOf(intact);
        ASSERT_NE(lines.size, 0u) << name;
        fake::Reset();
        fake::files["in.obj"] = intact;
        const fake::Result named = fake::RunCheck("peltrax-check in.obj");
        ASSERT_NE(named.output.find(".c:9: "), std::string::npos) << name << named.output;
        const std::string without = WithoutSources(named.output);
        ASSERT_NE(without, named.output) << name;
        for (const Damage& damage : Damages) {
            SCOPED_TRACE(std::string(name) + ": " + damage.what);
            Bytes object = intact;
            damage.apply(&object, lines);
            fake::Reset();
            fake::files["in.obj"] = object;
            const fake::Result checked = fake::RunCheck("peltrax-check in.obj");
            EXPECT_EQ(checked.status, named.status);
            EXPECT_EQ(checked.output, without);
        }
    }
}

TEST(SourceLines, WithoutTheRelocationOfItsAddressesNoLineIsNamed) {
    Bytes object = Fixture("c/refused-g.obj");
    const Lines lines = LinesOf(object);
    ASSERT_NE(lines.relocationsField, 0u);
    fake::Reset();
    fake::files["in.obj"] = object;
    const std::string named = fake::RunCheck("peltrax-check in.obj").output;
    // The records of .debug_line cut to none: no address of the table is one of .flat.
    StoreU16(object.data() + lines.relocationsField, 0);
    fake::Reset();
    fake::files["in.obj"] = object;
    EXPECT_EQ(fake::RunCheck("peltrax-check in.obj").output, WithoutSources(named));
}

TEST(SourceLines, TheFoldNamesTheLinesTheCheckerNames) {
    for (const char* name : {"c/refused-g.obj", "elf/pic-g.o"}) {
        SCOPED_TRACE(name);
        fake::Reset();
        fake::files["in.obj"] = Fixture(name);
        const std::string checked = fake::RunCheck("peltrax-check in.obj").output;
        fake::Reset();
        fake::files["in.obj"] = Fixture(name);
        const fake::Result folded = fake::RunFold("peltrax-fold in.obj out.obj");
        EXPECT_EQ(folded.status, 2u);
        // Every line the fold names a place with is one of the checker's.
        std::size_t lines = 0;
        for (std::size_t at = 0, end; (end = folded.output.find('\n', at)) != std::string::npos;
             at = end + 1) {
            const std::string line = folded.output.substr(at, end + 1 - at);
            if (line.find("(.flat+") != std::string::npos) {
                EXPECT_NE(checked.find(line), std::string::npos) << line;
                EXPECT_NE(line.find(".c:"), std::string::npos) << line;
                ++lines;
            }
        }
        EXPECT_EQ(lines, 3u);
    }
}

}  // namespace
