// SPDX-License-Identifier: MIT
// ELF objects inside the test process, on objects built in code: what the fold makes of each
// kind of relocation, that the converter takes the COFF object and what it makes of it, every
// refusal with its line, the limits at their boundaries, and peltrax-check's report of ELF
// objects and of other files that are no i386 COFF object.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <functional>
#include <string>

#include "coff_fixture.h"
#include "elf_fixture.h"
#include "fake_kernel.h"

namespace {

// Relocation type numbers of the i386 ELF ABI: R_386_32, R_386_PC32 and R_386_PLT32. Rarer kinds
// are written as plain numbers in the cases that use them.
constexpr std::uint8_t R32 = 1, Pc32 = 2, Plt32 = 4;
// Values of a symbol's st_info byte: the binding in the high four bits, the type in the low four.
// 0x10 is a global symbol without a type, 0x12 a global function.
constexpr std::uint8_t Global = 0x10, Function = 0x12;

// What one run of the fold left behind. After a refusal the object field holds the text that Fold
// planted under the output's name, so the refusal tests compare it with Earlier.
struct Folding {
    unsigned status;
    std::string output;
    Bytes object;  // the output, empty when none was written
};

// Runs the fold against a fresh fake file system in which the output already exists. That way a
// refusal that truncated or replaced the output shows up as changed bytes, and a run that left a
// temporary file shows up as a third entry.
Folding Fold(const Bytes& input) {
    fake::Reset();
    fake::files["in.o"] = input;
    // The same text as Earlier, which is declared further down. Change both together, or the tests
    // that expect a kept output fail.
    fake::files["out.obj"] = Text("an earlier output");
    const fake::Result result = fake::RunFold("peltrax-fold in.o out.obj");
    EXPECT_EQ(fake::files.size(), 2u) << "a file was left behind";
    EXPECT_TRUE(fake::standardError.empty()) << fake::standardError;
    return Folding{result.status, result.output, fake::files["out.obj"]};
}

// For objects that the fixture can describe. Tests that damage the built bytes call the overload
// above with the patched file.
Folding Fold(const ElfFixture& object) {
    return Fold(BuildElf(object));
}

// What the converter left: the image up to the cut marker, and the table of offsets to fix. In
// these tests status 0 goes with an object that has a marker, and 1 with one converted without a
// marker, with a warning.
struct Converted {
    unsigned status;
    std::string output;
    Bytes code;
    Bytes table;
};

// Starts from an empty fake file system, so the result of an earlier Fold has to be passed in by
// value; it cannot be picked up from the files of that run.
Converted Convert(const Bytes& object) {
    fake::Reset();
    fake::files["in.obj"] = object;
    const fake::Result result = fake::Run("peltrax in.obj out.bin out.rel");
    return Converted{result.status, result.output, fake::files["out.bin"], fake::files["out.rel"]};
}

// Runs the checker on a file that the converter itself refuses: status 2 is expected on each call,
// so a COFF object that converts does not belong here. The options are joined directly to the file
// name and need a trailing blank, as in "--symbols ".
std::string Check(const Bytes& object, const std::string& options = "") {
    fake::Reset();
    fake::files["in.o"] = object;
    const fake::Result result = fake::RunCheck("peltrax-check " + options + "in.o");
    EXPECT_EQ(result.status, 2u) << result.output;
    return result.output;
}

// Builds the table the converter is expected to write: each offset as 32 bits, little-endian, then
// the end mark 0xFFFFFFFF. Table({4}) is thus 8 bytes long. An empty list would still give the 4
// bytes of the end mark, which is not the same as Bytes{}.
Bytes Table(std::initializer_list<std::uint32_t> fields) {
    Bytes table;
    for (std::uint32_t field : fields) {
        const Bytes entry = Le32(field);
        table.insert(table.end(), entry.begin(), entry.end());
    }
    const Bytes end = Le32(0xFFFFFFFF);
    table.insert(table.end(), end.begin(), end.end());
    return table;
}

const std::string Earlier = "an earlier output";

// Reads a little-endian 32-bit value. The top byte is made unsigned before its shift, because a
// byte of 0x80 or more shifted by 24 would not fit a signed int. An offset past the end throws
// from at() and fails the test.
std::uint32_t U32At(const Bytes& bytes, std::uint32_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
           std::uint32_t(bytes.at(at + 3)) << 24;
}

// Follows one object through the three programs: the fold's output must satisfy the converter,
// read well in the checker, and pass through the fold a second time.
TEST(ElfFold, MinimalObjectBecomesACoffObjectThatConverts) {
    const Folding run = Fold(MinimalElf());
    ASSERT_EQ(run.status, 0u) << run.output;
    EXPECT_EQ(run.output,
              "in.o: folded an ELF32 i386 object into COFF: 1 relocation into 1 (0 relative ones "
              "resolved), 2 symbols of .flat: out.obj\n");
    const Converted converted = Convert(run.object);
    EXPECT_EQ(converted.status, 0u) << converted.output;
    // The field at offset 4 holds 4: the section's symbol is at 0 and the addend is 4. The marker
    // at 8 and the four bytes behind it are not part of the image.
    EXPECT_EQ(converted.code, (Bytes{0xAA, 0xBB, 0xCC, 0xDD, 4, 0, 0, 0}));
    EXPECT_EQ(converted.table, Table({4}));

    // The section's own symbol at value 0 first, then the object's, as the checker shows them.
    fake::Reset();
    fake::files["out.obj"] = run.object;
    const fake::Result check = fake::RunCheck("peltrax-check --symbols out.obj");
    EXPECT_EQ(check.status, 0u);
    // The data starts at 0x3c, which is 60: a COFF file header of 20 bytes and one section header
    // of 40, with nothing between them and the data.
    EXPECT_EQ(check.output,
              "out.obj: converts\n"
              "  section 1 '.flat': 16 bytes of data at 0x3c, aligned to 4 bytes\n"
              "  cut marker at 0x8: image of 8 bytes\n"
              "  1 relocation: table of 8 bytes\n"
              "  symbol '.flat' at .flat+0x0 (static)\n"
              "  symbol 'entry' at .flat+0x0 (global)\n");

    // Folding the COFF object again changes nothing.
    fake::Reset();
    fake::files["in.obj"] = run.object;
    EXPECT_EQ(fake::RunFold("peltrax-fold in.obj again.obj").status, 0u);
    EXPECT_EQ(fake::files["again.obj"], run.object);
}

// What each kind of relocation into .flat becomes: the field in the image, and whether the
// table lists it.
TEST(ElfFold, ReferencesIntoFlatAreFoldedAsALinkerResolvesThem) {
    // One reference from the field at offset 4. The expected value follows the ABI's formulas:
    // symbol plus addend for R_386_32, and symbol plus addend minus the field's own offset for the
    // relative kinds.
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint32_t symbol;  // 1: the section's own; 2: "entry" at 0; 3: "label" at 0x0c
        std::uint32_t addend;  // the field's own value
        std::uint32_t field;   // what the image holds there
        bool listed;
    };
    // The sums wrap at 32 bits: 0x0c + 0xFFFFFFF8 gives 4, and for the PLT32 case 0 - 4 - 4 gives
    // 0xFFFFFFF8. A relative field within .flat keeps its value wherever the image is loaded, so
    // it is resolved here and not listed.
    const Case cases[] = {
        {"R_386_32 against the section's symbol", R32, 1, 4, 4, true},
        {"R_386_32 against a label", R32, 3, 0, 0x0c, true},
        {"R_386_32 against a label, with an addend", R32, 3, 0xFFFFFFF8, 0x04, true},
        {"R_386_PC32 against a label", Pc32, 3, 0xFFFFFFFC, 0x0c - 4 - 4, false},
        {"R_386_PLT32 against a global function", Plt32, 2, 0xFFFFFFFC, 0xFFFFFFF8, false},
        {"R_386_PC32 against the section's symbol", Pc32, 1, 0x10, 0x10 - 4, false},
    };
    for (const Case& c : cases) {
        ElfFixture object = MinimalElf();
        // REL records carry no addend of their own; the addend is what the field holds, so it is
        // written into the data. The rest keeps the marker at 8, which makes the image 8 bytes
        // long in each case.
        object.sections[0].data =
            Concat({Bytes{0xAA, 0xBB, 0xCC, 0xDD}, Le32(c.addend), Text("2CUT"), Le32(0)});
        // Becomes symbol 3, behind the section's own and "entry", which is the index the cases
        // use. Its value 0x0c lies behind the marker, yet it still counts as an offset in .flat.
        object.symbols.push_back(ElfFixtureSymbol{"label", 0x0c, 1, 0});
        object.relocations = {ElfFixtureRelocation{4, c.symbol, c.type}};
        const Folding run = Fold(object);
        ASSERT_EQ(run.status, 0u) << c.what << ": " << run.output;
        const Converted converted = Convert(run.object);
        EXPECT_EQ(converted.status, 0u) << c.what;
        EXPECT_EQ(converted.code, Concat({Bytes{0xAA, 0xBB, 0xCC, 0xDD}, Le32(c.field)})) << c.what;
        // When the one reference is resolved, nothing is left to fix, and the expected table is
        // empty without even an end mark.
        EXPECT_EQ(converted.table, c.listed ? Table({4}) : Bytes{}) << c.what;
    }
}

// One refused relocation each: its line, status 2, and the earlier output kept.
TEST(ElfFold, EachKindThatNoFixUpServesIsNamedWithWhatToDo) {
    struct Case {
        const char* what;
        std::function<void(ElfFixture&)> change;
        std::string line;
    };
    auto relocate = [](std::uint8_t type, std::uint32_t symbol) {
        return [=](ElfFixture& o) {
            o.relocations = {ElfFixtureRelocation{4, symbol, type}};
        };
    };
    auto symbolIn = [](std::uint16_t section, std::uint8_t type) {
        return [=](ElfFixture& o) {
            o.sections.push_back(ElfFixtureSection{".data", 1, 3, 4, Le32(0)});
            o.symbols.push_back(ElfFixtureSymbol{"target", 0, section, Global});
            o.relocations = {ElfFixtureRelocation{4, 3, type}};
        };
    };
    // Each line names the function of .flat the field stands in, as linkers do.
    const std::string at = "in.o:(.flat+0x4): in function 'entry': ";
    const Case cases[] = {
        {"undefined", symbolIn(0, Pc32),
         at + "R_386_PC32 against 'target' (undefined): the symbol is undefined in the object; "
              "reach outside code through a table of pointers that the loader fills, or link the "
              "object that defines it with ld -m elf_i386 -r first"},
        {"another section", symbolIn(2, R32),
         at + "R_386_32 against 'target' (.data): the target is in another section, which the "
              "image does not hold; merge the sections into .flat with the ELF linker script "
              "flat-elf.ld (ld -m elf_i386 -r -d --force-group-allocation -T flat-elf.ld), or put "
              "it into .flat (NASM: "
              "section .flat; GNU as: .section .flat)"},
        {"absolute", symbolIn(0xFFF1, R32),
         at + "R_386_32 against 'target' (absolute): an "
              "absolute symbol is no address in the image"},
        {"common", symbolIn(0xFFF2, R32),
         at + "R_386_32 against 'target' (common): a common symbol has no place yet"},
        {"a section index past the table", symbolIn(40, R32),
         at + "R_386_32 against 'target' (section index 0x28): the symbol names a section the "
              "object does not have"},
        {"GOT-relative", relocate(9, 1),
         at + "R_386_GOTOFF against '.flat' (.flat+0x0): a GOT or PIC relocation: "
              "position-independent code reaches its data through a table the image does not "
              "have; compile with -fno-pic (many distributions' GCC makes PIC by default)"},
        {"GOT32X", relocate(43, 2), at + "R_386_GOT32X against 'entry' (.flat+0x0): a GOT or PIC"},
        {"TLS", relocate(37, 2),
         at + "R_386_TLS_TPOFF32 against 'entry' (.flat+0x0): thread-local storage"},
        {"16-bit", relocate(20, 1),
         at + "R_386_16 against '.flat' (.flat+0x0): a 16-bit or 8-bit field, which a table of "
              "32-bit fields cannot fix"},
        {"8-bit relative", relocate(23, 1), at + "R_386_PC8 against '.flat' (.flat+0x0): a 16-bit"},
        {"of linked programs", relocate(8, 1),
         at + "R_386_RELATIVE against '.flat' (.flat+0x0): a relocation of linked programs"},
        {"unknown", relocate(200, 1),
         at + "relocation type 200 against '.flat' (.flat+0x0): a kind of relocation that "
              "peltrax-fold does not serve"},
        {"a symbol index past the table", relocate(R32, 9),
         at + "R_386_32 against symbol 9 (past the 3 symbols of the table): the object is "
              "damaged; make it anew"},
        {"weak undefined",
         [](ElfFixture& o) {
             o.symbols.push_back(ElfFixtureSymbol{"maybe", 0, 0, 0x20});
             o.relocations = {ElfFixtureRelocation{4, 3, R32}};
         },
         at + "R_386_32 against 'maybe' (weak undefined): the symbol is undefined in the object"},
        {"a call to a fixed address", relocate(Pc32, 0),
         at + "R_386_PC32 against '' (undefined): a relative call or jump to a fixed address, "
              "which moves with the image and names no symbol to define: reach the address "
              "through a register or a pointer (mov eax, 0x1234; call eax)"},
        {"a runtime helper",
         [](ElfFixture& o) {
             o.symbols.push_back(ElfFixtureSymbol{"__udivdi3", 0, 0, Global});
             o.relocations = {ElfFixtureRelocation{4, 3, Pc32}};
         },
         at + "R_386_PC32 against '__udivdi3' (undefined): a compiler runtime helper, outside "
              ".flat; 64-bit division"},
        {"the PIC thunk",
         [](ElfFixture& o) {
             o.sections.push_back(ElfFixtureSection{".text.__x86.get_pc_thunk.bx", 1, 6, 1,
                                                    Bytes{0x8B, 0x1C, 0x24, 0xC3}});
             o.symbols.push_back(ElfFixtureSymbol{"__x86.get_pc_thunk.bx", 0, 2, 0x22});
             o.relocations = {ElfFixtureRelocation{4, 3, Pc32}};
         },
         at + "R_386_PC32 against '__x86.get_pc_thunk.bx' (.text.__x86.get_pc_thunk.bx): a GOT "
              "or PIC relocation"},
    };
    for (const Case& c : cases) {
        ElfFixture object = MinimalElf();
        c.change(object);
        const Folding run = Fold(object);
        EXPECT_EQ(run.status, 2u) << c.what;
        EXPECT_EQ(run.output.rfind(c.line, 0), 0u) << c.what << ":\n" << run.output;
        EXPECT_NE(run.output.find(
                      "in.o: not folded: 1 of 1 relocations cannot be served by a load-address "
                      "fix-up; out.obj is left as it was\n"),
                  std::string::npos)
            << c.what << ":\n"
            << run.output;
        EXPECT_EQ(run.object, Text(Earlier)) << c.what;
        // The checker names the same record with the same line.
        EXPECT_NE(Check(BuildElf(object)).find(c.line), std::string::npos) << c.what;
    }
}

// What keeps an object from being folded at all: one line, status 2, the earlier output kept.
TEST(ElfFold, ObjectsThatCannotBeFoldedSayWhy) {
    // Unlike the refusals above, these concern the object or its section as a whole, so the
    // expected line names no offset.
    struct Case {
        const char* what;
        std::function<void(ElfFixture&)> change;
        std::string line;
    };
    const std::string not_folded = "in.o: not folded: ";
    // The numbers set here are the ELF ones: section type 8 is SHT_NOBITS, flag 0x200 is
    // SHF_GROUP, relocation section type 4 is SHT_RELA, and e_type 2 is ET_EXEC. The two
    // alignments break different rules: 12 is no power of two, 16384 is one but too large.
    const Case cases[] = {
        {"no .flat", [](ElfFixture& o) { o.sections[0].name = ".text"; },
         not_folded + "no section is named .flat: put the code into .flat"},
        {"SHT_NOBITS",
         [](ElfFixture& o) {
             o.sections[0].type = 8;
             o.sections[0].size = 16;
             // With the relocation gone, the missing bytes are the one thing left to refuse.
             o.relocations.clear();
         },
         not_folded + ".flat is SHT_NOBITS: a size but no bytes in the file, which peltrax refuses "
                      "as holding no data"},
        {"a section group", [](ElfFixture& o) { o.sections[0].flags |= 0x200; },
         not_folded + ".flat is a member of a section group (SHF_GROUP)"},
        {"SHT_RELA", [](ElfFixture& o) { o.relocationType = 4; },
         not_folded + "the relocations of .flat are in an SHT_RELA section, .rela.flat, which i386 "
                      "objects do not use and peltrax-fold does not read"},
        {"an alignment of 12", [](ElfFixture& o) { o.sections[0].align = 12; },
         not_folded + ".flat asks for an alignment of 12 bytes, no power of two or more than the "
                      "8,192 bytes a COFF section can ask for"},
        {"an alignment of 16384", [](ElfFixture& o) { o.sections[0].align = 16384; },
         not_folded + ".flat asks for an alignment of 16384 bytes"},
        {"a linked program", [](ElfFixture& o) { o.type = 2; },
         not_folded + "an ELF32 i386 file of e_type 2 (ET_EXEC), not a relocatable object"},
    };
    for (const Case& c : cases) {
        ElfFixture object = MinimalElf();
        c.change(object);
        const Folding run = Fold(object);
        EXPECT_EQ(run.status, 2u) << c.what;
        EXPECT_EQ(run.output.rfind(c.line, 0), 0u) << c.what << ":\n" << run.output;
        EXPECT_EQ(run.object, Text(Earlier)) << c.what;
    }
    // An alignment of 8192 is the largest a COFF section asks for.
    ElfFixture largest = MinimalElf();
    largest.sections[0].align = 8192;
    const Folding run = Fold(largest);
    ASSERT_EQ(run.status, 0u) << run.output;
    // The section header follows the 20-byte file header, and its characteristics are at offset
    // 36. Bits 20 to 23 of them hold the alignment as its power of two plus one: 8192 is 2 to the
    // 13th, so 14.
    EXPECT_EQ(U32At(run.object, 20 + 36) >> 20 & 0xF, 14u);
}

// Patches single header fields in a file that was built whole, so that one record at a time
// contradicts the file.
TEST(ElfFold, DamagedRecordsAreNamed) {
    struct Case {
        const char* what;
        // Gets the finished bytes and the layout that BuildElf filled in, which tells where the
        // section headers are.
        std::function<void(Bytes&, const ElfLayout&)> change;
        std::string line;
    };
    // Offset 32 of the ELF header is the place of the section table, whose 240 bytes are six
    // headers of 40. Offset 20 of a section header is its size. Offset 46 of the ELF header is the
    // size of one section header, which must be 40 in ELF32 and is made 64.
    const Case cases[] = {
        {"the section table", [](Bytes& b, const ElfLayout&) { PutU32(b, 32, 0xFFFFFF00); },
         "in.o: not folded: the section header table (240 bytes at 0xffffff00) lies outside the "
         "file of 416 bytes, or is not what it must be: the object is damaged\n"},
        {"the data of .flat",
         [](Bytes& b, const ElfLayout& l) { PutU32(b, ElfSectionField(l, 1, 20), 0x10000); },
         "in.o: not folded: the data of .flat (65536 bytes at 0x34)"},
        {"the relocation records",
         [](Bytes& b, const ElfLayout& l) {
             // A REL record is 8 bytes long, so 12 bytes are one and a half records.
             PutU32(b, ElfSectionField(l, l.relocationSection, 20), 12);
         },
         "in.o: not folded: the relocation records of .flat (12 bytes at "},
        {"the section header size", [](Bytes& b, const ElfLayout&) { PutU16(b, 46, 64); },
         "in.o: not folded: the ELF header (52 bytes at 0x0)"},
    };
    for (const Case& c : cases) {
        ElfLayout layout;
        Bytes object = BuildElf(MinimalElf(), &layout);
        c.change(object, layout);
        const Folding run = Fold(object);
        EXPECT_EQ(run.status, 2u) << c.what;
        EXPECT_EQ(run.output.rfind(c.line, 0), 0u) << c.what << ":\n" << run.output;
        EXPECT_EQ(run.object, Text(Earlier)) << c.what;
    }
}

// A header cut short is the damage of an object of its target, in either class, not a file of
// another machine; the whole header, with no sections, is an object without .flat.
TEST(ElfFold, HeaderCutShortIsDamage) {
    struct Case {
        const char* what;
        unsigned char elfClass;
        std::uint16_t machine;
        std::size_t size;
        std::string line;
    };
    const Case cases[] = {
        {"ELF32 i386, one byte short", 1, 3, 51,
         "in.o: not folded: the ELF header (52 bytes at 0x0) lies outside the file of 51 bytes, "
         "or is not what it must be: the object is damaged\n"},
        {"ELF64 x86-64, one byte short", 2, 62, 63,
         "in.o: not folded: the ELF header (64 bytes at 0x0) lies outside the file of 63 bytes, "
         "or is not what it must be: the object is damaged\n"},
        {"ELF64 x86-64, whole", 2, 62, 64,
         "in.o: not folded: no section is named .flat: put the code into .flat (NASM: section "
         ".flat; GNU as: .section .flat; C: merge the sections with the ELF linker script "
         "flat-elf64.ld)\n"},
    };
    for (const Case& c : cases) {
        Bytes header(c.size, 0);
        header[0] = 0x7F;
        header[1] = 'E';
        header[2] = 'L';
        header[3] = 'F';
        header[4] = c.elfClass;
        header[5] = 1;   // ELFDATA2LSB
        header[16] = 1;  // ET_REL
        header[18] = static_cast<std::uint8_t>(c.machine);
        const Folding run = Fold(header);
        EXPECT_EQ(run.status, 2u) << c.what;
        EXPECT_EQ(run.output, c.line) << c.what;
    }
}

// An ELF64 object's fields of 64 bits are told in full where they are wrong: an alignment or an
// offset past 4 GiB is named as the object gives it, not as the 32 bits offsets are read in.
TEST(ElfFold, WideFieldsAreToldInFull) {
    std::ifstream in(std::string(PELTRAX_REAL_FIXTURES) + "/amd64/nasm-small.o", std::ios::binary);
    const Bytes object((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(object.size(), 0x40u + 2 * 64);
    // Elf64_Shdr of section 1, .flat: sh_offset at 24, sh_addralign at 48, both of 64 bits.
    const std::size_t flat = 0x40 + 64;
    const auto put64 = [](Bytes& b, std::size_t at, std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            b[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
        }
    };
    Bytes aligned = object;
    put64(aligned, flat + 48, 0x100000020);
    Bytes placed = object;
    put64(placed, flat + 24, 0x1000001C0);
    EXPECT_EQ(Fold(aligned).output,
              "in.o: not folded: .flat asks for an alignment of 4294967328 bytes, no power of two "
              "or more than the 8,192 bytes a COFF section can ask for\n");
    EXPECT_EQ(Fold(placed).output.rfind("in.o: not folded: the data of .flat (76 bytes at "
                                        "0x1000001c0) lies outside the file of ",
                                        0),
              0u);
}

// A relocation section whose sh_info names no section (0, or past the table) relocates nothing a
// linker knows: the object is refused as damaged by the fold and the checker, not folded with
// its records gone unapplied.
TEST(ElfFold, RelocationSectionThatNamesNoSectionIsDamage) {
    for (const std::uint32_t relocated : {0u, 99u}) {
        ElfFixture object = MinimalElf();
        object.symbols.push_back(ElfFixtureSymbol{"outside", 0, 0, Global});
        object.relocations = {ElfFixtureRelocation{4, 3, R32}};
        object.relocated = relocated;
        const Folding run = Fold(object);
        EXPECT_EQ(run.status, 2u) << relocated;
        EXPECT_EQ(run.output.rfind("in.o: not folded: the header of a relocation section whose "
                                   "sh_info names no section (40 bytes at 0x",
                                   0),
                  0u)
            << run.output;
        EXPECT_EQ(run.object, Text(Earlier));
        const std::string report = Check(BuildElf(object));
        EXPECT_NE(report.find("in.o: the header of a relocation section whose sh_info names no "
                              "section"),
                  std::string::npos)
            << report;
    }
}

// A relative field that shares bytes with an absolute one would have bytes that depend on the
// address the image is placed at: both are refused by the fold, and told by the checker; the
// same fields four bytes apart are folded.
TEST(ElfFold, RelativeFieldSharingBytesWithAnAbsoluteOneIsRefused) {
    ElfFixture object = MinimalElf();
    object.sections[0].data = Bytes(16, 0);
    for (const std::uint32_t relative : {2u, 4u}) {
        object.relocations = {ElfFixtureRelocation{0, 1, R32},
                              ElfFixtureRelocation{relative, 1, Pc32}};
        const Folding run = Fold(object);
        if (relative == 4) {
            EXPECT_EQ(run.status, 0u) << run.output;
            continue;
        }
        const std::string line =
            "in.o:(.flat+0x2): the relative field shares bytes with an absolute field, to which a "
            "placer adds the address: its resolved bytes would depend on where the image is "
            "placed; keep the fields apart\n";
        EXPECT_EQ(run.status, 2u);
        EXPECT_EQ(run.output.rfind(line, 0), 0u) << run.output;
        EXPECT_EQ(run.object, Text(Earlier));
        const std::string report = Check(BuildElf(object));
        EXPECT_NE(report.find("  2 relocations, 1 refused by peltrax-fold\n" + line),
                  std::string::npos)
            << report;
    }
}

// A fix-up whose value is the cut marker's, at a multiple of 4 before the cut, would cut the
// folded image there: refused by the fold and told by the checker; the value one less is folded.
TEST(ElfFold, FixUpThatWritesTheMarkerIsRefused) {
    for (const std::uint32_t addend : {0x54554332u - 8, 0x54554332u - 9}) {
        ElfFixture object = MinimalElf();
        object.sections[0].data =
            Concat({Le32(0), Le32(addend), Le32(0), Text("2CUT"), Bytes(4, 0)});
        object.symbols.push_back(ElfFixtureSymbol{"glob", 8, 1, Global});
        object.relocations = {ElfFixtureRelocation{4, 3, R32}};
        const Folding run = Fold(object);
        if (addend != 0x54554332u - 8) {
            EXPECT_EQ(run.status, 0u) << run.output;
            continue;
        }
        const std::string reason =
            "the fix-ups write the cut marker's value at .flat+0x4, inside the image of 12 bytes: "
            "the folded image would end there; keep that value out of the fields\n";
        EXPECT_EQ(run.status, 2u);
        EXPECT_EQ(run.output, "in.o: not folded: " + reason);
        EXPECT_EQ(run.object, Text(Earlier));
        const std::string report = Check(BuildElf(object));
        EXPECT_NE(report.find("  peltrax-fold refuses the object: " + reason), std::string::npos)
            << report;
    }
}

// The field must be four bytes of .flat: ending at its end passes, one byte further is refused.
TEST(ElfFold, FieldEndingAtTheSectionsEndPassesAndOneByteFurtherIsRefused) {
    ElfFixture object = MinimalElf();
    object.relocations = {ElfFixtureRelocation{12, 1, R32}};
    EXPECT_EQ(Fold(object).status, 0u);
    object.relocations = {ElfFixtureRelocation{13, 1, R32}};
    const Folding run = Fold(object);
    EXPECT_EQ(run.status, 2u);
    EXPECT_EQ(run.output.rfind("in.o:(.flat+0xd): in function 'entry': R_386_32 against '.flat' "
                               "(.flat+0x0): the 4-byte field does not lie within the bytes of "
                               ".flat",
                               0),
              0u)
        << run.output;
}

// The fold cuts .flat's bytes before it writes any field: a field over the marker at 8 would move
// the cut, so it is refused, and the checker says so in the same words. A field that ends where
// the marker begins, or begins where it ends, is folded.
TEST(ElfFold, FieldOverTheCutMarkerIsRefusedAndOneJustApartIsFolded) {
    const std::string line =
        "in.o:(.flat+0x5): the 4-byte field overlaps the cut marker at "
        ".flat+0x8, which a fix-up would change: keep the marker apart from "
        "any address\n";
    // Both kinds are tried because the fold writes a relative field itself, while an absolute one
    // is left for a later fix-up; either would change the marker's bytes.
    for (const std::uint8_t type : {R32, Pc32}) {
        ElfFixture object = MinimalElf();
        // The marker covers bytes 8 to 11. A field at 4 ends with byte 7 and one at 12 starts
        // right behind it, while the refused one at 5 reaches byte 8.
        for (const std::uint32_t field : {4u, 12u}) {
            object.relocations = {ElfFixtureRelocation{field, 1, type}};
            EXPECT_EQ(Fold(object).status, 0u) << field;
        }
        object.relocations = {ElfFixtureRelocation{5, 1, type}};
        const Folding run = Fold(object);
        EXPECT_EQ(run.status, 2u);
        EXPECT_EQ(run.output.rfind(line, 0), 0u) << run.output;
        EXPECT_EQ(run.object, Text(Earlier));
        const std::string report = Check(BuildElf(object));
        EXPECT_NE(report.find("  1 relocation, 1 refused by peltrax-fold\n" + line),
                  std::string::npos)
            << report;
    }
}

// An object whose relocations are all R_386_32: n relocations kept.
ElfFixture ManyFields(std::uint32_t count, std::uint32_t extra) {
    ElfFixture object = MinimalElf();
    object.sections[0].data = Bytes(4 * count + extra, 0);
    object.relocations.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        object.relocations.push_back(ElfFixtureRelocation{4 * i, 1, R32});
    }
    return object;
}

TEST(ElfFold, AtMost65535RelocationsAreKept) {
    const Folding fits = Fold(ManyFields(65535, 0));
    ASSERT_EQ(fits.status, 0u) << fits.output;
    EXPECT_EQ(Convert(fits.object).status, 1u);  // no marker: the warning, and a table
    // 65,535 offsets and the end mark, 4 bytes each.
    EXPECT_EQ(Convert(fits.object).table.size(), 4u * 65536);
    const Folding over = Fold(ManyFields(65536, 0));
    EXPECT_EQ(over.status, 2u);
    EXPECT_EQ(over.output,
              "in.o: not folded: 65536 relocations would remain, more than the 65,535 that a "
              "section's count holds for peltrax; split the code or its references\n");
    EXPECT_EQ(over.object, Text(Earlier));
}

// The COFF object is at most what peltrax reads: 60 bytes of headers, the section's bytes, 10
// per record, 18 per symbol (two), the string table's size field.
TEST(ElfFold, CoffObjectOfExactly2000000BytesIsWrittenAndOneMoreRefused) {
    const std::uint32_t records = 65535;
    // 655,450 bytes here. The fields take 262,140 more, which leaves 1,082,410 extra bytes to
    // reach 2,000,000. The string table is no more than its size field because the names .flat and
    // entry fit the 8 bytes a COFF record has for a name.
    const std::uint32_t overhead = 60 + 10 * records + 2 * 18 + 4;
    const Folding fits = Fold(ManyFields(records, 2000000 - overhead - 4 * records));
    ASSERT_EQ(fits.status, 0u) << fits.output;
    EXPECT_EQ(fits.object.size(), 2000000u);
    EXPECT_EQ(Convert(fits.object).status, 1u);
    // One more byte of section data, with the number of relocations still at its limit, so the
    // size alone decides.
    const Folding over = Fold(ManyFields(records, 2000000 - overhead - 4 * records + 1));
    EXPECT_EQ(over.status, 2u);
    EXPECT_EQ(over.output,
              "in.o: not folded: the COFF object would be larger than the 2,000,000 bytes peltrax "
              "reads\n");
}

// The string table's size is counted in 64 bits: 65,536 symbols that share one name of 65,535
// bytes take 2^32 bytes of names and 4 of the size field, which 32 bits wrap around to 4. Such
// an object is refused as too large, as one whose names take one byte more than what fits is.
TEST(ElfFold, StringTableThatWouldWrapAroundIsRefusedAsTooLarge) {
    ElfFixture object = MinimalElf();
    object.relocations.clear();
    object.symbols.clear();
    const std::uint32_t count = 65536;
    object.symbols.push_back(ElfFixtureSymbol{std::string(65535, 'n'), 0, 1, Global});
    for (std::uint32_t i = 1; i < count; ++i) {
        object.symbols.push_back(ElfFixtureSymbol{"", 0, 1, Global});
    }
    ElfLayout layout;
    Bytes file = BuildElf(object, &layout);
    // Every symbol names the first one's name: st_name, at the record's start.
    const std::uint32_t first = layout.symbols + 16;
    for (std::uint32_t i = 1; i < count; ++i) {
        for (std::uint32_t b = 0; b < 4; ++b) {
            file.at(first + 16 * i + b) = file.at(first + b);
        }
    }
    const Folding run = Fold(file);
    EXPECT_EQ(run.status, 2u);
    EXPECT_EQ(run.output,
              "in.o: not folded: the COFF object would be larger than the 2,000,000 bytes peltrax "
              "reads\n");
    EXPECT_EQ(run.object, Text(Earlier));
    // The checker tells the refusal the fold makes, though no relocation is refused.
    const std::string report = Check(file);
    EXPECT_NE(report.find("  no relocations\n  peltrax-fold refuses the object: the COFF object "
                          "would be larger than the 2,000,000 bytes peltrax reads\n"),
              std::string::npos)
        << report;
}

// R_386_NONE asks for nothing: the fold drops it, and neither the fold's report nor the
// checker's counts it as a relative one resolved.
TEST(ElfFold, NoneRecordsAreDroppedAndCountedApart) {
    ElfFixture object = MinimalElf();
    // Type 0 is R_386_NONE. It stands beside the minimal object's own R_386_32, which has to
    // survive as the one entry of the table.
    object.relocations.push_back(ElfFixtureRelocation{12, 1, 0});
    const Folding run = Fold(object);
    ASSERT_EQ(run.status, 0u) << run.output;
    EXPECT_EQ(run.output,
              "in.o: folded an ELF32 i386 object into COFF: 2 relocations into 1 (0 relative ones "
              "resolved, 1 R_386_NONE dropped), 2 symbols of .flat: out.obj\n");
    EXPECT_EQ(Convert(run.object).table, Table({4}));
    EXPECT_NE(Check(BuildElf(object))
                  .find("  2 relocations: peltrax-fold makes 1 of them the form "
                        "peltrax takes and resolves 0, dropping 1 R_386_NONE\n"),
              std::string::npos);
    // An offset far past .flat is never checked for R_386_NONE, and nothing is formed from it.
    object.relocations.back().offset = 0xFFFFFFF0;
    EXPECT_EQ(Fold(object).status, 0u);
}

TEST(ElfCheck, ReportsWhatTheFoldMakesOfTheObject) {
    // The data starts at 0x34, which is 52, right behind the ELF header. The section's own symbol
    // is not listed here, while the folded COFF object shows it.
    EXPECT_EQ(Check(BuildElf(MinimalElf()), "--symbols "),
              "in.o: refused with \"Source file is not COFF.\" (status 2)\n"
              "  an ELF32 i386 relocatable object: peltrax reads COFF; peltrax-fold INPUT OUTPUT "
              "writes the COFF object peltrax takes\n"
              "  section 1 '.flat': 16 bytes of data at 0x34, aligned to 4 bytes\n"
              "  cut marker at 0x8: image of 8 bytes\n"
              "  1 relocation: peltrax-fold makes 1 of them the form peltrax takes and resolves 0\n"
              "  symbol 'entry' at .flat+0x0 (global)\n");
    // The relocation stays in this object, unlike in the fold's SHT_NOBITS case, yet the expected
    // report stops at the missing data and has no line about relocations or a marker.
    ElfFixture nobits = MinimalElf();
    nobits.sections[0].type = 8;
    nobits.sections[0].size = 64;
    EXPECT_EQ(Check(BuildElf(nobits)),
              "in.o: refused with \"Source file is not COFF.\" (status 2)\n"
              "  an ELF32 i386 relocatable object: peltrax reads COFF; peltrax-fold INPUT OUTPUT "
              "writes the COFF object peltrax takes\n"
              "  section 1 '.flat': 64 bytes, holds no data (SHT_NOBITS: no bytes in the file)"
              ", aligned to 4 bytes\n"
              "in.o: .flat is SHT_NOBITS: a size but no bytes in the file, which peltrax refuses "
              "as holding no data\n");
}

// Files that are no i386 COFF object: the converter's verdict, then what the file is.
TEST(ElfCheck, OtherFilesAreNamedWithWhatToDo) {
    ElfFixture elf64 = MinimalElf();
    elf64.elfClass = 2;
    ElfFixture arm = MinimalElf();
    arm.machine = 40;
    ElfFixture x32 = MinimalElf();
    x32.machine = 62;
    ElfFixture bigEndian = MinimalElf();
    bigEndian.byteOrder = 2;
    struct Case {
        const char* what;
        Bytes file;
        std::string line;
    };
    const Case cases[] = {
        // An ELF64 object of the i386 machine is of no served target.
        {"ELF64 of EM_386", BuildElf(elf64),
         "an ELF file that is no little-endian i386 or x86-64 object, machine 3: build for i386 "
         "(nasm -f elf32, as --32, gcc -m32) or x86-64 (nasm -f elf64, as --64, gcc), then "
         "peltrax-fold"},
        {"x32 ELF", BuildElf(x32),
         "an ELF32 x86-64 object (the x32 ABI, gcc -mx32), which no converter serves: build for "
         "x86-64 (gcc -m64) or for i386 (gcc -m32), then peltrax-fold"},
        {"ARM ELF", BuildElf(arm),
         "an ELF file that is no little-endian i386 or x86-64 object, machine 40: build for i386"},
        {"big-endian ELF", BuildElf(bigEndian),
         "an ELF file that is no little-endian i386 or x86-64 object"},
        {"an archive", Text("!<arch>\nmember.o/      "),
         "an archive (!<arch>), not an object: take the object out of it (ar x) and give that"},
        {"a PE image", Concat({Text("MZ"), Bytes(62, 0)}),
         "a PE image (MZ), a linked program or library: an object is needed, the one the linker "
         "was given"},
        {"text", Text("hello"), "not an object file"},
        {"nothing", Bytes{}, "an empty file, of no bytes: not an object file"},
        {"LLVM bitcode", Concat({Text("BC"), Bytes{0xC0, 0xDE}, Bytes(16, 0)}),
         "LLVM bitcode (clang -flto), not an object file: compile without -flto"},
    };
    for (const Case& c : cases) {
        const std::string report = Check(c.file);
        EXPECT_EQ(report.rfind(
                      "in.o: refused with \"Source file is not COFF.\" (status 2)\n  " + c.line, 0),
                  0u)
            << c.what << ":\n"
            << report;
        // The fold says the same before its refusal, and the converter's verdict is unchanged.
        const Folding run = Fold(c.file);
        EXPECT_EQ(run.status, 2u) << c.what;
        EXPECT_NE(run.output.find("in.o: " + c.line), std::string::npos) << c.what << run.output;
        EXPECT_NE(run.output.find("in.o: not folded: peltrax refuses the object with \"Source "
                                  "file is not COFF.\"\n"),
                  std::string::npos)
            << c.what;
        EXPECT_EQ(Convert(c.file).output, "Source file is not COFF.\r\n") << c.what;
    }
}

}  // namespace
