// SPDX-License-Identifier: MIT
#include "elf_fixture.h"

namespace {

void Append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Pads with zeros up to a multiple of a nonzero size. The buffer's length serves as the file
// offset, so this aligns the offset only when the buffer starts at the file's beginning.
void Align(Bytes& bytes, std::size_t to) {
    while (bytes.size() % to != 0) {
        bytes.push_back(0);
    }
}

// Adds a NUL-terminated name to a string table and gives its offset.
std::uint32_t AddName(Bytes& table, const std::string& name) {
    // Offset 0 means no name, which holds because both string tables start with a single zero
    // byte.
    if (name.empty()) {
        return 0;
    }
    const std::uint32_t at = static_cast<std::uint32_t>(table.size());
    Append(table, Text(name));
    table.push_back(0);
    return at;
}

struct Header {
    std::uint32_t name, type, flags, offset, size, link, info, align, entsize;
};

// Writes the ten 32-bit words of a section header, 40 bytes. Header has nine fields; the address,
// zero here, goes between flags and offset.
Bytes SectionHeader(const Header& h) {
    return Concat({Le32(h.name), Le32(h.type), Le32(h.flags), Le32(0), Le32(h.offset), Le32(h.size),
                   Le32(h.link), Le32(h.info), Le32(h.align), Le32(h.entsize)});
}

}  // namespace

// Appends the parts in file order while collecting a Header for each, then writes the section
// table and fills in the ELF header last. The order in which headers are pushed decides the
// section indexes, so it must match the indexes computed ahead for symtab, strtab, rel and
// shstrtab.
Bytes BuildElf(const ElfFixture& object, ElfLayout* layout) {
    ElfLayout where;
    // Reserves the 52-byte ELF header, whose section table offset and count are known only at the
    // end.
    Bytes file(52, 0);
    Bytes names(1, 0);
    std::vector<Header> headers;
    for (const ElfFixtureSection& section : object.sections) {
        Align(file, 4);
        where.data.push_back(static_cast<std::uint32_t>(file.size()));
        // A section of type 8 (SHT_NOBITS) occupies no file space, so its size comes from the
        // fixture's own field and its data is not appended.
        const std::uint32_t size =
            section.type == 8 ? section.size : static_cast<std::uint32_t>(section.data.size());
        headers.push_back(Header{AddName(names, section.name), section.type, section.flags,
                                 static_cast<std::uint32_t>(file.size()), size, 0, 0, section.align,
                                 0});
        if (section.type != 8) {
            Append(file, section.data);
        }
    }
    const std::uint32_t sections = static_cast<std::uint32_t>(object.sections.size());
    // Index 0 is the null section, so the fixture's sections start at 1. With one section these
    // are 2, 3, 4 and 5. They are needed early because the symbol table's header links to a string
    // table not yet written.
    const std::uint32_t symtab = sections + 1, strtab = sections + 2, rel = sections + 3,
                        shstrtab = sections + 4;

    // The symbol table: the null symbol, then the fixture's, locals and globals as given.
    Bytes strings(1, 0);
    Align(file, 4);
    where.symbols = static_cast<std::uint32_t>(file.size());
    Append(file, Bytes(16, 0));
    // The symbol table's info field holds the index of the first non-local symbol, or one past the
    // last symbol if all are local. The upper four bits of a symbol's info are its binding, where
    // 0 is local. For the minimal object it starts at 3 and drops to 2 at "entry".
    std::uint32_t firstGlobal = 1 + static_cast<std::uint32_t>(object.symbols.size());
    for (std::size_t i = 0; i < object.symbols.size(); ++i) {
        const ElfFixtureSymbol& symbol = object.symbols[i];
        if ((symbol.info >> 4) != 0 && firstGlobal > i + 1) {
            firstGlobal = static_cast<std::uint32_t>(i + 1);
        }
        Bytes record = Concat({Le32(AddName(strings, symbol.name)), Le32(symbol.value), Le32(0),
                               Bytes{symbol.info, 0}, Bytes{0, 0}});
        // The section index is the last two bytes of the 16-byte record, which the zeros above
        // reserve.
        PutU16(record, 14, symbol.section);
        Append(file, record);
    }
    headers.push_back(Header{AddName(names, ".symtab"), 2, 0, where.symbols,
                             static_cast<std::uint32_t>(file.size()) - where.symbols, strtab,
                             firstGlobal, 4, 16});
    const std::uint32_t stringsAt = static_cast<std::uint32_t>(file.size());
    Append(file, strings);
    headers.push_back(Header{AddName(names, ".strtab"), 3, 0, stringsAt,
                             static_cast<std::uint32_t>(strings.size()), 0, 0, 1, 0});

    // The relocation section.
    Align(file, 4);
    where.relocations = static_cast<std::uint32_t>(file.size());
    where.relocationSection = rel;
    const bool rela = object.relocationType == 4;
    for (const ElfFixtureRelocation& relocation : object.relocations) {
        // The symbol index sits above the low eight bits, which hold the type: symbol 1 with type
        // 1 gives 0x101.
        Append(file,
               Concat({Le32(relocation.offset), Le32(relocation.symbol << 8 | relocation.type)}));
        // Type 4 (SHT_RELA) records carry an explicit addend, always zero here, which makes them
        // 12 bytes instead of 8.
        if (rela) {
            Append(file, Le32(0));
        }
    }
    headers.push_back(Header{AddName(names, rela ? ".rela.flat" : ".rel.flat"),
                             object.relocationType, 0, where.relocations,
                             static_cast<std::uint32_t>(file.size()) - where.relocations, symtab,
                             object.relocated, 4, rela ? 12u : 8u});

    const std::uint32_t namesAt = static_cast<std::uint32_t>(file.size());
    // This name must be added before the table is appended and measured, because the table
    // contains its own section's name.
    const std::uint32_t namesName = AddName(names, ".shstrtab");
    Append(file, names);
    headers.push_back(
        Header{namesName, 3, 0, namesAt, static_cast<std::uint32_t>(names.size()), 0, 0, 1, 0});

    Align(file, 4);
    where.sectionTable = static_cast<std::uint32_t>(file.size());
    // The null section header comes first, which is why the count in the ELF header is
    // headers.size() + 1.
    Append(file, Bytes(40, 0));
    for (const Header& header : headers) {
        Append(file, SectionHeader(header));
    }

    // The ELF header.
    file[0] = 0x7F;
    file[1] = 'E';
    file[2] = 'L';
    file[3] = 'F';
    file[4] = object.elfClass;
    file[5] = object.byteOrder;
    file[6] = 1;
    PutU16(file, 16, object.type);
    PutU16(file, 18, object.machine);
    PutU32(file, 20, 1);
    PutU32(file, 32, where.sectionTable);
    PutU16(file, 40, 52);
    PutU16(file, 46, 40);
    PutU16(file, 48, static_cast<std::uint16_t>(headers.size() + 1));
    PutU16(file, 50, static_cast<std::uint16_t>(shstrtab));
    if (layout != nullptr) {
        *layout = where;
    }
    return file;
}

ElfFixture MinimalElf() {
    ElfFixture object;
    // The field at offset 4 already holds 4, which a relocation without an explicit addend takes
    // as its addend.
    object.sections.push_back(ElfFixtureSection{
        ".flat", 1, 7, 4, Concat({Bytes{0xAA, 0xBB, 0xCC, 0xDD}, Le32(4), Text("2CUT"), Le32(0)})});
    // These become symbols 1 and 2 after the null symbol: a local section symbol, then a global
    // function (0x12 is binding 1, type 2).
    object.symbols = {ElfFixtureSymbol{"", 0, 1, 3}, ElfFixtureSymbol{"entry", 0, 1, 0x12}};
    object.relocations = {ElfFixtureRelocation{4, 1, 1}};
    return object;
}
