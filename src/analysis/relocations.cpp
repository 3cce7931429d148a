// SPDX-License-Identifier: MIT
#include "analysis/analysis.h"
#include "coff/coff.h"
#include "coff/names.h"
#include "object/object_image.h"

uint32_t SymbolRecordOffset(uint32_t index) {
    // Computed past 32 bits: wrapped, an offset past 4 GiB would name one inside the file.
    const uint64_t offset = uint64_t(ReadU32(FileHeader::PointerToSymbolTable)) +
                            uint64_t(index) * IMAGE_SIZEOF_SYMBOL;
    return offset + IMAGE_SIZEOF_SYMBOL > 0x100000000ull ? SymbolPast4GiB
                                                         : static_cast<uint32_t>(offset);
}

bool RelocationTaken(const RelocationFacts& facts) {
    return facts.home == HomeFlatStart && facts.type == IMAGE_REL_I386_DIR32;
}

bool FoldServes(const RelocationFacts& facts) {
    return (facts.home == HomeFlatStart || facts.home == HomeFlatLabel) &&
           (facts.type == IMAGE_REL_I386_DIR32 || facts.type == IMAGE_REL_I386_REL32);
}

SymbolKind KindOfSymbol(uint32_t symbol) {
    if (!InObject(symbol, IMAGE_SIZEOF_SYMBOL)) {
        return SymbolPlain;
    }
    if (ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_WEAK_EXTERNAL) {
        return SymbolWeak;
    }
    // An undefined external symbol with a value is a common one: the value is its size.
    const bool undefined = ReadU16(symbol + Symbol::SectionNumber) == 0;
    if (undefined && ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_EXTERNAL &&
        ReadU32(symbol + Symbol::Value) != 0) {
        return SymbolCommon;
    }
    return SymbolPlain;
}

bool IsSectionSymbol(uint32_t symbol) {
    return InObject(symbol, IMAGE_SIZEOF_SYMBOL) &&
           ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_STATIC &&
           ObjectImage[symbol + Symbol::NumberOfAuxSymbols] != 0;
}

EnclosingSymbol FindEnclosingSymbol(FlatSection flat, uint32_t offset) {
    EnclosingSymbol best{false, false, 0, 0};
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t symbol;
        if (flat.number == 0 || !RecordInObject(table, index, IMAGE_SIZEOF_SYMBOL, &symbol)) {
            break;
        }
        const int32_t section = static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber));
        const uint32_t value = ReadU32(symbol + Symbol::Value);
        // The first of equal values wins: compilers define a function before its labels. A
        // static symbol named with a leading dot, as sections are, names a section, not a
        // place in the code, whether or not it has its auxiliary record.
        const NameRange name = SymbolName(symbol);
        const bool sectionName = name.found && name.length != 0 &&
                                 ObjectImage[name.offset] == '.' &&
                                 ObjectImage[symbol + Symbol::StorageClass] ==
                                     IMAGE_SYM_CLASS_STATIC;
        if (section == static_cast<int32_t>(flat.number) && !IsSectionSymbol(symbol) &&
            !sectionName && value <= offset && (!best.found || value > best.value)) {
            const uint16_t derived = (ReadU16(symbol + Symbol::Type) & SymbolDerivedTypeMask) >>
                                     SymbolDerivedTypeShift;
            best = EnclosingSymbol{true, derived == IMAGE_SYM_DTYPE_FUNCTION, symbol, value};
        }
        // Auxiliary records follow their symbol and are no symbols themselves; the index stays
        // far below 2^32, the record lying in the file.
        index += ObjectImage[symbol + Symbol::NumberOfAuxSymbols];
    }
    return best;
}

Finding RelocationFinding(const RelocationFacts& facts) {
    if (facts.home == HomeIndexPastTable || facts.home == HomeRecordOutside) {
        return FindingDamaged;
    }
    return RelocationTaken(facts) ? FindingNone : FindingBadRelocation;
}

RelocationFacts JudgeRelocation(FlatSection flat, uint32_t index) {
    RelocationFacts facts{0, 0, 0, 0, HomeRecordOutside, 0, 0, 0};
    // The header is placed before any field of it is read. Its 40 bytes inside the file mean
    // that the file holds the 20 bytes of the file header too, whose fields are read below.
    if (flat.number == 0 || !InObject(flat.header, IMAGE_SIZEOF_SECTION_HEADER) ||
        !RecordInObject(ReadU32(flat.header + SectionHeader::PointerToRelocations), index,
                        IMAGE_SIZEOF_RELOCATION, &facts.record)) {
        return facts;
    }
    facts.fieldOffset = ReadU32(facts.record + Relocation::VirtualAddress);
    facts.symbolIndex = ReadU32(facts.record + Relocation::SymbolTableIndex);
    facts.type = ReadU16(facts.record + Relocation::Type);
    if (facts.symbolIndex >= ReadU32(FileHeader::NumberOfSymbols)) {
        facts.home = HomeIndexPastTable;
        return facts;
    }
    if (!RecordInObject(ReadU32(FileHeader::PointerToSymbolTable), facts.symbolIndex,
                        IMAGE_SIZEOF_SYMBOL, &facts.symbol)) {
        facts.home = HomeRecordOutside;
        return facts;
    }
    // SectionNumber is signed: 0 is an external symbol, -1 an absolute one, -2 a debug one.
    // None of them may pass for a section number, whatever n is.
    facts.sectionNumber = static_cast<int16_t>(ReadU16(facts.symbol + Symbol::SectionNumber));
    facts.value = ReadU32(facts.symbol + Symbol::Value);
    // The name and the storage class are not looked at: any symbol of the section at its
    // offset 0 (the section's own, or a label at its start) serves as its base.
    if (facts.sectionNumber == static_cast<int32_t>(flat.number)) {
        facts.home = facts.value == 0 ? HomeFlatStart : HomeFlatLabel;
    } else if (facts.sectionNumber == IMAGE_SYM_UNDEFINED) {
        facts.home = HomeExternal;
    } else if (facts.sectionNumber == IMAGE_SYM_ABSOLUTE) {
        facts.home = HomeAbsolute;
    } else if (facts.sectionNumber == IMAGE_SYM_DEBUG) {
        facts.home = HomeDebug;
    } else if (facts.sectionNumber > 0 &&
               facts.sectionNumber <= static_cast<int32_t>(ReadU16(FileHeader::NumberOfSections))) {
        facts.home = HomeOtherSection;
    } else {
        facts.home = HomeNoSection;
    }
    return facts;
}

namespace {

// Sets the finding of a refused relocation, and the damage when it is one.
void NoteRefusal(const RelocationFacts& facts, uint32_t index, Finding* finding, Damage* damage) {
    *finding = RelocationFinding(facts);
    if (facts.home == HomeIndexPastTable) {
        *damage = Damage{DamagedSymbolIndex, 0, 0, index, facts.symbolIndex,
                         ReadU32(FileHeader::NumberOfSymbols)};
    } else if (facts.home == HomeRecordOutside) {
        *damage = Damage{DamagedSymbol, SymbolRecordOffset(facts.symbolIndex),
                         IMAGE_SIZEOF_SYMBOL, index};
    }
}

}  // namespace

RelocationScan ScanRelocations(FlatSection flat, Finding* finding, Damage* damage) {
    RelocationScan check{0, 0, 0, false, 0};
    if (flat.number == 0 || !InObject(flat.header, IMAGE_SIZEOF_SECTION_HEADER)) {
        *finding = FindingNoFlatSection;
        return check;
    }
    // The 16-bit count is used as it stands: the format's overflow form, for sections with more
    // relocations than it can count, is only reported, never applied.
    check.count = ReadU16(flat.header + SectionHeader::NumberOfRelocations);
    check.records = ReadU32(flat.header + SectionHeader::PointerToRelocations);
    check.firstRefused = check.count;
    if (check.count == 0) {
        return check;
    }
    if (!InObject(check.records, check.count * IMAGE_SIZEOF_RELOCATION)) {
        *finding = FindingDamaged;
        *damage = Damage{DamagedRelocations, check.records, check.count * IMAGE_SIZEOF_RELOCATION, 0};
        check.firstRefused = 0;
        return check;
    }
    check.overflowForm = check.count == RelocationCountOverflow &&
                         (ReadU32(flat.header + SectionHeader::Characteristics) &
                          IMAGE_SCN_LNK_NRELOC_OVFL) != 0;
    if (check.overflowForm) {
        check.overflowCount = ReadU32(check.records + Relocation::VirtualAddress);
    }

    // A relocation is judged by its type and its symbol alone, and nothing changes the object
    // while it is checked. Assemblers make nearly every relocation against the same symbol (the
    // section's own), so a record of the type taken that names the symbol of the last record
    // judged taken is taken without judging it again.
    //
    // The fast test reads a record's SymbolTableIndex and Type with one 8-byte load at offset 4,
    // whose last two bytes belong to the next record and are masked off; so it runs only while
    // a next record follows, four records a step, and the last record goes the slow way.
    static_assert(Relocation::Type == Relocation::SymbolTableIndex + 4);
    const unsigned char* const area = ObjectImage + check.records;
    const unsigned char* const last = area + (check.count - 1) * IMAGE_SIZEOF_RELOCATION;
    const uint64_t indexAndType = 0x0000FFFFFFFFFFFF;
    uint64_t taken = 0;  // the SymbolTableIndex and Type a record must hold to be taken unjudged
    bool haveTaken = false;
    const unsigned char* record = area;
    for (;;) {
        if (haveTaken) {
            for (; static_cast<uint32_t>(last - record) >= 4 * IMAGE_SIZEOF_RELOCATION;
                 record += 4 * IMAGE_SIZEOF_RELOCATION) {
                const unsigned char* const r = record + Relocation::SymbolTableIndex;
                if ((((LoadU64(r) ^ taken) | (LoadU64(r + 10) ^ taken) |
                      (LoadU64(r + 20) ^ taken) | (LoadU64(r + 30) ^ taken)) &
                     indexAndType) != 0) {
                    break;
                }
            }
            if (LoadU32(record + Relocation::SymbolTableIndex) == uint32_t(taken) &&
                LoadU16(record + Relocation::Type) == IMAGE_REL_I386_DIR32) {
                if (record == last) {
                    break;
                }
                record += IMAGE_SIZEOF_RELOCATION;
                continue;
            }
        }
        const uint32_t i = static_cast<uint32_t>(record - area) / IMAGE_SIZEOF_RELOCATION;
        const RelocationFacts facts = JudgeRelocation(flat, i);
        if (!RelocationTaken(facts)) {
            NoteRefusal(facts, i, finding, damage);
            check.firstRefused = i;
            return check;
        }
        taken = facts.symbolIndex | uint64_t(IMAGE_REL_I386_DIR32) << 32;
        haveTaken = true;
        if (record == last) {
            break;
        }
        record += IMAGE_SIZEOF_RELOCATION;
    }
    return check;
}

TableArea BuildRelocationTable(const RelocationScan& check) {
    // Only a check that took every record of records that lie in the file, and at most as many
    // as the 16-bit count holds, gives a table: whatever else it is handed, nothing is written.
    if (check.count == 0 || check.count > RelocationCountFieldMax || check.firstRefused != check.count ||
        !InObject(check.records, check.count * IMAGE_SIZEOF_RELOCATION)) {
        return TableArea{0, 0};
    }
    // Entry i goes to 4 * i, where the records up to i have been read already; the end value
    // at 4 * count still lies within the 10 * count bytes of the records.
    // Four entries a step while they last; nothing the loop stores is read again by it.
    static_assert(Relocation::VirtualAddress == 0);
    unsigned char* const area = ObjectImage + check.records;
    const unsigned char* const end = area + check.count * IMAGE_SIZEOF_RELOCATION;
    const unsigned char* from = area;
    unsigned char* to = area;
    for (; static_cast<uint32_t>(end - from) >= 4 * IMAGE_SIZEOF_RELOCATION;
         from += 4 * IMAGE_SIZEOF_RELOCATION, to += 16) {
        StoreU32(to, LoadU32(from));
        StoreU32(to + 4, LoadU32(from + 10));
        StoreU32(to + 8, LoadU32(from + 20));
        StoreU32(to + 12, LoadU32(from + 30));
    }
    for (; from != end; from += IMAGE_SIZEOF_RELOCATION, to += 4) {
        StoreU32(to, LoadU32(from));
    }
    StoreU32(to, RelocationTableEnd);
    return TableArea{check.records, 4 * (check.count + 1)};
}
