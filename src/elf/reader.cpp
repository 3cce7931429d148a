// SPDX-License-Identifier: MIT
#include "elf/reader.h"

#include "elf/elf.h"
#include "object/names.h"
#include "object/object_image.h"

namespace {

// Where each class keeps the fields the reader reads, and how wide the ones of addresses,
// offsets and sizes are: the one place that tells ELF32 and ELF64 apart. Every other routine
// reads a field through the layout of the object's own class.
struct ElfLayout {
    unsigned char elfClass;
    bool wide;  // addresses, offsets and sizes of 64 bits
    uint32_t headerSize;
    uint32_t sectionTable;  // e_shoff
    uint32_t sectionHeaderSize;
    uint32_t sectionCount;
    uint32_t sectionNameTable;
    uint32_t shdrSize;
    uint32_t symSize;
    uint32_t relSize;
    uint32_t relaSize;
    // Elf_Shdr.
    uint32_t sectionName, sectionType, sectionFlags, sectionOffset, sectionSize, sectionLink,
        sectionInfo, sectionAlign, sectionEntrySize;
    // Elf_Sym.
    uint32_t symbolName, symbolValue, symbolInfo, symbolSection, symbolSize;
    // Elf_Rel and Elf_Rela.
    uint32_t relocationInfo, relocationAddend;
};

constexpr ElfLayout Elf32Layout{
    ELFCLASS32,
    false,
    ELF32_SIZEOF_EHDR,
    ElfHeader::SectionHeaders,
    ElfHeader::SectionHeaderSize,
    ElfHeader::SectionCount,
    ElfHeader::SectionNameTable,
    ELF32_SIZEOF_SHDR,
    ELF32_SIZEOF_SYM,
    ELF32_SIZEOF_REL,
    ELF32_SIZEOF_RELA,
    ElfSection::Name,
    ElfSection::Type,
    ElfSection::Flags,
    ElfSection::Offset,
    ElfSection::Size,
    ElfSection::Link,
    ElfSection::Info,
    ElfSection::AddressAlign,
    ElfSection::EntrySize,
    ElfSymbol::Name,
    ElfSymbol::Value,
    ElfSymbol::Info,
    ElfSymbol::Section,
    ElfSymbol::Size,
    ElfRel::Info,
    ElfRela::Addend,
};

constexpr ElfLayout Elf64Layout{
    ELFCLASS64,
    true,
    ELF64_SIZEOF_EHDR,
    Elf64Header::SectionHeaders,
    Elf64Header::SectionHeaderSize,
    Elf64Header::SectionCount,
    Elf64Header::SectionNameTable,
    ELF64_SIZEOF_SHDR,
    ELF64_SIZEOF_SYM,
    ELF64_SIZEOF_REL,
    ELF64_SIZEOF_RELA,
    Elf64Section::Name,
    Elf64Section::Type,
    Elf64Section::Flags,
    Elf64Section::Offset,
    Elf64Section::Size,
    Elf64Section::Link,
    Elf64Section::Info,
    Elf64Section::AddressAlign,
    Elf64Section::EntrySize,
    Elf64Symbol::Name,
    Elf64Symbol::Value,
    Elf64Symbol::Info,
    Elf64Symbol::Section,
    Elf64Symbol::Size,
    Elf64Rela::Info,
    Elf64Rela::Addend,
};
static_assert(ElfHeader::Type == 16 && ElfHeader::Machine == 18,
              "e_type and e_machine stand at the same offsets in both classes");

// The layout of the object's class: ELF64's for an object that says so, ELF32's for any other,
// whose reads then fail the checks of the routines that read it.
const ElfLayout& Layout() {
    return ObjectSize > EI_CLASS && ObjectImage[EI_CLASS] == ELFCLASS64 ? Elf64Layout : Elf32Layout;
}

// A field of an address, an offset or a size, at `offset` of the object, in full: for the values
// that may be wide (a symbol's value, a field's offset) and for what a damage report tells.
uint64_t ReadWideWord(uint32_t offset) {
    return Layout().wide ? ReadU64(offset) : ReadU32(offset);
}

// The same field narrowed to the 32 bits that offsets in the largest object the tool reads
// need: a value past them reads as 0xFFFFFFFF, which no range check of the object passes.
uint32_t ReadWord(uint32_t offset) {
    const uint64_t value = ReadWideWord(offset);
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// The header of section `index`, when the whole of it lies in the file.
bool SectionAt(uint32_t index, uint32_t* header) {
    const ElfLayout& layout = Layout();
    return RecordInObject(ReadWord(layout.sectionTable), index, layout.shdrSize, header);
}

// The fields of a section header, by the layout's offsets.
uint32_t SectionType(uint32_t header) {
    return ReadU32(header + Layout().sectionType);
}
uint32_t SectionOffset(uint32_t header) {
    return ReadWord(header + Layout().sectionOffset);
}
uint32_t SectionSize(uint32_t header) {
    return ReadWord(header + Layout().sectionSize);
}
uint32_t SectionLink(uint32_t header) {
    return ReadU32(header + Layout().sectionLink);
}
uint32_t SectionInfo(uint32_t header) {
    return ReadU32(header + Layout().sectionInfo);
}
uint32_t SectionEntrySize(uint32_t header) {
    return ReadWord(header + Layout().sectionEntrySize);
}
// The flags the tool reads are all in the low 32 bits, in either class.
uint32_t SectionFlags(uint32_t header) {
    return ReadU32(header + Layout().sectionFlags);
}
uint64_t SectionAlign(uint32_t header) {
    return ReadWideWord(header + Layout().sectionAlign);
}

// An offset and a size in full, for a damage report to tell what the object says.
uint64_t SectionOffsetInFull(uint32_t header) {
    return ReadWideWord(header + Layout().sectionOffset);
}
uint64_t SectionSizeInFull(uint32_t header) {
    return ReadWideWord(header + Layout().sectionSize);
}

uint32_t SectionField(uint32_t index, uint32_t (*field)(uint32_t)) {
    uint32_t header;
    return SectionAt(index, &header) ? field(header) : 0;
}
uint64_t SectionFieldInFull(uint32_t index, uint64_t (*field)(uint32_t)) {
    uint32_t header;
    return SectionAt(index, &header) ? field(header) : 0;
}

ElfFlat Damaged(ElfFlat flat, ElfDamagedPart part, uint64_t offset, uint64_t size) {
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
        SectionType(header) != SHT_SYMTAB) {
        return false;
    }
    const uint32_t offset = SectionOffset(header);
    const uint32_t size = SectionSize(header);
    const uint32_t entry = SectionEntrySize(header);
    if ((entry != Layout().symSize && entry != 0) || !InObject(offset, size)) {
        return false;
    }
    const uint32_t link = SectionLink(header);
    uint32_t strings;
    if (link == 0 || link >= flat->sections || !SectionAt(link, &strings) ||
        SectionType(strings) != SHT_STRTAB) {
        return false;
    }
    flat->symbols = offset;
    flat->symbolCount = size / Layout().symSize;
    flat->strings = SectionOffset(strings);
    flat->stringsSize = SectionSize(strings);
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
            if (NameIs(ElfSymbolName(probe, probe.symbols + i * Layout().symSize),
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
    const uint32_t recordSize = flat.addendInRecord ? Layout().relaSize : Layout().relSize;
    uint32_t rel = 0;
    uint32_t firstSymbolTable = 0;
    for (uint32_t index = 1; index < flat.sections; ++index) {
        uint32_t header;
        if (!SectionAt(index, &header)) {
            return Damaged(flat, ElfDamagedSectionTable, ReadWideWord(Layout().sectionTable),
                           flat.sections * Layout().shdrSize);
        }
        const uint32_t type = SectionType(header);
        if (type == SHT_SYMTAB && firstSymbolTable == 0) {
            firstSymbolTable = index;
        }
        // A relocation section relocates the section its sh_info names: one that names none (0,
        // or past the table) is no object a linker reads, and its records, whatever they were
        // meant to relocate, would go unapplied.
        const uint32_t relocated = SectionInfo(header);
        if ((type == SHT_REL || type == SHT_RELA) &&
            (relocated == 0 || relocated >= flat.sections)) {
            return Damaged(flat, ElfDamagedRelocationTarget, header, Layout().shdrSize);
        }
        if ((type != SHT_REL && type != SHT_RELA) || SectionInfo(header) != flat.index) {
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
        const uint32_t offset = SectionOffset(header);
        const uint32_t size = SectionSize(header);
        const uint32_t entry = SectionEntrySize(header);
        if ((entry != recordSize && entry != 0) || size % recordSize != 0 ||
            !InObject(offset, size)) {
            return Damaged(flat, ElfDamagedRelocations, SectionOffsetInFull(header),
                           SectionSizeInFull(header));
        }
        flat.relocations = offset;
        flat.relocationCount = size / recordSize;
        const uint32_t link = SectionLink(header);
        if (!PlaceSymbolTable(&flat, link)) {
            return Damaged(flat, ElfDamagedSymbolTable,
                           SectionFieldInFull(link, SectionOffsetInFull),
                           SectionFieldInFull(link, SectionSizeInFull));
        }
    } else if (firstSymbolTable != 0 && !PlaceSymbolTable(&flat, firstSymbolTable)) {
        return Damaged(flat, ElfDamagedSymbolTable,
                       SectionFieldInFull(firstSymbolTable, SectionOffsetInFull),
                       SectionFieldInFull(firstSymbolTable, SectionSizeInFull));
    }
    return flat;
}

bool PowerOfTwo(uint64_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

}  // namespace

// The size comes first because the magic number takes four bytes; a shorter file is simply no ELF
// file.
bool IsElf() {
    return ObjectSize >= 4 && ReadU32(0) == ElfMagic;
}

bool IsElfObject() {
    return IsElf() && ObjectSize >= Layout().headerSize &&
           (ObjectImage[EI_CLASS] == ELFCLASS32 || ObjectImage[EI_CLASS] == ELFCLASS64) &&
           ObjectImage[EI_DATA] == ELFDATA2LSB;
}

unsigned char ElfClass() {
    return IsElfObject() ? ObjectImage[EI_CLASS] : 0;
}

uint16_t ElfMachine() {
    return IsElfObject() ? ReadU16(ElfHeader::Machine) : 0;
}

ElfFlat ReadElfFlat(bool addendInRecord) {
    ElfFlat flat{};
    flat.addendInRecord = addendInRecord;
    const ElfLayout& layout = Layout();
    if (!IsElfObject()) {
        return Damaged(flat, ElfDamagedHeader, 0, layout.headerSize);
    }
    flat.type = ReadU16(ElfHeader::Type);
    flat.machine = ReadU16(ElfHeader::Machine);
    if (flat.type != ET_REL) {
        flat.finding = ElfFindingNotRelocatable;
        return flat;
    }
    flat.sections = ReadU16(layout.sectionCount);
    const uint32_t names = ReadU16(layout.sectionNameTable);
    const uint32_t table = ReadWord(layout.sectionTable);
    // Objects with 65,280 sections or more give the counts in section 0, a form not read here.
    if ((flat.sections == 0 && table != 0) || names == SHN_XINDEX) {
        flat.finding = ElfFindingExtendedNumbering;
        return flat;
    }
    if (flat.sections == 0) {
        flat.finding = ElfFindingNoFlatSection;
        return flat;
    }
    if (ReadU16(layout.sectionHeaderSize) != layout.shdrSize) {
        return Damaged(flat, ElfDamagedHeader, 0, layout.headerSize);
    }
    uint32_t last;
    if (!SectionAt(flat.sections - 1, &last)) {
        return Damaged(flat, ElfDamagedSectionTable, ReadWideWord(layout.sectionTable),
                       flat.sections * Layout().shdrSize);
    }
    uint32_t nameHeader;
    if (names == SHN_UNDEF || names >= flat.sections || !SectionAt(names, &nameHeader) ||
        !InObject(SectionOffset(nameHeader), SectionSize(nameHeader))) {
        return Damaged(flat, ElfDamagedNameTable, SectionFieldInFull(names, SectionOffsetInFull),
                       SectionFieldInFull(names, SectionSizeInFull));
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
    flat.data = SectionOffset(header);
    flat.size = SectionSize(header);
    flat.alignment = SectionAlign(header);
    flat.flags = SectionFlags(header);
    if (SectionType(header) == SHT_NOBITS) {
        flat.finding = ElfFindingNoData;
        return flat;
    }
    if (!InObject(flat.data, flat.size)) {
        return Damaged(flat, ElfDamagedFlatData, SectionOffsetInFull(header),
                       SectionSizeInFull(header));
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
           RecordInObject(flat.symbols, index, Layout().symSize, symbol);
}

ElfRecord ReadElfRecord(const ElfFlat& flat, uint32_t index) {
    ElfRecord facts{};
    const uint32_t size = flat.addendInRecord ? Layout().relaSize : Layout().relSize;
    uint32_t record;
    if (index >= flat.relocationCount || !RecordInObject(flat.relocations, index, size, &record)) {
        return facts;
    }
    facts.found = true;
    facts.record = record;
    const ElfLayout& layout = Layout();
    facts.fieldOffset = ReadWideWord(record + ElfRel::Offset);
    // r_info: the symbol index above the type, in 24 and 8 bits of ELF32, 32 and 32 of ELF64.
    if (layout.wide) {
        const uint64_t info = ReadU64(record + layout.relocationInfo);
        facts.symbolIndex = static_cast<uint32_t>(info >> 32);
        facts.type = static_cast<uint32_t>(info);
    } else {
        const uint32_t info = ReadU32(record + layout.relocationInfo);
        facts.symbolIndex = info >> 8;
        facts.type = info & 0xFF;
    }
    facts.addendInRecord = flat.addendInRecord;
    if (flat.addendInRecord) {
        facts.addend = layout.wide
                           ? static_cast<int64_t>(ReadU64(record + layout.relocationAddend))
                           : static_cast<int32_t>(ReadU32(record + layout.relocationAddend));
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
    const ElfLayout& layout = Layout();
    facts.section = ReadU16(symbol + layout.symbolSection);
    facts.value = ReadWideWord(symbol + layout.symbolValue);
    facts.size = ReadWideWord(symbol + layout.symbolSize);
    facts.type = ObjectImage[symbol + layout.symbolInfo] & 0xF;
    facts.binding = ObjectImage[symbol + layout.symbolInfo] >> 4;
    return facts;
}

NameRange ElfSectionName(uint32_t index) {
    const uint32_t names = ReadU16(Layout().sectionNameTable);
    uint32_t header;
    uint32_t nameHeader;
    if (!SectionAt(index, &header) || !SectionAt(names, &nameHeader)) {
        return NoName;
    }
    return TableEntry(SectionOffset(nameHeader), SectionSize(nameHeader),
                      ReadU32(header + Layout().sectionName));
}

NameRange ElfSymbolName(const ElfFlat& flat, uint32_t symbol) {
    if (!InObject(symbol, Layout().symSize)) {
        return NoName;
    }
    const ElfLayout& layout = Layout();
    const uint16_t section = ReadU16(symbol + layout.symbolSection);
    if ((ObjectImage[symbol + layout.symbolInfo] & 0xF) == STT_SECTION && section < SHN_LORESERVE &&
        section < flat.sections) {
        return ElfSectionName(section);
    }
    return TableEntry(flat.strings, flat.stringsSize, ReadU32(symbol + layout.symbolName));
}

bool ElfFlatSymbol(const ElfFlat& flat, uint32_t symbol) {
    if (flat.index == 0 || !InObject(symbol, Layout().symSize) ||
        ReadU16(symbol + Layout().symbolSection) != flat.index) {
        return false;
    }
    const unsigned char type = ObjectImage[symbol + Layout().symbolInfo] & 0xF;
    if (type == STT_SECTION || type == STT_FILE) {
        return false;
    }
    const NameRange name = ElfSymbolName(flat, symbol);
    return name.found && name.length != 0;
}

uint32_t ElfConstructorSection(const ElfFlat& flat) {
    for (uint32_t index = 1; index < flat.sections; ++index) {
        const uint32_t type = SectionField(index, SectionType);
        const NameRange name = ElfSectionName(index);
        const bool constructors = type == SHT_INIT_ARRAY || type == SHT_FINI_ARRAY ||
                                  type == SHT_PREINIT_ARRAY || NameBegins(name, ".ctors") ||
                                  NameBegins(name, ".dtors");
        if (constructors && SectionField(index, SectionSize) != 0) {
            return index;
        }
    }
    return 0;
}

uint32_t ElfSectionSize(uint32_t index) {
    return SectionField(index, SectionSize);
}

uint32_t ElfSectionFlags(uint32_t index) {
    return SectionField(index, SectionFlags);
}

bool ElfSymbolGlobal(uint32_t symbol) {
    return InObject(symbol, Layout().symSize) &&
           (ObjectImage[symbol + Layout().symbolInfo] >> 4) != STB_LOCAL;
}

namespace {

// The first section of this name whose bytes lie in the file: its index, offset and size.
uint32_t SectionNamed(uint32_t sections, const char* name, uint32_t* offset, uint32_t* size) {
    for (uint32_t index = 1; index < sections; ++index) {
        uint32_t header;
        if (!SectionAt(index, &header) || !NameIs(ElfSectionName(index), name) ||
            SectionType(header) == SHT_NOBITS) {
            continue;
        }
        *offset = SectionOffset(header);
        *size = SectionSize(header);
        if (InObject(*offset, *size)) {
            return index;
        }
    }
    return 0;
}

}  // namespace

ElfDebugLines FindElfDebugLines() {
    ElfDebugLines lines{};
    if (!IsElfObject()) {
        return lines;
    }
    const ElfLayout& layout = Layout();
    const uint32_t sections = ReadU16(layout.sectionCount);
    uint32_t offset = 0;
    uint32_t size = 0;
    const uint32_t index = SectionNamed(sections, DebugLineSectionName, &offset, &size);
    if (index == 0) {
        return lines;
    }
    lines.lines = offset;
    lines.linesSize = size;
    lines.stringsIndex =
        SectionNamed(sections, DebugLineStrSectionName, &lines.strings, &lines.stringsSize);
    if (lines.stringsIndex == 0) {
        lines.strings = 0;
        lines.stringsSize = 0;
    }
    for (uint32_t other = 1; other < sections; ++other) {
        uint32_t header;
        if (!SectionAt(other, &header) || SectionInfo(header) != index) {
            continue;
        }
        const uint32_t type = SectionType(header);
        if (type != SHT_REL && type != SHT_RELA) {
            continue;
        }
        const uint32_t recordSize = type == SHT_RELA ? layout.relaSize : layout.relSize;
        const uint32_t records = SectionOffset(header);
        const uint32_t recordsSize = SectionSize(header);
        const uint32_t entry = SectionEntrySize(header);
        ElfFlat symbols{};
        symbols.sections = sections;
        if ((entry != recordSize && entry != 0) || !InObject(records, recordsSize) ||
            !PlaceSymbolTable(&symbols, SectionLink(header))) {
            return lines;
        }
        lines.addendInRecord = type == SHT_RELA;
        lines.relocations = records;
        lines.relocationCount = recordsSize / recordSize;
        lines.symbols = symbols.symbols;
        lines.symbolCount = symbols.symbolCount;
        return lines;
    }
    return lines;
}

uint32_t ElfDebugLineRecordSize(const ElfDebugLines& lines) {
    return lines.addendInRecord ? Layout().relaSize : Layout().relSize;
}

uint64_t ElfDebugLineRecordField(uint32_t record) {
    return ReadWideWord(record + ElfRel::Offset);
}

ElfFieldRelocation ElfDebugLineRelocation(const ElfDebugLines& lines, uint64_t fieldOffset,
                                          uint32_t* hint) {
    ElfFieldRelocation facts{};
    const ElfLayout& layout = Layout();
    const uint32_t count = lines.relocationCount;
    const uint32_t size = ElfDebugLineRecordSize(lines);
    const uint32_t start = *hint < count ? *hint : 0;
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t index = start + step < count ? start + step : start + step - count;
        uint32_t record;
        if (!RecordInObject(lines.relocations, index, size, &record) ||
            ElfDebugLineRecordField(record) != fieldOffset) {
            continue;
        }
        *hint = index;
        facts.found = true;
        // r_info: the symbol index above the type, in 24 and 8 bits of ELF32, 32 and 32 of ELF64.
        uint32_t symbolIndex;
        if (layout.wide) {
            const uint64_t info = ReadU64(record + layout.relocationInfo);
            symbolIndex = static_cast<uint32_t>(info >> 32);
            facts.type = static_cast<uint32_t>(info);
        } else {
            const uint32_t info = ReadU32(record + layout.relocationInfo);
            symbolIndex = info >> 8;
            facts.type = info & 0xFF;
        }
        uint32_t symbol;
        if (symbolIndex >= lines.symbolCount ||
            !RecordInObject(lines.symbols, symbolIndex, layout.symSize, &symbol)) {
            return facts;
        }
        facts.symbol = true;
        facts.section = ReadU16(symbol + layout.symbolSection);
        facts.symbolValue = ReadWideWord(symbol + layout.symbolValue);
        facts.addendInRecord = lines.addendInRecord;
        if (lines.addendInRecord) {
            facts.addend = layout.wide
                               ? static_cast<int64_t>(ReadU64(record + layout.relocationAddend))
                               : static_cast<int32_t>(ReadU32(record + layout.relocationAddend));
        }
        return facts;
    }
    return facts;
}
