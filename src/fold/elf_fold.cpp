// SPDX-License-Identifier: MIT
#include "fold/elf_fold.h"

#include "analysis/field_edits.h"

#include "coff/coff.h"
#include "elf/elf.h"
#include "flat/flat.h"

namespace {

constexpr uint32_t SectionTableAt = ElfFoldedSectionTableAt;
constexpr uint32_t DataAt = ElfFoldedDataAt;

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
    uint32_t flags = IMAGE_SCN_MEM_READ | AlignmentFlags(flat.alignment);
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
    const uint32_t relocations = DataAt + flat.size;
    const uint32_t symbols = relocations + plan.kept * IMAGE_SIZEOF_RELOCATION;
    const uint32_t strings = symbols + plan.symbols * IMAGE_SIZEOF_SYMBOL;
    const uint32_t size = static_cast<uint32_t>(plan.size);
    for (uint32_t i = 0; i < DataAt; ++i) {
        ElfFolded[i] = 0;
    }

    // IMAGE_FILE_HEADER, with no time stamp, and the one section header.
    const Target& target = *plan.target;
    StoreU16(ElfFolded + FileHeader::Machine, target.coffMachine);
    StoreU16(ElfFolded + FileHeader::NumberOfSections, 1);
    StoreU32(ElfFolded + FileHeader::PointerToSymbolTable, symbols);
    StoreU32(ElfFolded + FileHeader::NumberOfSymbols, plan.symbols);
    unsigned char* const header = ElfFolded + SectionTableAt;
    StoreU32(header + SectionHeader::Name, FlatNameLow);
    StoreU32(header + SectionHeader::Name + 4, FlatNameHigh);
    StoreU32(header + SectionHeader::SizeOfRawData, flat.size);
    StoreU32(header + SectionHeader::PointerToRawData, flat.size == 0 ? 0 : DataAt);
    StoreU32(header + SectionHeader::PointerToRelocations, plan.kept == 0 ? 0 : relocations);
    StoreU16(header + SectionHeader::NumberOfRelocations, plan.kept);
    StoreU32(header + SectionHeader::Characteristics, Characteristics(flat));

    // The section's bytes, then each relocation applied as a linker applies it, in record
    // order: REL records keep their addend in the field, RELA records carry it.
    for (uint32_t i = 0; i < flat.size; ++i) {
        ElfFolded[DataAt + i] = ObjectImage[flat.data + i];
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
        unsigned char* const field = ElfFolded + DataAt + facts.fieldOffset;
        if (facts.action == FoldRetarget) {
            // S + A, relative to the section's start: the placer adds the address.
            AddToField(field, size, facts.value + uint64_t(facts.addend));
            unsigned char* const record = ElfFolded + relocations + kept * IMAGE_SIZEOF_RELOCATION;
            StoreU32(record + Relocation::VirtualAddress, static_cast<uint32_t>(facts.fieldOffset));
            StoreU32(record + Relocation::SymbolTableIndex, 0);
            StoreU16(record + Relocation::Type, target.coffAbsolute);
            ++kept;
        } else {
            // S + A - P: both addresses move with the image, so the difference stays.
            AddToField(field, size, facts.value + uint64_t(facts.addend) - facts.fieldOffset);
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
    StoreU32(ElfFolded + strings, stringAt);
    return size;
}
