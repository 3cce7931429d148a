// SPDX-License-Identifier: MIT
#include "fold/elf_fold.h"

#include "analysis/field_edits.h"
#include "analysis/source_lines.h"
#include "coff/coff.h"
#include "elf/elf.h"
#include "flat/flat.h"

namespace {

constexpr uint32_t SectionTableAt = ElfFoldedSectionTableAt;

// What the COFF object carries of the ELF object's DWARF line table, so that the companions name
// the source lines of the folded object as of the ELF one: .debug_line, with a DIR32 record
// against .flat's symbol for each of its fields that holds an address of .flat and every offset
// into .debug_line_str written out, and .debug_line_str as it stands. Nothing is carried when
// the table holds no address of .flat, or when it would take the object past what peltrax reads
// or its records past a 16-bit count: the lines are a help, never a refusal.
struct CarriedLines {
    uint32_t sections;  // 0: nothing carried; 1: .debug_line; 2: and .debug_line_str
    ElfDebugLines lines;
    uint32_t relocations;  // .debug_line's records in the COFF object
    uint32_t bytes;        // the bytes the section headers and the sections add
};

// The field of `width` bytes that relocation record `index` of .debug_line names, when it lies
// in the section: the ones the line table's reader asks about, in record order.
bool FieldOfRecord(const ElfDebugLines& lines, uint32_t width, uint32_t index, uint32_t* offset) {
    uint32_t record;
    if (!RecordInObject(lines.relocations, index, ElfDebugLineRecordSize(lines), &record)) {
        return false;
    }
    const uint64_t field = ElfDebugLineRecordField(record);
    if (lines.linesSize < width || field > lines.linesSize - width) {
        return false;
    }
    *offset = static_cast<uint32_t>(field);
    return true;
}

CarriedLines PlanCarriedLines(const ElfFoldPlan& plan) {
    CarriedLines carried{};
    carried.lines = FindElfDebugLines();
    const ElfDebugLines& lines = carried.lines;
    if (lines.linesSize == 0) {
        return CarriedLines{};
    }
    for (uint32_t i = 0; i < lines.relocationCount; ++i) {
        uint32_t field;
        if (FieldOfRecord(lines, plan.target->fieldSize, i, &field) &&
            ElfLineField(*plan.target, plan.flat, lines, lines.lines + field,
                         plan.target->fieldSize)
                    .target == LineFieldFlat) {
            ++carried.relocations;
        }
    }
    carried.sections = lines.stringsIndex != 0 ? 2 : 1;
    const uint64_t bytes =
        uint64_t(carried.sections) * IMAGE_SIZEOF_SECTION_HEADER + lines.linesSize +
        lines.stringsSize + uint64_t(carried.relocations) * IMAGE_SIZEOF_RELOCATION +
        sizeof DebugLineSectionName + (carried.sections == 2 ? sizeof DebugLineStrSectionName : 0);
    if (carried.relocations == 0 || carried.relocations > RelocationCountFieldMax ||
        plan.size + bytes > ObjectImageSize) {
        return CarriedLines{};
    }
    carried.bytes = static_cast<uint32_t>(bytes);
    return carried;
}

// A section's name that lies in the string table, "/OFFSET", into its header's eight bytes.
void WriteLongName(unsigned char* header, uint32_t offset) {
    unsigned char digits[8];
    uint32_t count = 0;
    do {
        digits[count++] = static_cast<unsigned char>('0' + offset % 10);
        offset /= 10;
    } while (offset != 0 && count < 7);
    header[SectionHeader::Name] = LongSectionNameMark;
    for (uint32_t i = 0; i < count; ++i) {
        header[SectionHeader::Name + 1 + i] = digits[count - 1 - i];
    }
}

// Writes a section header of the carried line table.
void WriteDebugHeader(uint32_t number, uint32_t data, uint32_t size, uint32_t relocations,
                      uint32_t count) {
    unsigned char* const header =
        ElfFolded + SectionTableAt + (number - 1) * IMAGE_SIZEOF_SECTION_HEADER;
    StoreU32(header + SectionHeader::SizeOfRawData, size);
    StoreU32(header + SectionHeader::PointerToRawData, size == 0 ? 0 : data);
    StoreU32(header + SectionHeader::PointerToRelocations, count == 0 ? 0 : relocations);
    StoreU16(header + SectionHeader::NumberOfRelocations, count);
    // As GNU ld writes DWARF's sections: data to read, of no alignment, left out of an image.
    StoreU32(header + SectionHeader::Characteristics,
             IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_DISCARDABLE |
                 uint32_t(1) << IMAGE_SCN_ALIGN_SHIFT);
}

// Copies .debug_line into the COFF object at `at` with its fields relocated, and its records
// at `records`; then .debug_line_str at `strings`.
void WriteCarriedLines(const ElfFoldPlan& plan, const CarriedLines& carried, uint32_t at,
                       uint32_t records, uint32_t strings) {
    const ElfDebugLines& lines = carried.lines;
    for (uint32_t i = 0; i < lines.linesSize; ++i) {
        ElfFolded[at + i] = ObjectImage[lines.lines + i];
    }
    // An address is a field of the target's width (DW_LNE_set_address), an offset into the
    // strings one of 4 bytes (DW_FORM_line_strp).
    const uint32_t width = plan.target->fieldSize;
    uint32_t written = 0;
    for (uint32_t i = 0; i < lines.relocationCount; ++i) {
        uint32_t field;
        LineField value{LineFieldElsewhere, 0};
        if (FieldOfRecord(lines, width, i, &field)) {
            value = ElfLineField(*plan.target, plan.flat, lines, lines.lines + field, width);
        }
        if (value.target != LineFieldFlat && FieldOfRecord(lines, 4, i, &field)) {
            value = ElfLineField(*plan.target, plan.flat, lines, lines.lines + field, 4);
        }
        if (value.target == LineFieldFlat && written < carried.relocations) {
            StoreU32(ElfFolded + at + field, static_cast<uint32_t>(value.value));
            if (width == 8) {
                StoreU32(ElfFolded + at + field + 4, static_cast<uint32_t>(value.value >> 32));
            }
            unsigned char* const record = ElfFolded + records + written * IMAGE_SIZEOF_RELOCATION;
            StoreU32(record + Relocation::VirtualAddress, field);
            StoreU32(record + Relocation::SymbolTableIndex, 0);
            StoreU16(record + Relocation::Type, plan.target->coffAbsolute);
            ++written;
        } else if (value.target == LineFieldStrings) {
            StoreU32(ElfFolded + at + field, static_cast<uint32_t>(value.value));
        }
    }
    for (uint32_t i = 0; i < lines.stringsSize; ++i) {
        ElfFolded[strings + i] = ObjectImage[lines.strings + i];
    }
}

// The COFF alignment flags for an ELF alignment that the reader took: a power of two up to
// 8192, or 0 and 1 for none.
uint32_t AlignmentFlags(uint32_t alignment) {
    if (alignment == 0) {
        return 0;
    }
    uint32_t exponent = 0;
    while ((uint32_t(1) << exponent) < alignment) {
        ++exponent;
    }
    return (exponent + 1) << IMAGE_SCN_ALIGN_SHIFT;
}

uint32_t Characteristics(const ElfFlat& flat) {
    // The reader took no alignment above 8192 bytes.
    uint32_t flags = IMAGE_SCN_MEM_READ | AlignmentFlags(static_cast<uint32_t>(flat.alignment));
    flags |= (flat.flags & SHF_EXECINSTR) != 0 ? IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE
                                               : IMAGE_SCN_CNT_INITIALIZED_DATA;
    flags |= (flat.flags & SHF_WRITE) != 0 ? IMAGE_SCN_MEM_WRITE : 0;
    return flags;
}

// Writes one symbol record at `at`; a long name goes into the string table at *strings.
void WriteSymbol(uint32_t at, const unsigned char* name, uint32_t length, uint32_t value,
                 uint16_t type, unsigned char storageClass, uint32_t table, uint32_t* strings) {
    unsigned char* const record = ElfFolded + at;
    for (uint32_t i = 0; i < IMAGE_SIZEOF_SYMBOL; ++i) {
        record[i] = 0;
    }
    if (length <= IMAGE_SIZEOF_SHORT_NAME) {
        for (uint32_t i = 0; i < length; ++i) {
            record[Symbol::Name + i] = name[i];
        }
    } else {
        StoreU32(record + Symbol::Name + Symbol::LongNameOffset, *strings);
        for (uint32_t i = 0; i < length; ++i) {
            ElfFolded[table + *strings + i] = name[i];
        }
        ElfFolded[table + *strings + length] = 0;
        *strings += length + 1;
    }
    StoreU32(record + Symbol::Value, value);
    StoreU16(record + Symbol::SectionNumber, 1);
    StoreU16(record + Symbol::Type, type);
    record[Symbol::StorageClass] = storageClass;
}

}  // namespace

alignas(16) unsigned char ElfFolded[ObjectImageSize];

uint32_t WriteElfFold(const ElfFoldPlan& plan) {
    if (plan.refusal != ElfFoldRefusedNothing) {
        return 0;
    }
    const ElfFlat& flat = plan.flat;
    const CarriedLines carried = PlanCarriedLines(plan);
    const ElfDebugLines& lines = carried.lines;
    const uint32_t dataAt = ElfFoldedDataAt + carried.sections * IMAGE_SIZEOF_SECTION_HEADER;
    const uint32_t relocations = dataAt + flat.size;
    // The carried line table, when there is one, between .flat's records and the symbols.
    const uint32_t linesAt = relocations + plan.kept * IMAGE_SIZEOF_RELOCATION;
    const uint32_t lineRecords = linesAt + lines.linesSize;
    const uint32_t lineStrings = lineRecords + carried.relocations * IMAGE_SIZEOF_RELOCATION;
    const uint32_t symbols = carried.sections == 0
                                 ? linesAt
                                 : lineStrings + (carried.sections == 2 ? lines.stringsSize : 0);
    const uint32_t strings = symbols + plan.symbols * IMAGE_SIZEOF_SYMBOL;
    const uint32_t size = static_cast<uint32_t>(plan.size) + carried.bytes;
    for (uint32_t i = 0; i < dataAt; ++i) {
        ElfFolded[i] = 0;
    }

    // IMAGE_FILE_HEADER, with no time stamp, and the one section header.
    const Target& target = *plan.target;
    StoreU16(ElfFolded + FileHeader::Machine, target.coffMachine);
    StoreU16(ElfFolded + FileHeader::NumberOfSections, 1 + carried.sections);
    StoreU32(ElfFolded + FileHeader::PointerToSymbolTable, symbols);
    StoreU32(ElfFolded + FileHeader::NumberOfSymbols, plan.symbols);
    unsigned char* const header = ElfFolded + SectionTableAt;
    StoreU32(header + SectionHeader::Name, FlatNameLow);
    StoreU32(header + SectionHeader::Name + 4, FlatNameHigh);
    StoreU32(header + SectionHeader::SizeOfRawData, flat.size);
    StoreU32(header + SectionHeader::PointerToRawData, flat.size == 0 ? 0 : dataAt);
    StoreU32(header + SectionHeader::PointerToRelocations, plan.kept == 0 ? 0 : relocations);
    StoreU16(header + SectionHeader::NumberOfRelocations, plan.kept);
    StoreU32(header + SectionHeader::Characteristics, Characteristics(flat));

    // The section's bytes, then each relocation applied as a linker applies it, in record
    // order: REL records keep their addend in the field, RELA records carry it, and the field's
    // own bytes are written over.
    for (uint32_t i = 0; i < flat.size; ++i) {
        ElfFolded[dataAt + i] = ObjectImage[flat.data + i];
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < flat.relocationCount; ++i) {
        // The field is formed only for the actions whose offset the rules placed in .flat: a
        // record that asks for nothing is not checked, and is dropped.
        const ElfRelocationFacts facts = JudgeElfRelocation(target, flat, plan.code, i);
        if (facts.action != FoldRetarget && facts.action != FoldResolve) {
            continue;
        }
        const uint32_t size = FieldBytesOf(target.elfTypes, facts.type);
        unsigned char* const field = ElfFolded + dataAt + facts.fieldOffset;
        if (facts.action == FoldRetarget) {
            // S + A, relative to the section's start: the placer adds the address.
            FixField(field, size, facts.value + uint64_t(facts.addend), flat.addendInRecord);
            unsigned char* const record = ElfFolded + relocations + kept * IMAGE_SIZEOF_RELOCATION;
            StoreU32(record + Relocation::VirtualAddress, static_cast<uint32_t>(facts.fieldOffset));
            StoreU32(record + Relocation::SymbolTableIndex, 0);
            StoreU16(record + Relocation::Type, target.coffAbsolute);
            ++kept;
        } else {
            // S + A - P: both addresses move with the image, so the difference stays.
            FixField(field, size, facts.value + uint64_t(facts.addend) - facts.fieldOffset,
                     flat.addendInRecord);
            // A GOT load made a direct reference: its mov a lea. The opcode is no byte of the cut
            // marker either way, so the rules' marker check holds of it.
            if (facts.relaxed) {
                field[-int32_t(GotLoadOpcodeBefore)] = GotLoadLeaOpcode;
            }
        }
    }

    // The section's own symbol first, as assemblers make it, then .flat's symbols in table
    // order, after them the string table.
    static const unsigned char flatName[] = {'.', 'f', 'l', 'a', 't'};
    uint32_t stringAt = StringTableSizeField;
    WriteSymbol(symbols, flatName, sizeof flatName, 0, 0, IMAGE_SYM_CLASS_STATIC, strings,
                &stringAt);
    uint32_t written = 1;
    for (uint32_t i = 0; i < flat.symbolCount; ++i) {
        uint32_t symbol;
        if (!ElfSymbolAt(flat, i, &symbol) || !ElfFlatSymbol(flat, symbol)) {
            continue;
        }
        const NameRange name = ElfSymbolName(flat, symbol);
        const ElfSymbolFacts facts = ReadElfSymbol(flat, i);
        const bool function = facts.type == STT_FUNC;
        WriteSymbol(symbols + written * IMAGE_SIZEOF_SYMBOL, ObjectImage + name.offset, name.length,
                    static_cast<uint32_t>(facts.value),
                    function ? IMAGE_SYM_DTYPE_FUNCTION << SymbolDerivedTypeShift : 0,
                    ElfSymbolGlobal(symbol) ? IMAGE_SYM_CLASS_EXTERNAL : IMAGE_SYM_CLASS_STATIC,
                    strings, &stringAt);
        ++written;
    }
    if (carried.sections != 0) {
        WriteCarriedLines(plan, carried, linesAt, lineRecords, lineStrings);
        // Their names, longer than eight bytes, after the symbols' in the string table.
        WriteDebugHeader(2, linesAt, lines.linesSize, lineRecords, carried.relocations);
        WriteLongName(ElfFolded + SectionTableAt + IMAGE_SIZEOF_SECTION_HEADER, stringAt);
        for (uint32_t i = 0; i < sizeof DebugLineSectionName; ++i) {
            ElfFolded[strings + stringAt + i] = static_cast<unsigned char>(DebugLineSectionName[i]);
        }
        stringAt += sizeof DebugLineSectionName;
        if (carried.sections == 2) {
            WriteDebugHeader(3, lineStrings, lines.stringsSize, 0, 0);
            WriteLongName(ElfFolded + SectionTableAt + 2 * IMAGE_SIZEOF_SECTION_HEADER, stringAt);
            for (uint32_t i = 0; i < sizeof DebugLineStrSectionName; ++i) {
                ElfFolded[strings + stringAt + i] =
                    static_cast<unsigned char>(DebugLineStrSectionName[i]);
            }
            stringAt += sizeof DebugLineStrSectionName;
        }
    }
    StoreU32(ElfFolded + strings, stringAt);
    return size;
}
