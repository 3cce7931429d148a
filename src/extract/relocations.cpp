#include "extract/analysis.h"
#include "extract/coff.h"
#include "extract/object_image.h"

bool RelocationTaken(const RelocationFacts& facts) {
    return facts.place == PlaceFlatStart && facts.type == IMAGE_REL_I386_DIR32;
}

Finding RelocationFinding(const RelocationFacts& facts) {
    if (facts.place == PlaceIndexPastTable || facts.place == PlaceRecordOutside) {
        return FindingDamaged;
    }
    return RelocationTaken(facts) ? FindingNone : FindingBadRelocation;
}

RelocationFacts JudgeRelocation(FlatSection flat, uint32_t index) {
    RelocationFacts facts{0, 0, 0, 0, PlaceRecordOutside, 0, 0, 0};
    const uint32_t records = ReadU32(flat.header + SectionHeader::PointerToRelocations);
    if (flat.number == 0 || !InObject(flat.header, IMAGE_SIZEOF_SECTION_HEADER) ||
        !RecordInObject(records, index, IMAGE_SIZEOF_RELOCATION, &facts.record)) {
        return facts;
    }
    facts.fieldOffset = ReadU32(facts.record + Relocation::VirtualAddress);
    facts.symbolIndex = ReadU32(facts.record + Relocation::SymbolTableIndex);
    facts.type = ReadU16(facts.record + Relocation::Type);
    if (facts.symbolIndex >= ReadU32(FileHeader::NumberOfSymbols)) {
        facts.place = PlaceIndexPastTable;
        return facts;
    }
    if (!RecordInObject(ReadU32(FileHeader::PointerToSymbolTable), facts.symbolIndex,
                        IMAGE_SIZEOF_SYMBOL, &facts.symbol)) {
        facts.place = PlaceRecordOutside;
        return facts;
    }
    // SectionNumber is signed: 0 is an external symbol, -1 an absolute one, -2 a debug one.
    // None of them may pass for a section number, whatever n is.
    facts.sectionNumber = static_cast<int16_t>(ReadU16(facts.symbol + Symbol::SectionNumber));
    facts.value = ReadU32(facts.symbol + Symbol::Value);
    // The name and the storage class are not looked at: any symbol of the section at its
    // offset 0 (the section's own, or a label at its start) serves as its base.
    if (facts.sectionNumber == static_cast<int32_t>(flat.number)) {
        facts.place = facts.value == 0 ? PlaceFlatStart : PlaceFlatLabel;
    } else if (facts.sectionNumber == IMAGE_SYM_UNDEFINED) {
        facts.place = PlaceExternal;
    } else if (facts.sectionNumber == IMAGE_SYM_ABSOLUTE) {
        facts.place = PlaceAbsolute;
    } else if (facts.sectionNumber == IMAGE_SYM_DEBUG) {
        facts.place = PlaceDebug;
    } else if (facts.sectionNumber > 0 &&
               facts.sectionNumber <= static_cast<int32_t>(ReadU16(FileHeader::NumberOfSections))) {
        facts.place = PlaceOtherSection;
    } else {
        facts.place = PlaceNoSection;
    }
    return facts;
}

namespace {

// Sets the finding of a refused relocation, and the damage when it is one.
void Refuse(const RelocationFacts& facts, uint32_t index, Finding* finding, Damage* damage) {
    *finding = RelocationFinding(facts);
    if (facts.place == PlaceIndexPastTable) {
        *damage = Damage{DamagedSymbolIndex, facts.symbolIndex, ReadU32(FileHeader::NumberOfSymbols),
                         index};
    } else if (facts.place == PlaceRecordOutside) {
        // The record's offset as the format computes it, in 32 bits.
        *damage = Damage{DamagedSymbol,
                         ReadU32(FileHeader::PointerToSymbolTable) +
                             facts.symbolIndex * IMAGE_SIZEOF_SYMBOL,
                         IMAGE_SIZEOF_SYMBOL, index};
    }
}

}  // namespace

RelocationCheck CheckRelocations(FlatSection flat, Finding* finding, Damage* damage) {
    RelocationCheck check{0, 0, 0, false, 0};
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
    // judged taken is taken without judging it again; four such records are tested at once.
    const unsigned char* const area = ObjectImage + check.records;
    uint32_t takenSymbol = 0;
    bool haveTaken = false;
    uint32_t i = 0;
    while (i < check.count) {
        if (haveTaken) {
            for (; check.count - i >= 4; i += 4) {
                const unsigned char* const r = area + i * IMAGE_SIZEOF_RELOCATION;
                const uint32_t differs =
                    (LoadU32(r + Relocation::SymbolTableIndex) ^ takenSymbol) |
                    (LoadU32(r + 10 + Relocation::SymbolTableIndex) ^ takenSymbol) |
                    (LoadU32(r + 20 + Relocation::SymbolTableIndex) ^ takenSymbol) |
                    (LoadU32(r + 30 + Relocation::SymbolTableIndex) ^ takenSymbol) |
                    (LoadU16(r + Relocation::Type) ^ IMAGE_REL_I386_DIR32) |
                    (LoadU16(r + 10 + Relocation::Type) ^ IMAGE_REL_I386_DIR32) |
                    (LoadU16(r + 20 + Relocation::Type) ^ IMAGE_REL_I386_DIR32) |
                    (LoadU16(r + 30 + Relocation::Type) ^ IMAGE_REL_I386_DIR32);
                if (differs != 0) {
                    break;
                }
            }
            if (i == check.count) {
                break;
            }
            const unsigned char* const r = area + i * IMAGE_SIZEOF_RELOCATION;
            if (LoadU32(r + Relocation::SymbolTableIndex) == takenSymbol &&
                LoadU16(r + Relocation::Type) == IMAGE_REL_I386_DIR32) {
                ++i;
                continue;
            }
        }
        const RelocationFacts facts = JudgeRelocation(flat, i);
        if (!RelocationTaken(facts)) {
            Refuse(facts, i, finding, damage);
            check.firstRefused = i;
            return check;
        }
        takenSymbol = facts.symbolIndex;
        haveTaken = true;
        ++i;
    }
    return check;
}

TableArea BuildRelocationTable(const RelocationCheck& check) {
    // Only a check that took every record of records that lie in the file, and at most as many
    // as the 16-bit count holds, gives a table: whatever else it is handed, nothing is written.
    if (check.count == 0 || check.count > 0xFFFF || check.firstRefused != check.count ||
        !InObject(check.records, check.count * IMAGE_SIZEOF_RELOCATION)) {
        return TableArea{0, 0};
    }
    // Entry i goes to 4 * i, where the records up to i have been read already; the end value
    // at 4 * count still lies within the 10 * count bytes of the records.
    unsigned char* const area = ObjectImage + check.records;
    for (uint32_t i = 0; i < check.count; ++i) {
        StoreU32(area + 4 * i,
                 LoadU32(area + i * IMAGE_SIZEOF_RELOCATION + Relocation::VirtualAddress));
    }
    StoreU32(area + 4 * check.count, RelocationTableEnd);
    return TableArea{check.records, 4 * (check.count + 1)};
}
