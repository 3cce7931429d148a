// SPDX-License-Identifier: MIT
#include "elf/reader.h"

#include "elf/elf.h"
#include "object/names.h"
#include "object/object_image.h"

namespace {

// The header of section `index`, when the whole of it lies in the file.
bool SectionAt(uint32_t index, uint32_t* header) {
    return RecordInObject(ReadU32(ElfHeader::SectionHeaders), index, ELF32_SIZEOF_SHDR, header);
}

uint32_t SectionField(uint32_t index, uint32_t field) {
    uint32_t header;
    return SectionAt(index, &header) ? ReadU32(header + field) : 0;
}

ElfFlat Damaged(ElfFlat flat, ElfDamagedPart part, uint32_t offset, uint32_t size) {
    flat.finding = ElfFindingDamaged;
    flat.damaged = part;
    flat.damagedOffset = offset;
    flat.damagedSize = size;
    return flat;
}

// The symbol table `index` names (a relocation section's sh_link), with its string table:
// both in the file, records of Elf32_Sym's size. Returns false when they are not.
bool PlaceSymbolTable(ElfFlat* flat, uint32_t index) {
    uint32_t header;
    if (index == 0 || index >= flat->sections || !SectionAt(index, &header) ||
        ReadU32(header + ElfSection::Type) != SHT_SYMTAB) {
        return false;
    }
    const uint32_t offset = ReadU32(header + ElfSection::Offset);
    const uint32_t size = ReadU32(header + ElfSection::Size);
    const uint32_t entry = ReadU32(header + ElfSection::EntrySize);
    if ((entry != ELF32_SIZEOF_SYM && entry != 0) || !InObject(offset, size)) {
        return false;
    }
    const uint32_t link = ReadU32(header + ElfSection::Link);
    uint32_t strings;
    if (link == 0 || link >= flat->sections || !SectionAt(link, &strings) ||
        ReadU32(strings + ElfSection::Type) != SHT_STRTAB) {
        return false;
    }
    flat->symbols = offset;
    flat->symbolCount = size / ELF32_SIZEOF_SYM;
    flat->strings = ReadU32(strings + ElfSection::Offset);
    flat->stringsSize = ReadU32(strings + ElfSection::Size);
    return InObject(flat->strings, flat->stringsSize);
}

// Whether a symbol table of the object holds GCC's mark of a slim LTO object.
bool MarkedSlim(const ElfFlat& flat) {
    for (uint32_t index = 1; index < flat.sections; ++index) {
        ElfFlat probe = flat;
        if (!PlaceSymbolTable(&probe, index)) {
            continue;
        }
        for (uint32_t i = 0; i < probe.symbolCount; ++i) {
            if (NameIs(ElfSymbolName(probe, probe.symbols + i * ELF32_SIZEOF_SYM),
                       GccLtoSlimMark)) {
                return true;
            }
        }
    }
    return false;
}

// The relocation sections of .flat: at most one of the kind the target uses (SHT_REL, or SHT_RELA
// with its addends), and none of the other; and the symbol table, the one the relocations name or
// else the object's first.
ElfFlat PlaceRelocations(ElfFlat flat) {
    const uint32_t kind = flat.addendInRecord ? SHT_RELA : SHT_REL;
    const uint32_t recordSize = flat.addendInRecord ? ELF32_SIZEOF_RELA : ELF32_SIZEOF_REL;
    uint32_t rel = 0;
    uint32_t firstSymbolTable = 0;
    for (uint32_t index = 1; index < flat.sections; ++index) {
        uint32_t header;
        if (!SectionAt(index, &header)) {
            return Damaged(flat, ElfDamagedSectionTable, ReadU32(ElfHeader::SectionHeaders),
                           flat.sections * ELF32_SIZEOF_SHDR);
        }
        const uint32_t type = ReadU32(header + ElfSection::Type);
        if (type == SHT_SYMTAB && firstSymbolTable == 0) {
            firstSymbolTable = index;
        }
        // A relocation section relocates the section its sh_info names: one that names none (0,
        // or past the table) is no object a linker reads, and its records, whatever they were
        // meant to relocate, would go unapplied.
        const uint32_t relocated = ReadU32(header + ElfSection::Info);
        if ((type == SHT_REL || type == SHT_RELA) &&
            (relocated == 0 || relocated >= flat.sections)) {
            return Damaged(flat, ElfDamagedRelocationTarget, header, ELF32_SIZEOF_SHDR);
        }
        if ((type != SHT_REL && type != SHT_RELA) ||
            ReadU32(header + ElfSection::Info) != flat.index) {
            continue;
        }
        if (type != kind) {
            flat.finding = ElfFindingRela;
            flat.otherSection = index;
            return flat;
        }
        if (rel != 0) {
            flat.finding = ElfFindingManyRelocationSections;
            flat.otherSection = index;
            return flat;
        }
        rel = index;
    }
    if (rel != 0) {
        uint32_t header;
        SectionAt(rel, &header);
        const uint32_t offset = ReadU32(header + ElfSection::Offset);
        const uint32_t size = ReadU32(header + ElfSection::Size);
        const uint32_t entry = ReadU32(header + ElfSection::EntrySize);
        if ((entry != recordSize && entry != 0) || size % recordSize != 0 ||
            !InObject(offset, size)) {
            return Damaged(flat, ElfDamagedRelocations, offset, size);
        }
        flat.relocations = offset;
        flat.relocationCount = size / recordSize;
        const uint32_t link = ReadU32(header + ElfSection::Link);
        if (!PlaceSymbolTable(&flat, link)) {
            return Damaged(flat, ElfDamagedSymbolTable, SectionField(link, ElfSection::Offset),
                           SectionField(link, ElfSection::Size));
        }
    } else if (firstSymbolTable != 0 && !PlaceSymbolTable(&flat, firstSymbolTable)) {
        return Damaged(flat, ElfDamagedSymbolTable,
                       SectionField(firstSymbolTable, ElfSection::Offset),
                       SectionField(firstSymbolTable, ElfSection::Size));
    }
    return flat;
}

bool PowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

}  // namespace

bool IsElf() {
    return ObjectSize >= 4 && ReadU32(0) == ElfMagic;
}

bool IsElf32() {
    return IsElf() && ObjectSize >= ELF32_SIZEOF_EHDR && ObjectImage[EI_CLASS] == ELFCLASS32 &&
           ObjectImage[EI_DATA] == ELFDATA2LSB;
}

uint16_t ElfMachine() {
    return IsElf32() ? ReadU16(ElfHeader::Machine) : 0;
}

ElfFlat ReadElfFlat(bool addendInRecord) {
    ElfFlat flat{};
    flat.addendInRecord = addendInRecord;
    if (!IsElf32()) {
        return Damaged(flat, ElfDamagedHeader, 0, ELF32_SIZEOF_EHDR);
    }
    flat.type = ReadU16(ElfHeader::Type);
    flat.machine = ReadU16(ElfHeader::Machine);
    if (flat.type != ET_REL) {
        flat.finding = ElfFindingNotRelocatable;
        return flat;
    }
    flat.sections = ReadU16(ElfHeader::SectionCount);
    const uint32_t names = ReadU16(ElfHeader::SectionNameTable);
    const uint32_t table = ReadU32(ElfHeader::SectionHeaders);
    // Objects with 65,280 sections or more give the counts in section 0, a form not read here.
    if ((flat.sections == 0 && table != 0) || names == SHN_XINDEX) {
        flat.finding = ElfFindingExtendedNumbering;
        return flat;
    }
    if (flat.sections == 0) {
        flat.finding = ElfFindingNoFlatSection;
        return flat;
    }
    if (ReadU16(ElfHeader::SectionHeaderSize) != ELF32_SIZEOF_SHDR) {
        return Damaged(flat, ElfDamagedHeader, 0, ELF32_SIZEOF_EHDR);
    }
    uint32_t last;
    if (!SectionAt(flat.sections - 1, &last)) {
        return Damaged(flat, ElfDamagedSectionTable, table, flat.sections * ELF32_SIZEOF_SHDR);
    }
    uint32_t nameHeader;
    if (names == SHN_UNDEF || names >= flat.sections || !SectionAt(names, &nameHeader) ||
        !InObject(ReadU32(nameHeader + ElfSection::Offset),
                  ReadU32(nameHeader + ElfSection::Size))) {
        return Damaged(flat, ElfDamagedNameTable, SectionField(names, ElfSection::Offset),
                       SectionField(names, ElfSection::Size));
    }
    // An object of GCC's -flto holds its code as bytecode for the link-time optimizer, which
    // only a linker with the plugin turns into machine code: whatever .flat holds then is no
    // image of the code (ld -r merges the sections with none of it).
    // A fat object holds the machine code too, and is read as any other.
    for (uint32_t index = 1; index < flat.sections; ++index) {
        if (NameBegins(ElfSectionName(index), GccLtoSectionPrefix)) {
            flat.otherSection = flat.ltoSections == 0 ? index : flat.otherSection;
            ++flat.ltoSections;
        }
    }
    if (flat.ltoSections != 0 && MarkedSlim(flat)) {
        flat.finding = ElfFindingLto;
        return flat;
    }
    flat.ltoSections = 0;
    flat.otherSection = 0;
    for (uint32_t index = 1; index < flat.sections; ++index) {
        if (NameIs(ElfSectionName(index), ".flat")) {
            flat.index = index;
            break;
        }
    }
    if (flat.index == 0) {
        flat.finding = ElfFindingNoFlatSection;
        return flat;
    }
    uint32_t header;
    SectionAt(flat.index, &header);
    flat.data = ReadU32(header + ElfSection::Offset);
    flat.size = ReadU32(header + ElfSection::Size);
    flat.alignment = ReadU32(header + ElfSection::AddressAlign);
    flat.flags = ReadU32(header + ElfSection::Flags);
    if (ReadU32(header + ElfSection::Type) == SHT_NOBITS) {
        flat.finding = ElfFindingNoData;
        return flat;
    }
    if (!InObject(flat.data, flat.size)) {
        return Damaged(flat, ElfDamagedFlatData, flat.data, flat.size);
    }
    if ((flat.flags & SHF_GROUP) != 0) {
        flat.finding = ElfFindingGroup;
        return flat;
    }
    if (flat.alignment > ElfLargestCoffAlignment ||
        (flat.alignment > 1 && !PowerOfTwo(flat.alignment))) {
        flat.finding = ElfFindingAlignment;
        return flat;
    }
    return PlaceRelocations(flat);
}

bool ElfSymbolAt(const ElfFlat& flat, uint32_t index, uint32_t* symbol) {
    return flat.symbols != 0 && index < flat.symbolCount &&
           RecordInObject(flat.symbols, index, ELF32_SIZEOF_SYM, symbol);
}

ElfRecord ReadElfRecord(const ElfFlat& flat, uint32_t index) {
    ElfRecord facts{};
    const uint32_t size = flat.addendInRecord ? ELF32_SIZEOF_RELA : ELF32_SIZEOF_REL;
    uint32_t record;
    if (index >= flat.relocationCount || !RecordInObject(flat.relocations, index, size, &record)) {
        return facts;
    }
    facts.found = true;
    facts.record = record;
    facts.fieldOffset = ReadU32(record + ElfRel::Offset);
    const uint32_t info = ReadU32(record + ElfRel::Info);
    facts.symbolIndex = info >> 8;
    facts.type = info & 0xFF;
    facts.addendInRecord = flat.addendInRecord;
    if (flat.addendInRecord) {
        facts.addend = static_cast<int32_t>(ReadU32(record + ElfRela::Addend));
    }
    return facts;
}

ElfSymbolFacts ReadElfSymbol(const ElfFlat& flat, uint32_t index) {
    ElfSymbolFacts facts{};
    uint32_t symbol;
    if (!ElfSymbolAt(flat, index, &symbol)) {
        return facts;
    }
    facts.found = true;
    facts.record = symbol;
    facts.section = ReadU16(symbol + ElfSymbol::Section);
    facts.value = ReadU32(symbol + ElfSymbol::Value);
    facts.type = ObjectImage[symbol + ElfSymbol::Info] & 0xF;
    facts.binding = ObjectImage[symbol + ElfSymbol::Info] >> 4;
    return facts;
}

NameRange ElfSectionName(uint32_t index) {
    const uint32_t names = ReadU16(ElfHeader::SectionNameTable);
    uint32_t header;
    uint32_t nameHeader;
    if (!SectionAt(index, &header) || !SectionAt(names, &nameHeader)) {
        return NoName;
    }
    return TableEntry(ReadU32(nameHeader + ElfSection::Offset),
                      ReadU32(nameHeader + ElfSection::Size), ReadU32(header + ElfSection::Name));
}

NameRange ElfSymbolName(const ElfFlat& flat, uint32_t symbol) {
    if (!InObject(symbol, ELF32_SIZEOF_SYM)) {
        return NoName;
    }
    const uint16_t section = ReadU16(symbol + ElfSymbol::Section);
    if ((ObjectImage[symbol + ElfSymbol::Info] & 0xF) == STT_SECTION && section < SHN_LORESERVE &&
        section < flat.sections) {
        return ElfSectionName(section);
    }
    return TableEntry(flat.strings, flat.stringsSize, ReadU32(symbol + ElfSymbol::Name));
}

bool ElfFlatSymbol(const ElfFlat& flat, uint32_t symbol) {
    if (flat.index == 0 || !InObject(symbol, ELF32_SIZEOF_SYM) ||
        ReadU16(symbol + ElfSymbol::Section) != flat.index) {
        return false;
    }
    const unsigned char type = ObjectImage[symbol + ElfSymbol::Info] & 0xF;
    if (type == STT_SECTION || type == STT_FILE) {
        return false;
    }
    const NameRange name = ElfSymbolName(flat, symbol);
    return name.found && name.length != 0;
}

uint32_t ElfConstructorSection(const ElfFlat& flat) {
    for (uint32_t index = 1; index < flat.sections; ++index) {
        const uint32_t type = SectionField(index, ElfSection::Type);
        const NameRange name = ElfSectionName(index);
        const bool constructors = type == SHT_INIT_ARRAY || type == SHT_FINI_ARRAY ||
                                  type == SHT_PREINIT_ARRAY || NameBegins(name, ".ctors") ||
                                  NameBegins(name, ".dtors");
        if (constructors && SectionField(index, ElfSection::Size) != 0) {
            return index;
        }
    }
    return 0;
}

uint32_t ElfSectionSize(uint32_t index) {
    return SectionField(index, ElfSection::Size);
}

uint32_t ElfSectionFlags(uint32_t index) {
    return SectionField(index, ElfSection::Flags);
}

bool ElfSymbolGlobal(uint32_t symbol) {
    return InObject(symbol, ELF32_SIZEOF_SYM) &&
           (ObjectImage[symbol + ElfSymbol::Info] >> 4) != STB_LOCAL;
}
