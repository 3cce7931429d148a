// SPDX-License-Identifier: MIT
#include "fold/fold.h"

#include "analysis/field_edits.h"

#include "object/object_image.h"

namespace {

// The field at offset `field` of the section's data, which JudgeCoffFold has placed.
unsigned char* FieldAt(const FoldPlan& plan, uint32_t field) {
    return ObjectImage + plan.scope.code.data + field;
}

}  // namespace

FoldOutput ApplyFold(const FoldPlan& plan) {
    FoldOutput output{};
    output.insertAt = ObjectSize;
    output.newSize = ObjectSize;
    if (plan.refusal != FoldRefusedNothing || FoldChangesNothing(plan)) {
        return output;
    }
    output.changed = true;
    // Records are read in order and the ones kept written in order from the first record's
    // place, so that no record is written before it has been read.
    uint32_t kept = 0;
    const CoffFoldScope& scope = plan.scope;
    const Target& target = TargetOf(scope.flat.target);
    for (uint32_t i = scope.first; i < scope.end; ++i) {
        const FoldAction action = PlannedAction(i);
        const uint32_t from = scope.records + i * IMAGE_SIZEOF_RELOCATION;
        unsigned char* const to = ObjectImage + scope.records + kept * IMAGE_SIZEOF_RELOCATION;
        if (action == FoldKeep) {
            // Taken as it stands: moved down, byte by byte from its start, over records read.
            for (uint32_t b = 0; b < IMAGE_SIZEOF_RELOCATION; ++b) {
                to[b] = ObjectImage[from + b];
            }
            ++kept;
            continue;
        }
        RelocationFacts facts;
        JudgeCoffFold(scope, i, &facts);
        unsigned char* const field = FieldAt(plan, facts.fieldOffset);
        // A COFF field holds its addend: the fix-up is added to it.
        FixField(field, FieldBytesOf(target.coffTypes, facts.type),
                 CoffFoldDelta(target, action, facts), false);
        if (action == FoldResolve) {
            continue;
        }
        // FoldRetarget: the only other action of a plan that refused nothing.
        StoreU32(to + Relocation::VirtualAddress, facts.fieldOffset);
        StoreU32(to + Relocation::SymbolTableIndex, plan.base);
        StoreU16(to + Relocation::Type, facts.type);
        ++kept;
    }
    // The records no longer counted are cleared, so that nothing of them is left to read.
    for (uint32_t at = scope.records + kept * IMAGE_SIZEOF_RELOCATION;
         at < scope.relocationRecords.end; ++at) {
        ObjectImage[at] = 0;
    }

    unsigned char* const header = ObjectImage + scope.flat.header;
    StoreU16(header + SectionHeader::NumberOfRelocations, kept);
    if (kept == 0) {
        StoreU32(header + SectionHeader::PointerToRelocations, 0);
    }
    if (scope.overflowForm) {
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
        StoreU16(output.symbol + Symbol::SectionNumber, scope.flat.number);
        StoreU16(output.symbol + Symbol::Type, 0);
        output.symbol[Symbol::StorageClass] = IMAGE_SYM_CLASS_STATIC;
        output.symbol[Symbol::NumberOfAuxSymbols] = 0;
        StoreU32(ObjectImage + FileHeader::NumberOfSymbols, count + 1);
    }
    return output;
}
