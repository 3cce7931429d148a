// SPDX-License-Identifier: MIT
#include "fold/fold.h"

#include "coff/names.h"
#include "object/object_image.h"

namespace {

uint32_t Smaller(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

bool Overlap(ObjectRange a, ObjectRange b) {
    return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

// The symbol records that lie in the file: the converter reads no other.
ObjectRange SymbolRecords() {
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    if (table >= ObjectSize) {
        return ObjectRange{0, 0};
    }
    const uint32_t room = (ObjectSize - table) / IMAGE_SIZEOF_SYMBOL;
    return ObjectRange{table, table + Smaller(count, room) * IMAGE_SIZEOF_SYMBOL};
}

ObjectRange Headers() {
    const uint32_t end = IMAGE_SIZEOF_FILE_HEADER + ReadU16(FileHeader::SizeOfOptionalHeader) +
                         ReadU16(FileHeader::NumberOfSections) * IMAGE_SIZEOF_SECTION_HEADER;
    return ObjectRange{0, Smaller(end, ObjectSize)};
}

// The first symbol of .flat whose value is 0, walking the table as its records lie (auxiliary
// records skipped, so that none of them passes for a symbol). Returns false when there is none.
bool FindBaseSymbol(FlatSection flat, uint32_t* index) {
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    uint32_t record;
    for (uint32_t i = 0; i < count && RecordInObject(table, i, IMAGE_SIZEOF_SYMBOL, &record);
         i += 1 + ObjectImage[record + Symbol::NumberOfAuxSymbols]) {
        if (static_cast<int16_t>(ReadU16(record + Symbol::SectionNumber)) ==
                static_cast<int32_t>(flat.number) &&
            ReadU32(record + Symbol::Value) == 0) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Whether the range of `size` bytes at `offset` ends at or before `limit`; a range of 0 bytes
// always does.
bool EndsBefore(uint32_t offset, uint64_t size, uint32_t limit) {
    return size == 0 || uint64_t(offset) + size <= limit;
}

// Whether 18 bytes can be inserted at the end of the symbol table: the table lies in the file
// after the headers, nothing any section header points to follows it, and the folded object
// still fits what the converter reads.
SymbolRoom RoomForSymbol(const FoldPlan& plan) {
    if (ObjectSize > ObjectImageSize - IMAGE_SIZEOF_SYMBOL) {
        return RoomObjectTooLarge;
    }
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    if (count == 0 || count > ObjectImageSize / IMAGE_SIZEOF_SYMBOL ||
        !InObject(table, count * IMAGE_SIZEOF_SYMBOL) || table < plan.headers.end) {
        return RoomTableOutside;
    }
    // The last symbol's auxiliary records would take in the added one: it would be no symbol.
    if (IsAuxiliaryRecord(count)) {
        return RoomAuxiliaryRunsOn;
    }
    const uint32_t insertAt = table + count * IMAGE_SIZEOF_SYMBOL;
    const uint32_t sections = ReadU16(FileHeader::NumberOfSections);
    for (uint32_t number = 1; number <= sections; ++number) {
        uint32_t header;
        if (!SectionHeaderOf(number, &header)) {
            return RoomTableOutside;
        }
        // Uninitialized data has a size but no bytes in the file (PointerToRawData 0).
        const uint32_t data = ReadU32(header + SectionHeader::PointerToRawData);
        const uint64_t relocations =
            number == plan.flat.number
                ? uint64_t(plan.end) * IMAGE_SIZEOF_RELOCATION
                : uint64_t(ReadU16(header + SectionHeader::NumberOfRelocations)) *
                      IMAGE_SIZEOF_RELOCATION;
        if ((data != 0 &&
             !EndsBefore(data, ReadU32(header + SectionHeader::SizeOfRawData), insertAt)) ||
            !EndsBefore(ReadU32(header + SectionHeader::PointerToRelocations), relocations,
                        insertAt) ||
            !EndsBefore(ReadU32(header + SectionHeader::PointerToLinenumbers),
                        uint64_t(ReadU16(header + SectionHeader::NumberOfLinenumbers)) *
                            IMAGE_SIZEOF_LINENUMBER,
                        insertAt)) {
            return RoomDataAfterTable;
        }
    }
    return RoomToAdd;
}

FoldPlan ObjectRefused(FoldPlan plan, Finding finding) {
    plan.refusal = FoldRefusedObject;
    plan.finding = finding;
    return plan;
}

// The 32-bit field at offset `field` of the section's data, which JudgeFold has placed.
unsigned char* FieldAt(const FoldPlan& plan, uint32_t field) {
    return ObjectImage + plan.code.data + field;
}

// One action per relocation record, by index, as the last plan chose them.
FoldAction Actions[FoldRecordCapacity];

// The section's relocation records and their range: the converter's own scan gives the records
// and their range check, and in the overflow form the real count, which must lie in the file
// too. Returns false, with the damage set, when they do not.
bool PlaceRecords(FoldPlan* plan, uint32_t* taken) {
    Finding finding = FindingNone;
    Damage damage{};
    const RelocationScan scan = ScanRelocations(plan->flat, &finding, &damage);
    if (finding == FindingDamaged && damage.record == DamagedRelocations) {
        plan->damage = damage;
        return false;
    }
    *taken = scan.firstRefused;
    plan->records = scan.records;
    plan->first = 0;
    plan->end = scan.count;
    plan->overflowForm = scan.overflowForm;
    if (plan->overflowForm) {
        // The first record's VirtualAddress counts the records, itself included.
        const uint32_t count = scan.overflowCount;
        if (count == 0 || count > FoldRecordCapacity ||
            !InObject(plan->records, count * IMAGE_SIZEOF_RELOCATION)) {
            plan->damage = Damage{
                DamagedRelocations, plan->records,
                count <= FoldRecordCapacity ? count * IMAGE_SIZEOF_RELOCATION : 0xFFFFFFFF, 0};
            return false;
        }
        plan->first = 1;
        plan->end = count;
    }
    plan->headers = Headers();
    plan->relocationRecords =
        ObjectRange{plan->records, plan->records + plan->end * IMAGE_SIZEOF_RELOCATION};
    plan->symbols = SymbolRecords();
    return true;
}

// Judges every relocation once, keeps its action and counts the actions. The records before
// `taken`, which the converter's scan took, are kept as they stand without judging them again.
// After them, as in the converter's scan, a record of the type taken that names the symbol of
// the last record kept is kept unjudged: the judgement looks at the type and the symbol alone.
void ClassifyRecords(FoldPlan* plan, uint32_t taken) {
    uint32_t i = plan->first;
    // The converter reads a record by its index, whatever that names; the fold takes none that
    // names an auxiliary record. Checked once for each run of records naming the same symbol.
    uint32_t checkedSymbol = 0;
    bool checked = false;
    const uint32_t takenEnd = taken < plan->end ? taken : plan->end;
    for (; i < takenEnd; ++i) {
        // Four records a step while they name the symbol checked last: the records the
        // converter took lie in the file (ScanRelocations placed them).
        const unsigned char* record = ObjectImage + plan->records + i * IMAGE_SIZEOF_RELOCATION +
                                      Relocation::SymbolTableIndex;
        while (checked && takenEnd - i > 4 &&
               ((LoadU32(record) ^ checkedSymbol) |
                (LoadU32(record + IMAGE_SIZEOF_RELOCATION) ^ checkedSymbol) |
                (LoadU32(record + 2 * IMAGE_SIZEOF_RELOCATION) ^ checkedSymbol) |
                (LoadU32(record + 3 * IMAGE_SIZEOF_RELOCATION) ^ checkedSymbol)) == 0) {
            Actions[i] = FoldKeep;
            Actions[i + 1] = FoldKeep;
            Actions[i + 2] = FoldKeep;
            Actions[i + 3] = FoldKeep;
            i += 4;
            record += 4 * IMAGE_SIZEOF_RELOCATION;
        }
        const uint32_t symbol = LoadU32(record);
        if (!checked || symbol != checkedSymbol) {
            if (IsAuxiliaryRecord(symbol)) {
                break;
            }
            checked = true;
            checkedSymbol = symbol;
        }
        Actions[i] = FoldKeep;
    }
    plan->kept += i - plan->first;
    bool haveKept = false;
    uint32_t keptSymbol = 0;
    for (; i < plan->end; ++i) {
        const unsigned char* const record =
            ObjectImage + plan->records + i * IMAGE_SIZEOF_RELOCATION;
        if (haveKept && LoadU32(record + Relocation::SymbolTableIndex) == keptSymbol &&
            LoadU16(record + Relocation::Type) == IMAGE_REL_I386_DIR32) {
            Actions[i] = FoldKeep;
            ++plan->kept;
            continue;
        }
        RelocationFacts facts;
        const FoldAction action = JudgeFold(*plan, i, &facts);
        if (action == FoldKeep) {
            haveKept = true;
            keptSymbol = facts.symbolIndex;
        }
        Actions[i] = action;
        switch (action) {
        case FoldKeep:
            ++plan->kept;
            break;
        case FoldRetarget:
            ++plan->retargeted;
            break;
        case FoldResolve:
            ++plan->resolved;
            break;
        case FoldNoFixUp:
        case FoldFieldDamaged:
        case FoldSymbolDamaged:
        case FoldOverMarker:
            ++plan->refused;
            break;
        }
    }
}

// What the fold writes (headers, records, fields) must not change what the converter reads to
// judge them, or the folded object would not be what was judged.
bool LayoutApart(const FoldPlan& plan) {
    return !Overlap(plan.headers, plan.relocationRecords) && !Overlap(plan.headers, plan.symbols) &&
           !Overlap(plan.relocationRecords, plan.symbols);
}

// Nor may the records and headers it rewrites be bytes of the section's data, which a linker
// links as they stand.
bool DataApart(const FoldPlan& plan) {
    const ObjectRange data{plan.code.data, plan.code.data + plan.code.rawSize};
    return !Overlap(data, plan.headers) && !Overlap(data, plan.relocationRecords);
}

// The symbol that retargeted records will name: one of .flat at value 0, or one to be added.
// Returns false, with the reason in plan->room, when there is none and none can be added.
bool ChooseBaseSymbol(FoldPlan* plan) {
    if (plan->retargeted == 0 || FindBaseSymbol(plan->flat, &plan->base)) {
        return true;
    }
    plan->room = RoomForSymbol(*plan);
    if (plan->room != RoomToAdd) {
        return false;
    }
    plan->base = ReadU32(FileHeader::NumberOfSymbols);
    return true;
}

bool NothingToChange(const FoldPlan& plan) {
    return plan.retargeted == 0 && plan.resolved == 0 && !plan.overflowForm;
}

}  // namespace

FoldPlan PlanFold() {
    FoldPlan plan{};
    plan.finding = FindingNone;
    plan.room = RoomFound;
    plan.flat = FindFlatSection(&plan.finding, &plan.damage);
    if (plan.finding != FindingNone) {
        return ObjectRefused(plan, plan.finding);
    }
    plan.code = CutCodeImage(plan.flat, &plan.finding, &plan.damage);
    if (plan.finding != FindingNone) {
        return ObjectRefused(plan, plan.finding);
    }
    uint32_t taken = 0;
    if (!PlaceRecords(&plan, &taken)) {
        return ObjectRefused(plan, FindingDamaged);
    }
    MarkAuxiliaryRecords();
    ClassifyRecords(&plan, taken);
    if (plan.refused != 0) {
        plan.refusal = FoldRefusedRelocations;
    } else if (plan.kept + plan.retargeted > RelocationCountFieldMax) {
        plan.refusal = FoldRefusedCount;
    } else if (NothingToChange(plan)) {
        // Taken as it stands.
    } else if (!LayoutApart(plan)) {
        plan.refusal = FoldRefusedLayout;
    } else if (!DataApart(plan)) {
        plan.refusal = FoldRefusedDataLayout;
    } else if (!ChooseBaseSymbol(&plan)) {
        plan.refusal = FoldRefusedNoSymbolRoom;
    }
    return plan;
}

FoldAction PlannedAction(uint32_t index) {
    return index < FoldRecordCapacity ? Actions[index] : FoldNoFixUp;
}

FoldAction JudgeFold(const FoldPlan& plan, uint32_t index, RelocationFacts* facts) {
    *facts = JudgeRelocation(plan.flat, index);
    if (facts->home != HomeRecordOutside && facts->home != HomeIndexPastTable &&
        IsAuxiliaryRecord(facts->symbolIndex)) {
        return FoldSymbolDamaged;
    }
    if (RelocationTaken(*facts)) {
        return FoldKeep;
    }
    // The checker counts what the fold serves by the same rule (FoldServes).
    TakeAsALinker(plan.flat, facts);
    if (!FoldServes(*facts)) {
        return FoldNoFixUp;
    }
    // The field must be four bytes of the section's data, and none of the records that the
    // converter reads.
    const uint32_t field = facts->fieldOffset;
    if (plan.code.rawSize < 4 || field > plan.code.rawSize - 4) {
        return FoldFieldDamaged;
    }
    const ObjectRange bytes{plan.code.data + field, plan.code.data + field + 4};
    if (Overlap(bytes, plan.headers) || Overlap(bytes, plan.relocationRecords) ||
        Overlap(bytes, plan.symbols)) {
        return FoldFieldDamaged;
    }
    if (FieldOverlapsMarker(plan.code, field)) {
        return FoldOverMarker;
    }
    return facts->type == IMAGE_REL_I386_DIR32 ? FoldRetarget : FoldResolve;
}

FoldOutput ApplyFold(const FoldPlan& plan) {
    FoldOutput output{};
    output.insertAt = ObjectSize;
    output.newSize = ObjectSize;
    if (plan.refusal != FoldRefusedNothing || NothingToChange(plan)) {
        return output;
    }
    output.changed = true;
    // Records are read in order and the ones kept written in order from the first record's
    // place, so that no record is written before it has been read.
    uint32_t kept = 0;
    for (uint32_t i = plan.first; i < plan.end; ++i) {
        const FoldAction action = Actions[i];
        const uint32_t from = plan.records + i * IMAGE_SIZEOF_RELOCATION;
        unsigned char* const to = ObjectImage + plan.records + kept * IMAGE_SIZEOF_RELOCATION;
        if (action == FoldKeep) {
            // Taken as it stands: moved down, byte by byte from its start, over records read.
            for (uint32_t b = 0; b < IMAGE_SIZEOF_RELOCATION; ++b) {
                to[b] = ObjectImage[from + b];
            }
            ++kept;
            continue;
        }
        RelocationFacts facts;
        JudgeFold(plan, i, &facts);
        unsigned char* const field = FieldAt(plan, facts.fieldOffset);
        if (action == FoldResolve) {
            // What a linker puts there: the target's address less the address of the field's
            // end, plus the addend that the field holds. Both addresses move with the image.
            StoreU32(field, LoadU32(field) + facts.value - (facts.fieldOffset + 4));
            continue;
        }
        // FoldRetarget: the only other action of a plan that refused nothing.
        StoreU32(field, LoadU32(field) + facts.value);
        StoreU32(to + Relocation::VirtualAddress, facts.fieldOffset);
        StoreU32(to + Relocation::SymbolTableIndex, plan.base);
        to[Relocation::Type] = static_cast<unsigned char>(facts.type);
        to[Relocation::Type + 1] = static_cast<unsigned char>(facts.type >> 8);
        ++kept;
    }
    // The records no longer counted are cleared, so that nothing of them is left to read.
    for (uint32_t at = plan.records + kept * IMAGE_SIZEOF_RELOCATION;
         at < plan.relocationRecords.end; ++at) {
        ObjectImage[at] = 0;
    }

    unsigned char* const header = ObjectImage + plan.flat.header;
    header[SectionHeader::NumberOfRelocations] = static_cast<unsigned char>(kept);
    header[SectionHeader::NumberOfRelocations + 1] = static_cast<unsigned char>(kept >> 8);
    if (kept == 0) {
        StoreU32(header + SectionHeader::PointerToRelocations, 0);
    }
    if (plan.overflowForm) {
        StoreU32(header + SectionHeader::Characteristics,
                 LoadU32(header + SectionHeader::Characteristics) & ~IMAGE_SCN_LNK_NRELOC_OVFL);
    }

    if (plan.room == RoomToAdd) {
        // The section's own symbol, as assemblers make it: ".flat", static, value 0.
        const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
        output.symbolAdded = true;
        output.insertAt = ReadU32(FileHeader::PointerToSymbolTable) + count * IMAGE_SIZEOF_SYMBOL;
        output.newSize = ObjectSize + IMAGE_SIZEOF_SYMBOL;
        StoreU32(output.symbol + Symbol::Name, FlatNameLow);
        StoreU32(output.symbol + Symbol::Name + 4, FlatNameHigh);
        StoreU32(output.symbol + Symbol::Value, 0);
        output.symbol[Symbol::SectionNumber] = static_cast<unsigned char>(plan.flat.number);
        output.symbol[Symbol::SectionNumber + 1] =
            static_cast<unsigned char>(plan.flat.number >> 8);
        output.symbol[Symbol::Type] = 0;
        output.symbol[Symbol::Type + 1] = 0;
        output.symbol[Symbol::StorageClass] = IMAGE_SYM_CLASS_STATIC;
        output.symbol[Symbol::NumberOfAuxSymbols] = 0;
        StoreU32(ObjectImage + FileHeader::NumberOfSymbols, count + 1);
    }
    return output;
}
