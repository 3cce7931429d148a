// SPDX-License-Identifier: MIT
#include "analysis/fold_rule.h"

#include "coff/coff.h"
#include "object/object_image.h"

namespace {

uint32_t Smaller(uint32_t a, uint32_t b) {
    return a < b ? a : b;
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

// The most relocation records that a section of the largest object the converter reads can hold.
constexpr uint32_t RecordCapacity = ObjectImageSize / IMAGE_SIZEOF_RELOCATION;

}  // namespace

bool Overlap(ObjectRange a, ObjectRange b) {
    return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

bool PlaceCoffFold(const Analysis& analysis, CoffFoldScope* scope, Damage* damage) {
    const RelocationScan& scan = analysis.relocations;
    *scope = CoffFoldScope{};
    scope->flat = analysis.flat;
    scope->code = analysis.code;
    scope->records = scan.records;
    scope->end = scan.count;
    scope->headers = Headers();
    scope->symbols = SymbolRecords();
    bool placed = true;
    if (analysis.finding == FindingDamaged && analysis.damage.record == DamagedRelocations) {
        *damage = analysis.damage;
        placed = false;
    } else if (scan.overflowForm) {
        // The first record's VirtualAddress counts the records, itself included.
        const uint32_t count = scan.overflowCount;
        if (count == 0 || count > RecordCapacity ||
            !InObject(scan.records, count * IMAGE_SIZEOF_RELOCATION)) {
            *damage =
                Damage{DamagedRelocations, scan.records,
                       count <= RecordCapacity ? count * IMAGE_SIZEOF_RELOCATION : 0xFFFFFFFF, 0};
            placed = false;
        } else {
            scope->overflowForm = true;
            scope->first = 1;
            scope->end = count;
        }
    }
    scope->relocationRecords =
        ObjectRange{scope->records, scope->records + scope->end * IMAGE_SIZEOF_RELOCATION};
    return placed;
}

bool FoldServes(FlatSection flat, const RelocationFacts& linked) {
    if (linked.home != HomeFlatStart && linked.home != HomeFlatLabel) {
        return false;
    }
    const Target& target = TargetOf(flat.target);
    const TypeClass kind = ClassOf(target.coffTypes, linked.type);
    return kind == TypeAbsolute || kind == TypeRelative ||
           (kind == TypeImageRelative && target.foldsImageRelative);
}

uint64_t CoffFoldDelta(const Target& target, FoldAction action, const RelocationFacts& facts) {
    if (action == FoldRetarget) {
        // S + A, relative to the section's start: the placer adds the address.
        return facts.value;
    }
    if (ClassOf(target.coffTypes, facts.type) == TypeImageRelative) {
        // The offset from the image's base, which is the section's start.
        return facts.value;
    }
    // What a linker puts there: the target's address less the address the displacement is
    // measured from (the field's end, for REL32), plus the addend that the field holds. Both
    // addresses move with the image.
    return uint32_t(facts.value -
                    (facts.fieldOffset + RelativeBiasOf(target.coffTypes, facts.type)));
}

FoldAction JudgeCoffFold(const CoffFoldScope& scope, uint32_t index, RelocationFacts* facts) {
    *facts = JudgeRelocation(scope.flat, index);
    if (facts->home != HomeRecordOutside && facts->home != HomeIndexPastTable &&
        IsAuxiliaryRecord(facts->symbolIndex)) {
        return FoldSymbolDamaged;
    }
    if (RelocationTaken(scope.flat, *facts)) {
        return FoldKeep;
    }
    TakeAsALinker(scope.flat, facts);
    if (!FoldServes(scope.flat, *facts)) {
        return FoldNoFixUp;
    }
    // The field must be bytes of the section's data, and none of the records that the converter
    // reads.
    const TypeTable& types = TargetOf(scope.flat.target).coffTypes;
    const uint32_t size = FieldBytesOf(types, facts->type);
    const uint32_t field = facts->fieldOffset;
    if (scope.code.rawSize < size || field > scope.code.rawSize - size) {
        return FoldFieldDamaged;
    }
    const ObjectRange bytes{scope.code.data + field, scope.code.data + field + size};
    if (Overlap(bytes, scope.headers) || Overlap(bytes, scope.relocationRecords) ||
        Overlap(bytes, scope.symbols)) {
        return FoldFieldDamaged;
    }
    if (FieldOverlapsMarker(scope.code, field, size)) {
        return FoldOverMarker;
    }
    return ClassOf(types, facts->type) == TypeAbsolute ? FoldRetarget : FoldResolve;
}

bool FoldMakesCountPlain(const RelocationScan& scan) {
    return scan.overflowForm && scan.overflowCount != 0 &&
           scan.overflowCount - 1 <= RelocationCountFieldMax;
}
