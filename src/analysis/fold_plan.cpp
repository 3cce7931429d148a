// SPDX-License-Identifier: MIT
#include "analysis/fold_plan.h"

#include "analysis/field_edits.h"
#include "analysis/record_run.h"
#include "coff/names.h"
#include "object/object_image.h"

namespace {

// The first symbol of .flat whose value is 0, walking the table as its records lie (auxiliary
// records skipped, so that none of them passes for a symbol). Returns false when there is none.
bool FindBaseSymbol(FlatSection flat, uint32_t* index) {
    for (SymbolWalk walk = WalkSymbols(); NextSymbol(&walk);) {
        if (static_cast<int16_t>(ReadU16(walk.record + Symbol::SectionNumber)) ==
                static_cast<int32_t>(flat.number) &&
            ReadU32(walk.record + Symbol::Value) == 0) {
            *index = walk.index;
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
        !InObject(table, count * IMAGE_SIZEOF_SYMBOL) || table < plan.scope.headers.end) {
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
            number == plan.scope.flat.number
                ? uint64_t(plan.scope.end) * IMAGE_SIZEOF_RELOCATION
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

// One action per relocation record, by index, as the last plan chose them.
FoldAction Actions[FoldRecordCapacity];
// The records the last plan judged: the actions of no other index are this object's.
uint32_t PlannedFirst;
uint32_t PlannedEnd;

// Judges every relocation once, keeps its action and counts the actions. The records before
// `taken`, which the converter's scan took, are kept as they stand without judging them again:
// the fold takes only that none of them names an auxiliary record, which it asks once for each
// run of records naming the same symbol (RunEnd). After them, as in the converter's scan, a
// record of the type taken that names the symbol of the last record kept is kept unjudged: the
// judgement looks at the type and the symbol alone.
void ClassifyRecords(FoldPlan* plan, uint32_t taken) {
    const CoffFoldScope& scope = plan->scope;
    const uint16_t absolute = static_cast<uint16_t>(TargetOf(scope.flat.target).coffAbsolute);
    uint32_t i = scope.first;
    const uint32_t takenEnd = taken < scope.end ? taken : scope.end;
    while (i < takenEnd) {
        // The converter took these records: each lies in the file, of the type taken.
        const uint32_t symbol =
            ReadU32(scope.records + i * IMAGE_SIZEOF_RELOCATION + Relocation::SymbolTableIndex);
        if (IsAuxiliaryRecord(symbol)) {
            break;
        }
        const uint32_t run = RunEnd(scope.records, i, takenEnd, TakenRecord(symbol, absolute));
        // Eight actions a store while they last: a run of an assembler's object is most of its
        // records.
        static_assert(sizeof(FoldAction) == 1);
        const uint64_t keep = 0x0101010101010101ull * FoldKeep;
        for (; run - i >= 8; i += 8) {
            __builtin_memcpy(Actions + i, &keep, sizeof keep);
        }
        for (; i < run; ++i) {
            Actions[i] = FoldKeep;
        }
        // The records TakeRun leaves, past its last step, one at a time while they name it.
        while (i < takenEnd && ReadU32(scope.records + i * IMAGE_SIZEOF_RELOCATION +
                                       Relocation::SymbolTableIndex) == symbol) {
            Actions[i++] = FoldKeep;
        }
    }
    plan->kept += i - scope.first;
    bool haveKept = false;
    uint32_t keptSymbol = 0;
    for (; i < scope.end; ++i) {
        const unsigned char* const record =
            ObjectImage + scope.records + i * IMAGE_SIZEOF_RELOCATION;
        if (haveKept && LoadU32(record + Relocation::SymbolTableIndex) == keptSymbol &&
            LoadU16(record + Relocation::Type) == absolute) {
            Actions[i] = FoldKeep;
            ++plan->kept;
            continue;
        }
        RelocationFacts facts;
        const FoldAction action = JudgeCoffFold(scope, i, &facts);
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
        case FoldDrop:
        case FoldNoFixUp:
        case FoldFieldDamaged:
        case FoldSymbolDamaged:
        case FoldOverMarker:
        case FoldSharesBytes:
            ++plan->refused;
            break;
        }
    }
}

// What the fold writes (headers, records, fields) must not change what the converter reads to
// judge them, or the folded object would not be what was judged.
bool LayoutApart(const CoffFoldScope& scope) {
    return !Overlap(scope.headers, scope.relocationRecords) &&
           !Overlap(scope.headers, scope.symbols) &&
           !Overlap(scope.relocationRecords, scope.symbols);
}

// Nor may the records and headers it rewrites be bytes of the section's data, which a linker
// links as they stand.
bool DataApart(const CoffFoldScope& scope) {
    const ObjectRange data{scope.code.data, scope.code.data + scope.code.rawSize};
    return !Overlap(data, scope.headers) && !Overlap(data, scope.relocationRecords);
}

// The symbol that retargeted records will name: one of .flat at value 0, or one to be added.
// Returns false, with the reason in plan->room, when there is none and none can be added.
bool ChooseBaseSymbol(FoldPlan* plan) {
    if (plan->retargeted == 0 || FindBaseSymbol(plan->scope.flat, &plan->base)) {
        return true;
    }
    plan->room = RoomForSymbol(*plan);
    if (plan->room != RoomToAdd) {
        return false;
    }
    plan->base = ReadU32(FileHeader::NumberOfSymbols);
    return true;
}

// The fields the fold changes, as edits, and the ones it keeps as absolute fields of the table:
// a relative field that shares bytes with an absolute one is refused (FoldSharesBytes). Asked
// only of a plan that resolves or retargets a record: one that changes nothing changes no byte.
void JudgeEdits(FoldPlan* plan) {
    const CoffFoldScope& scope = plan->scope;
    ClearEdits();
    if (plan->retargeted == 0 && plan->resolved == 0) {
        return;
    }
    const Target& target = TargetOf(scope.flat.target);
    for (uint32_t i = scope.first; i < scope.end; ++i) {
        const FoldAction action = Actions[i];
        if (action == FoldKeep) {
            // Taken as it stands: the record lies in the file, its field is the table's.
            AddEdit(FieldEdit{
                ReadU32(scope.records + i * IMAGE_SIZEOF_RELOCATION + Relocation::VirtualAddress),
                i, 0, target.fieldSize, true, false});
        } else if (action == FoldRetarget || action == FoldResolve) {
            RelocationFacts facts;
            JudgeCoffFold(scope, i, &facts);
            AddEdit(FieldEdit{facts.fieldOffset, i, CoffFoldDelta(target, action, facts),
                              FieldBytesOf(target.coffTypes, facts.type), action == FoldRetarget,
                              false});
        }
    }
    if (plan->resolved == 0 || MarkSharedFields() == 0) {
        return;
    }
    for (uint32_t i = scope.first; i < scope.end; ++i) {
        if (Actions[i] == FoldResolve && SharesBytes(i)) {
            Actions[i] = FoldSharesBytes;
            --plan->resolved;
            ++plan->refused;
        }
    }
}

}  // namespace

bool FoldChangesNothing(const FoldPlan& plan) {
    return plan.retargeted == 0 && plan.resolved == 0 && !plan.scope.overflowForm;
}

FoldPlan PlanFold(const Target& target) {
    FoldPlan plan{};
    PlannedFirst = 0;
    PlannedEnd = 0;
    plan.room = RoomFound;
    // Whose rules judged the object, for a refusal before the section is placed too.
    plan.scope.flat.target = target.id;
    // The converter's own reading: the section, its cut and its scan, which gives the records
    // and their range check and how many of them it took.
    const Analysis analysis = AnalyzeObject(target.id);
    plan.finding = analysis.finding;
    plan.damage = analysis.damage;
    // Bytecode is no code: whatever .flat holds beside it (after a merge, the common symbol GCC
    // marks such objects with, and the marker) is no image of the source.
    if (analysis.finding != FindingNotCoff) {
        plan.side = FindSideSections();
        if (plan.side.ltoSections != 0) {
            plan.refusal = FoldRefusedLto;
            return plan;
        }
    }
    if (!analysis.codeReady) {
        return ObjectRefused(plan, analysis.finding);
    }
    if (!PlaceCoffFold(analysis, &plan.scope, &plan.damage)) {
        return ObjectRefused(plan, FindingDamaged);
    }
    plan.finding = FindingNone;
    plan.damage = Damage{};
    MarkAuxiliaryRecords();
    PlannedFirst = plan.scope.first;
    PlannedEnd = plan.scope.end;
    ClassifyRecords(&plan, analysis.relocations.firstRefused);
    JudgeEdits(&plan);
    plan.markerWrittenAt = NoMarkerWritten;
    if (plan.refused != 0) {
        plan.refusal = FoldRefusedRelocations;
    } else if (plan.kept + plan.retargeted > RelocationCountFieldMax) {
        plan.refusal = FoldRefusedCount;
    } else if (FoldChangesNothing(plan)) {
        // Taken as it stands.
    } else if (!LayoutApart(plan.scope)) {
        plan.refusal = FoldRefusedLayout;
    } else if (!DataApart(plan.scope)) {
        plan.refusal = FoldRefusedDataLayout;
    } else if (!ChooseBaseSymbol(&plan)) {
        plan.refusal = FoldRefusedNoSymbolRoom;
    } else {
        const CoffFoldScope& scope = plan.scope;
        // The fix-ups must not write the cut marker before the cut: the folded image would end
        // there, not where the object's marker stands.
        const ImageCut& code = scope.code;
        plan.markerWrittenAt =
            MarkerWrittenAt(code.data, code.rawSize, code.markerFound ? code.length : code.rawSize);
        if (plan.markerWrittenAt != NoMarkerWritten) {
            plan.refusal = FoldRefusedMarkerWritten;
        }
    }
    return plan;
}

FoldAction PlannedAction(uint32_t index) {
    return index >= PlannedFirst && index < PlannedEnd && index < FoldRecordCapacity
               ? Actions[index]
               : FoldNoFixUp;
}
