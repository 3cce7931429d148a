// SPDX-License-Identifier: MIT
// The DWARF line table reader on small hand-made tables: the one program in each header
// version, and headers and programs damaged one field at a time, each a case of a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwarf/dwarf.h"
#include "dwarf/lines.h"
#include "object/object_image.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put8(Bytes* bytes, uint64_t value) {
    bytes->push_back(static_cast<unsigned char>(value));
}
void PutN(Bytes* bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        Put8(bytes, value >> (8 * i));
    }
}
void PutUleb(Bytes* bytes, uint64_t value) {
    do {
        const unsigned char low = value & 0x7F;
        value >>= 7;
        Put8(bytes, low | (value != 0 ? 0x80 : 0));
    } while (value != 0);
}
void PutSleb(Bytes* bytes, int64_t value) {
    for (;;) {
        const unsigned char low = value & 0x7F;
        value >>= 7;
        if ((value == 0 && (low & 0x40) == 0) || (value == -1 && (low & 0x40) != 0)) {
            Put8(bytes, low);
            return;
        }
        Put8(bytes, low | 0x80);
    }
}
void PutString(Bytes* bytes, const std::string& text) {
    bytes->insert(bytes->end(), text.begin(), text.end());
    Put8(bytes, 0);
}

// How one unit is made: the version and every field a case changes.
struct Shape {
    int version = 4;
    bool lineStrp = false;      // version 5: the names as offsets into .debug_line_str
    bool offsets64 = false;     // the 64-bit form of unit_length and the offsets
    int unitLengthDelta = 0;    // added to the true unit_length
    int headerLengthDelta = 0;  // added to the true header_length
    int sectionCut = 0;         // bytes of the unit left outside the section
    int lineRange = 14;
    int maxOps = 1;
    uint64_t fileForm = 0;         // version 5: the form of the files' paths, 0 for the usual
    bool relocated = true;         // DW_LNE_set_address points into .flat
    bool longLeb = false;          // DW_LNS_advance_pc's operand in 11 bytes
    bool extendedPastEnd = false;  // the last extended opcode's length runs past the unit
    bool zeroLine = false;         // the line register is 0 at the rows
    bool absoluteFile = false;     // the last rows are of the file named by an absolute path
};

constexpr int LineBase = -5;
constexpr int OpcodeBase = 13;

// The line program every case runs: rows at 0x100 (main.c:10), 0x104 (main.c:11), twice at
// 0x108 (main.c:12, then part.h:13, the last of the two taken), and the sequence's end at 0x110.
// Records where DW_LNE_set_address's field stands, from the program's start.
Bytes Program(const Shape& shape, uint32_t* setAddressAt) {
    Bytes program;
    Put8(&program, DwarfExtendedOpcode);
    PutUleb(&program, 5);
    Put8(&program, DW_LNE_set_address);
    *setAddressAt = static_cast<uint32_t>(program.size());
    PutN(&program, 0x100, 4);
    Put8(&program, DW_LNS_advance_line);
    PutSleb(&program, shape.zeroLine ? -1 : 9);
    Put8(&program, DW_LNS_copy);
    // A special opcode: 4 bytes on, one line on (none, past line 0).
    Put8(&program, ((shape.zeroLine ? 0 : 1) - LineBase) + shape.lineRange * 4 + OpcodeBase);
    Put8(&program, DW_LNS_advance_pc);
    if (shape.longLeb) {
        for (int i = 0; i < 10; ++i) {
            Put8(&program, 0x80);
        }
        Put8(&program, 0);
    } else {
        PutUleb(&program, 4);
    }
    Put8(&program, DW_LNS_advance_line);
    PutSleb(&program, 1);
    Put8(&program, DW_LNS_copy);
    Put8(&program, DW_LNS_set_file);
    PutUleb(&program, shape.absoluteFile ? 3 : 2);
    Put8(&program, DW_LNS_set_column);
    PutUleb(&program, 7);
    Put8(&program, DW_LNS_negate_stmt);
    Put8(&program, (1 - LineBase) + OpcodeBase);  // no byte on, one line on
    Put8(&program, DW_LNS_fixed_advance_pc);
    PutN(&program, 8, 2);
    Put8(&program, DwarfExtendedOpcode);
    PutUleb(&program, shape.extendedPastEnd ? 9 : 1);
    Put8(&program, DW_LNE_end_sequence);
    return program;
}

// A directory or file name, as the shape writes it: in place, or as an offset into `strings`.
void PutName(Bytes* header, Bytes* strings, const Shape& shape, uint64_t form,
             const std::string& name) {
    if (form == DW_FORM_line_strp) {
        PutN(header, strings->size(), shape.offsets64 ? 8 : 4);
        PutString(strings, name);
    } else {
        PutString(header, name);
    }
}

// The section: one unit of the shape, then the strings of .debug_line_str. *flatField receives
// the file offset of the field that points into .flat, *strings and *stringsSize the strings.
struct Made {
    Bytes section;
    uint32_t linesSize;
    uint32_t flatField;
};

Made MakeUnit(const Shape& shape) {
    Bytes header;  // from min_inst_length on
    Bytes strings;
    Put8(&header, 1);  // minimum_instruction_length
    if (shape.version >= 4) {
        Put8(&header, shape.maxOps);
    }
    Put8(&header, 1);  // default_is_stmt
    Put8(&header, static_cast<unsigned char>(LineBase));
    Put8(&header, shape.lineRange);
    Put8(&header, OpcodeBase);
    for (const int operands : {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}) {
        Put8(&header, operands);
    }
    if (shape.version >= 5) {
        const uint64_t form = shape.lineStrp ? DW_FORM_line_strp : DW_FORM_string;
        Put8(&header, 1);
        PutUleb(&header, DW_LNCT_path);
        PutUleb(&header, form);
        PutUleb(&header, 2);
        PutName(&header, &strings, shape, form, "/work");
        PutName(&header, &strings, shape, form, "inc");
        const uint64_t fileForm = shape.fileForm != 0 ? shape.fileForm : form;
        Put8(&header, 3);
        PutUleb(&header, DW_LNCT_path);
        PutUleb(&header, fileForm);
        PutUleb(&header, DW_LNCT_directory_index);
        PutUleb(&header, DW_FORM_udata);
        PutUleb(&header, DW_LNCT_MD5);
        PutUleb(&header, DW_FORM_data16);
        PutUleb(&header, 4);
        const char* const names[] = {"main.c", "main.c", "part.h", "/abs/x.c"};
        const int directories[] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            PutName(&header, &strings, shape, fileForm, names[i]);
            PutUleb(&header, directories[i]);
            PutN(&header, 0x1234, 8);
            PutN(&header, 0x5678, 8);
        }
    } else {
        PutString(&header, "inc");
        Put8(&header, 0);
        const char* const names[] = {"main.c", "part.h", "/abs/x.c"};
        const int directories[] = {0, 1, 1};
        for (int i = 0; i < 3; ++i) {
            PutString(&header, names[i]);
            PutUleb(&header, directories[i]);
            PutUleb(&header, 0);
            PutUleb(&header, 0);
        }
        Put8(&header, 0);
    }
    uint32_t setAddressAt;
    const Bytes program = Program(shape, &setAddressAt);

    const int offsetSize = shape.offsets64 ? 8 : 4;
    Bytes afterLength;  // from version on
    PutN(&afterLength, shape.version, 2);
    if (shape.version >= 5) {
        Put8(&afterLength, 4);
        Put8(&afterLength, 0);
    }
    PutN(&afterLength, header.size() + shape.headerLengthDelta, offsetSize);
    afterLength.insert(afterLength.end(), header.begin(), header.end());
    const uint32_t programAt = static_cast<uint32_t>(afterLength.size());
    afterLength.insert(afterLength.end(), program.begin(), program.end());

    Made made;
    if (shape.offsets64) {
        PutN(&made.section, DwarfLength64Mark, 4);
        PutN(&made.section, afterLength.size() + shape.unitLengthDelta, 8);
    } else {
        PutN(&made.section, afterLength.size() + shape.unitLengthDelta, 4);
    }
    made.flatField = static_cast<uint32_t>(made.section.size()) + programAt + setAddressAt;
    made.section.insert(made.section.end(), afterLength.begin(), afterLength.end());
    made.linesSize = static_cast<uint32_t>(made.section.size()) - shape.sectionCut;
    made.section.insert(made.section.end(), strings.begin(), strings.end());
    return made;
}

// The one field that points into .flat, for the reader of relocated fields.
uint32_t FlatField;
bool Relocated;
uint32_t StringsAt;

LineField ReadField(uint32_t offset, uint32_t width) {
    uint64_t value = width == 8 ? LoadU64(ObjectImage + offset) : LoadU32(ObjectImage + offset);
    if (offset == FlatField) {
        return LineField{Relocated ? LineFieldFlat : LineFieldElsewhere, value};
    }
    return LineField{LineFieldStrings, value};
}

LineSections Place(const Made& made, const Shape& shape) {
    std::copy(made.section.begin(), made.section.end(), ObjectImage);
    ObjectSize = static_cast<uint32_t>(made.section.size());
    FlatField = made.flatField;
    Relocated = shape.relocated;
    StringsAt = made.linesSize + shape.sectionCut;
    return LineSections{0, made.linesSize, StringsAt, ObjectSize - StringsAt, ReadField};
}

std::string Text(NameRange name) {
    return name.found
               ? std::string(reinterpret_cast<const char*>(ObjectImage + name.offset), name.length)
               : std::string("(none)");
}

// "DIRECTORY FILE:LINE" of the row that covers an address, or "" when none does.
std::string Lookup(const LineSections& sections, uint64_t address) {
    const LineFound found = FindLine(sections, address);
    if (!found.found) {
        return "";
    }
    return Text(found.directory) + " " + Text(found.file) + ":" + std::to_string(found.line);
}

struct VersionCase {
    const char* name;
    Shape shape;
};

TEST(LineTable, EveryVersionGivesTheRowThatCoversEachAddress) {
    Shape v5Strings;
    v5Strings.version = 5;
    v5Strings.lineStrp = true;
    Shape v5InPlace;
    v5InPlace.version = 5;
    Shape v5Wide = v5Strings;
    v5Wide.offsets64 = true;
    Shape v2, v3, v4;
    v2.version = 2;
    v3.version = 3;
    const VersionCase cases[] = {
        {"version 2", v2},
        {"version 3", v3},
        {"version 4", v4},
        {"version 5, names in .debug_line_str", v5Strings},
        {"version 5, names in place", v5InPlace},
        {"version 5, 64-bit offsets", v5Wide},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LineSections sections = Place(MakeUnit(c.shape), c.shape);
        EXPECT_EQ(Lookup(sections, 0xFF), "");
        EXPECT_EQ(Lookup(sections, 0x100), "(none) main.c:10");
        EXPECT_EQ(Lookup(sections, 0x103), "(none) main.c:10");
        EXPECT_EQ(Lookup(sections, 0x104), "(none) main.c:11");
        EXPECT_EQ(Lookup(sections, 0x107), "(none) main.c:11");
        // Two rows at 0x108: the last is the one linkers name.
        EXPECT_EQ(Lookup(sections, 0x108), "inc part.h:13");
        EXPECT_EQ(Lookup(sections, 0x10F), "inc part.h:13");
        // The sequence's end is past its last address.
        EXPECT_EQ(Lookup(sections, 0x110), "");
    }
}

struct DamageCase {
    const char* name;
    Shape shape;
    uint64_t address;
    bool found;  // whether the address still has its line
};

TEST(LineTable, DamagedOrUnknownTablesGiveNoLine) {
    std::vector<DamageCase> cases;
    auto add = [&cases](const char* name, bool found, auto change, uint64_t address = 0x104) {
        Shape shape;
        change(&shape);
        cases.push_back(DamageCase{name, shape, address, found});
    };
    add("the unit fills the section exactly", true, [](Shape*) {});
    add("the section one byte short of the unit", false, [](Shape* s) { s->sectionCut = 1; });
    add("unit_length one past the section", false, [](Shape* s) { s->unitLengthDelta = 1; });
    add("header_length past the unit", false, [](Shape* s) { s->headerLengthDelta = 1000; });
    add("header_length short of its tables", false, [](Shape* s) { s->headerLengthDelta = -4; });
    add("version 1", false, [](Shape* s) { s->version = 1; });
    add("version 6", false, [](Shape* s) { s->version = 6; });
    add("line_range 0", false, [](Shape* s) { s->lineRange = 0; });
    add("two operations an instruction", false, [](Shape* s) { s->maxOps = 2; });
    add("a path in a form the reader does not read (DW_FORM_strp)", false, [](Shape* s) {
        s->version = 5;
        s->fileForm = 0x0E;
    });
    add("DW_LNE_set_address relocated elsewhere than .flat", false,
        [](Shape* s) { s->relocated = false; });
    add("a ULEB128 of 11 bytes", false, [](Shape* s) { s->longLeb = true; });
    // The rows up to the damage stand: a row covers its address once the next one is made.
    add("the sequence's end runs past the unit, before it", true,
        [](Shape* s) { s->extendedPastEnd = true; });
    add(
        "the sequence's end runs past the unit, at its last row", false,
        [](Shape* s) { s->extendedPastEnd = true; }, 0x10C);
    add("line 0", false, [](Shape* s) { s->zeroLine = true; });
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LineSections sections = Place(MakeUnit(c.shape), c.shape);
        EXPECT_EQ(!Lookup(sections, c.address).empty(), c.found);
    }
}

TEST(LineTable, AFileNamedByAnAbsolutePathStandsWithoutItsDirectory) {
    for (const int version : {4, 5}) {
        SCOPED_TRACE(version);
        Shape shape;
        shape.version = version;
        shape.absoluteFile = true;
        const LineSections sections = Place(MakeUnit(shape), shape);
        EXPECT_EQ(Lookup(sections, 0x108), "(none) /abs/x.c:13");
    }
}

TEST(LineTable, AUnitNotReadIsPassedOverToTheNextOne) {
    Shape unknown;
    unknown.version = 6;
    const Made first = MakeUnit(unknown);
    const Made second = MakeUnit(Shape{});
    Made both = first;
    both.section.assign(first.section.begin(), first.section.begin() + first.linesSize);
    both.section.insert(both.section.end(), second.section.begin(), second.section.end());
    both.linesSize = first.linesSize + second.linesSize;
    both.flatField = first.linesSize + second.flatField;
    const LineSections sections = Place(both, Shape{});
    EXPECT_EQ(Lookup(sections, 0x104), "(none) main.c:11");
}

TEST(LineTable, NoTableOrSectionsOutsideTheFileGiveNoLine) {
    const Shape shape;
    LineSections sections = Place(MakeUnit(shape), shape);
    LineSections none = sections;
    none.linesSize = 0;
    EXPECT_EQ(Lookup(none, 0x104), "");
    LineSections outside = sections;
    outside.lines = ObjectSize;
    EXPECT_EQ(Lookup(outside, 0x104), "");
    LineSections unread = sections;
    unread.readField = nullptr;  // no field is relocated: no address is one of .flat
    EXPECT_EQ(Lookup(unread, 0x104), "");
}

}  // namespace
