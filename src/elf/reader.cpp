// SPDX-License-Identifier: MIT
#include "elf/reader.h"

#include "elf/elf.h"
#include "object/object_image.h"

namespace {

// The header of section `index`, when the whole of it lies in the file.
bool SectionAt(uint32_t index, uint32_t* header) {
    // e_shoff is read afresh from the file, so this works before any ElfFlat is filled in. The
    // header is handed back as a file offset, to which callers add an ElfSection field offset.
    return RecordInObject(ReadU32(ElfHeader::SectionHeaders), index, ELF32_SIZEOF_SHDR, header);
}

// Made for the damage reports, which ask about an index that has just proved bad. An unreadable
// header gives 0, which cannot be told from a field that holds 0.
uint32_t SectionField(uint32_t index, uint32_t field) {
    uint32_t header;
    return SectionAt(index, &header) ? ReadU32(header + field) : 0;
}

// The NUL-terminated entry at `entry` of a string table of `size` bytes at `table`, which must
// end within the table and the file.
ElfName TableEntry(uint32_t table, uint32_t size, uint32_t entry) {
    // The table is checked against the file first, so an entry below its size is inside the file
    // too. An empty table fails here, since no entry is below 0.
    if (!InObject(table, size) || entry >= size) {
        return ElfName{false, 0, 0};
    }
    uint32_t length = 0;
    while (entry + length < size && ObjectImage[table + entry + length] != 0) {
        ++length;
    }
    // The scan ran to the end of the table without a NUL. With a size of 6 and an entry at 1, the
    // five bytes ".flat" give length 5 and 1 + 5 is 6, so the name is refused although its letters
    // match.
    if (entry + length == size) {
        return ElfName{false, 0, 0};
    }
    return ElfName{true, table + entry, length};
}

// The length is compared first, 5 without the NUL, so ".flat2" and ".fla" fail before any byte is
// read and the loop stays within both names.
bool NameIsFlat(ElfName name) {
    static const char flat[] = ".flat";
    if (!name.found || name.length != sizeof flat - 1) {
        return false;
    }
    for (uint32_t i = 0; i < name.length; ++i) {
        if (ObjectImage[name.offset + i] != static_cast<unsigned char>(flat[i])) {
            return false;
        }
    }
    return true;
}

// The record is taken and returned by value, so what was read before the damage stays in it for
// the caller to report.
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
    // Section 0 is the null section, so a sh_link of 0 means that no table is named.
    if (index == 0 || index >= flat->sections || !SectionAt(index, &header) ||
        ReadU32(header + ElfSection::Type) != SHT_SYMTAB) {
        return false;
    }
    const uint32_t offset = ReadU32(header + ElfSection::Offset);
    const uint32_t size = ReadU32(header + ElfSection::Size);
    const uint32_t entry = ReadU32(header + ElfSection::EntrySize);
    // An entry size of 0 is accepted and read as 16-byte records. The count below is rounded down:
    // a table of 40 bytes gives 2 symbols.
    if ((entry != ELF32_SIZEOF_SYM && entry != 0) || !InObject(offset, size)) {
        return false;
    }
    const uint32_t link = ReadU32(header + ElfSection::Link);
    uint32_t strings;
    if (link == 0 || link >= flat->sections || !SectionAt(link, &strings) ||
        ReadU32(strings + ElfSection::Type) != SHT_STRTAB) {
        return false;
    }
    // These fields are set before the string table is checked, so they can be filled in even when
    // false is returned. Callers must then go by the finding, not by the fields.
    flat->symbols = offset;
    flat->symbolCount = size / ELF32_SIZEOF_SYM;
    flat->strings = ReadU32(strings + ElfSection::Offset);
    flat->stringsSize = ReadU32(strings + ElfSection::Size);
    return InObject(flat->strings, flat->stringsSize);
}

// The relocation sections of .flat: at most one SHT_REL, and no SHT_RELA; and the symbol table,
// the one the relocations name or else the object's first.
ElfFlat PlaceRelocations(ElfFlat flat) {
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
        // sh_info tells which section the records relocate. Those for other sections, debug data
        // for example, are passed over and cannot keep the object from being folded.
        if ((type != SHT_REL && type != SHT_RELA) ||
            ReadU32(header + ElfSection::Info) != flat.index) {
            continue;
        }
        if (type == SHT_RELA) {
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
        // The result needs no test, because the loop above has already found this header in the
        // file.
        SectionAt(rel, &header);
        const uint32_t offset = ReadU32(header + ElfSection::Offset);
        const uint32_t size = ReadU32(header + ElfSection::Size);
        const uint32_t entry = ReadU32(header + ElfSection::EntrySize);
        if ((entry != ELF32_SIZEOF_REL && entry != 0) || size % ELF32_SIZEOF_REL != 0 ||
            !InObject(offset, size)) {
            return Damaged(flat, ElfDamagedRelocations, offset, size);
        }
        flat.relocations = offset;
        flat.relocationCount = size / ELF32_SIZEOF_REL;
        // The symbol indexes in the records count within the table that this section links to, so
        // that table is used and not simply the first one.
        const uint32_t link = ReadU32(header + ElfSection::Link);
        if (!PlaceSymbolTable(&flat, link)) {
            return Damaged(flat, ElfDamagedSymbolTable, SectionField(link, ElfSection::Offset),
                           SectionField(link, ElfSection::Size));
        }
    } else if (firstSymbolTable != 0 && !PlaceSymbolTable(&flat, firstSymbolTable)) {
        // Without relocations the symbols of .flat still need their names, so a bad table is
        // damage here as well. An object with no symbol table passes, with symbols and symbolCount
        // left at 0.
        return Damaged(flat, ElfDamagedSymbolTable,
                       SectionField(firstSymbolTable, ElfSection::Offset),
                       SectionField(firstSymbolTable, ElfSection::Size));
    }
    return flat;
}

// Taking away 1 and masking clears the lowest set bit: 4096 & 4095 is 0, but 12 & 11 is 8. Zero
// would pass that test and is excluded by itself.
bool PowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// What a relocation type asks for, apart from where its symbol is.
ElfRefusal TypeRefusal(unsigned char type) {
    switch (type) {
    case R_386_32:
    case R_386_PC32:
    case R_386_PLT32:
    case R_386_NONE:
        // R_386_PLT32 stands with R_386_PC32 because a call to a target within .flat needs no PLT
        // entry and resolves to the same distance. R_386_NONE is told apart later, in
        // JudgeElfRelocation.
        return ElfRefusedNothing;
    case R_386_GOT32:
    case R_386_GOT32X:
    case R_386_GOTOFF:
    case R_386_GOTPC:
    case R_386_32PLT:
        return ElfRefusedPic;
    case R_386_TLS_TPOFF:
    case R_386_TLS_IE:
    case R_386_TLS_GOTIE:
    case R_386_TLS_LE:
    case R_386_TLS_GD:
    case R_386_TLS_LDM:
    case R_386_TLS_GD_32:
    case R_386_TLS_GD_PUSH:
    case R_386_TLS_GD_CALL:
    case R_386_TLS_GD_POP:
    case R_386_TLS_LDM_32:
    case R_386_TLS_LDM_PUSH:
    case R_386_TLS_LDM_CALL:
    case R_386_TLS_LDM_POP:
    case R_386_TLS_LDO_32:
    case R_386_TLS_IE_32:
    case R_386_TLS_LE_32:
    case R_386_TLS_DTPMOD32:
    case R_386_TLS_DTPOFF32:
    case R_386_TLS_TPOFF32:
    case R_386_TLS_GOTDESC:
    case R_386_TLS_DESC_CALL:
    case R_386_TLS_DESC:
        return ElfRefusedTls;
    case R_386_16:
    case R_386_PC16:
    case R_386_8:
    case R_386_PC8:
        return ElfRefusedNarrow;
    case R_386_COPY:
    case R_386_GLOB_DAT:
    case R_386_JMP_SLOT:
    case R_386_RELATIVE:
    case R_386_IRELATIVE:
        return ElfRefusedLinked;
    default:
        return ElfRefusedUnknownType;
    }
}

// SHN_ABS and SHN_COMMON are themselves above SHN_LORESERVE, so they must be tested before the
// range check, which would otherwise take 0xFFF1 for a section that does not exist.
ElfHome HomeOf(const ElfFlat& flat, uint16_t section) {
    if (section == SHN_UNDEF) {
        return ElfHomeUndefined;
    }
    if (section == SHN_ABS) {
        return ElfHomeAbsolute;
    }
    if (section == SHN_COMMON) {
        return ElfHomeCommon;
    }
    if (section >= SHN_LORESERVE || section >= flat.sections) {
        return ElfHomeNoSection;
    }
    return section == flat.index ? ElfHomeFlat : ElfHomeOtherSection;
}

// Turns the place of the symbol into a reason, once the type has raised no objection. An index
// past the symbol table leaves the switch and is refused as damaged.
ElfRefusal HomeRefusal(ElfHome home) {
    switch (home) {
    case ElfHomeFlat:
        return ElfRefusedNothing;
    case ElfHomeUndefined:
        return ElfRefusedUndefined;
    case ElfHomeOtherSection:
        return ElfRefusedOtherSection;
    case ElfHomeAbsolute:
        return ElfRefusedAbsolute;
    case ElfHomeCommon:
        return ElfRefusedCommon;
    case ElfHomeNoSection:
        return ElfRefusedNoSection;
    case ElfHomeIndexPastTable:
        break;
    }
    return ElfRefusedDamagedSymbol;
}

}  // namespace

// The size comes first because the magic number takes four bytes; a shorter file is simply no ELF
// file.
bool IsElf() {
    return ObjectSize >= 4 && ReadU32(0) == ElfMagic;
}

// The tests run from left to right, so the whole 52-byte header is known to be there before the
// class, byte order and machine are read from it.
bool IsElf32I386() {
    return IsElf() && ObjectSize >= ELF32_SIZEOF_EHDR && ObjectImage[EI_CLASS] == ELFCLASS32 &&
           ObjectImage[EI_DATA] == ELFDATA2LSB && ReadU16(ElfHeader::Machine) == EM_386;
}

ElfFlat ReadElfFlat() {
    // Everything starts at zero, which means no finding, no .flat and no symbol table. Each step
    // below fills in its own fields or returns with a finding, so fields of later steps stay 0.
    ElfFlat flat{};
    if (!IsElf32I386()) {
        return Damaged(flat, ElfDamagedHeader, 0, ELF32_SIZEOF_EHDR);
    }
    flat.type = ReadU16(ElfHeader::Type);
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
    // Only an object with neither a count nor a table gets here, as the extended form was sorted
    // out above. Returning now also keeps sections - 1 from wrapping below.
    if (flat.sections == 0) {
        flat.finding = ElfFindingNoFlatSection;
        return flat;
    }
    // SectionAt steps by a fixed 40 bytes, so any other header size would make every section after
    // the first be read from the wrong place.
    if (ReadU16(ElfHeader::SectionHeaderSize) != ELF32_SIZEOF_SHDR) {
        return Damaged(flat, ElfDamagedHeader, 0, ELF32_SIZEOF_EHDR);
    }
    uint32_t last;
    // Headers follow one another, so when the last one lies in the file the earlier ones do too.
    // Later calls with an index below sections rely on this.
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
    // The first section with the name is taken. One whose name cannot be read does not match and
    // is passed over, without making the object damaged.
    for (uint32_t index = 1; index < flat.sections; ++index) {
        if (NameIsFlat(ElfSectionName(index))) {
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
    // This comes before the check against the file, since the offset and size of an SHT_NOBITS
    // section describe no bytes there and could be taken for damage.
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

// Zero can stand for no table because offset 0 of the file holds the ELF header, never symbols.
bool ElfSymbolAt(const ElfFlat& flat, uint32_t index, uint32_t* symbol) {
    return flat.symbols != 0 && index < flat.symbolCount &&
           RecordInObject(flat.symbols, index, ELF32_SIZEOF_SYM, symbol);
}

// Starts from a refusal as damaged and changes it only as facts are read, so an early return still
// gives a full verdict. The type is judged first, then the symbol's place, then the field's; the
// first objection is the one kept.
ElfRelocationFacts JudgeElfRelocation(const ElfFlat& flat, uint32_t index) {
    ElfRelocationFacts facts{};
    facts.home = ElfHomeIndexPastTable;
    facts.action = ElfRefused;
    facts.refusal = ElfRefusedDamagedSymbol;
    uint32_t record;
    if (index >= flat.relocationCount ||
        !RecordInObject(flat.relocations, index, ELF32_SIZEOF_REL, &record)) {
        return facts;
    }
    facts.record = record;
    facts.fieldOffset = ReadU32(record + ElfRel::Offset);
    const uint32_t info = ReadU32(record + ElfRel::Info);
    // An info of 0x00000502 gives symbol 5 and type 2, R_386_PC32; the cast keeps only the low 8
    // bits.
    facts.symbolIndex = info >> 8;
    facts.type = static_cast<unsigned char>(info);
    uint32_t symbol;
    // A symbol that cannot be read does not end the judgement: home stays ElfHomeIndexPastTable,
    // and the type may still decide. An R_386_NONE with a bad index is dropped, not refused.
    if (ElfSymbolAt(flat, facts.symbolIndex, &symbol)) {
        facts.symbol = symbol;
        facts.section = ReadU16(symbol + ElfSymbol::Section);
        facts.value = ReadU32(symbol + ElfSymbol::Value);
        facts.symbolType = ObjectImage[symbol + ElfSymbol::Info] & 0xF;
        facts.home = HomeOf(flat, facts.section);
    }
    // What the type asks for decides first: a GOT reference or a 16-bit field is refused
    // wherever its symbol is, and R_386_NONE asks for nothing at all.
    facts.refusal = TypeRefusal(facts.type);
    if (facts.refusal == ElfRefusedNothing && facts.type == R_386_NONE) {
        facts.action = ElfDropNone;
        return facts;
    }
    if (facts.refusal == ElfRefusedNothing) {
        facts.refusal = HomeRefusal(facts.home);
    }
    // The size is tested first because size - 4 would wrap below 4. Comparing this way round also
    // avoids fieldOffset + 4, which could overflow for an offset near the top of the range.
    if (facts.refusal == ElfRefusedNothing &&
        (flat.size < 4 || facts.fieldOffset > flat.size - 4)) {
        facts.refusal = ElfRefusedFieldOutside;
    }
    // The distance between two places in .flat is the same wherever the image is loaded, so
    // relative fields can be settled for good. An R_386_32 field holds an address and still needs
    // the load-address fix-up.
    if (facts.refusal == ElfRefusedNothing) {
        facts.action = facts.type == R_386_32 ? ElfFoldAbsolute : ElfResolveRelative;
    }
    return facts;
}

ElfName ElfSectionName(uint32_t index) {
    const uint32_t names = ReadU16(ElfHeader::SectionNameTable);
    uint32_t header;
    uint32_t nameHeader;
    // Both headers are found from the file alone, which lets ReadElfFlat call this while it is
    // still looking for .flat.
    if (!SectionAt(index, &header) || !SectionAt(names, &nameHeader)) {
        return ElfName{false, 0, 0};
    }
    return TableEntry(ReadU32(nameHeader + ElfSection::Offset),
                      ReadU32(nameHeader + ElfSection::Size), ReadU32(header + ElfSection::Name));
}

ElfName ElfSymbolName(const ElfFlat& flat, uint32_t symbol) {
    if (!InObject(symbol, ELF32_SIZEOF_SYM)) {
        return ElfName{false, 0, 0};
    }
    const uint16_t section = ReadU16(symbol + ElfSymbol::Section);
    // Reserved indexes and those past the table name no section, so such a symbol falls through to
    // its own entry in the string table.
    if ((ObjectImage[symbol + ElfSymbol::Info] & 0xF) == STT_SECTION && section < SHN_LORESERVE &&
        section < flat.sections) {
        return ElfSectionName(section);
    }
    return TableEntry(flat.strings, flat.stringsSize, ReadU32(symbol + ElfSymbol::Name));
}

bool ElfFlatSymbol(const ElfFlat& flat, uint32_t symbol) {
    // Without the test for index 0, an object with no .flat would claim its undefined symbols,
    // whose section is also 0.
    if (flat.index == 0 || !InObject(symbol, ELF32_SIZEOF_SYM) ||
        ReadU16(symbol + ElfSymbol::Section) != flat.index) {
        return false;
    }
    const unsigned char type = ObjectImage[symbol + ElfSymbol::Info] & 0xF;
    if (type == STT_SECTION || type == STT_FILE) {
        return false;
    }
    const ElfName name = ElfSymbolName(flat, symbol);
    // A symbol without a name can be found with length 0, when its entry is an empty string, so
    // both tests are needed.
    return name.found && name.length != 0;
}

// The binding is the upper half of st_info: 0x12 is binding 1, global, and type 2, a function. An
// offset outside the file gives false, the same answer as a local symbol.
bool ElfSymbolGlobal(uint32_t symbol) {
    return InObject(symbol, ELF32_SIZEOF_SYM) &&
           (ObjectImage[symbol + ElfSymbol::Info] >> 4) != STB_LOCAL;
}
