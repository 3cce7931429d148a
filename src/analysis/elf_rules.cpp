// SPDX-License-Identifier: MIT
#include "analysis/elf_rules.h"

#include "analysis/field_edits.h"
#include "elf/elf.h"
#include "object/object_image.h"

namespace {

// What a relocation type asks for, apart from where its symbol is.
ElfRefusal TypeRefusal(TypeClass kind) {
    switch (kind) {
    case TypeAbsolute:
    case TypeRelative:
    case TypeNone:
        return ElfRefusedNothing;
    case TypePic:
    case TypeGotLoad:
        return ElfRefusedPic;
    case TypeTls:
        return ElfRefusedTls;
    case TypeNarrowAbsolute:
    case TypeNarrowRelative:
        return ElfRefusedNarrow;
    case TypeLinked:
        return ElfRefusedLinked;
    case TypeImageRelative:
    case TypeOther:
        break;
    }
    return ElfRefusedUnknownType;
}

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

// The symbols of .flat that the COFF object carries, and the bytes their long names take: in 64
// bits, as a count of 32 bits wraps when many symbols share one long name.
void CountSymbols(ElfFoldPlan* plan) {
    plan->symbols = 1;
    plan->strings = StringTableSizeField;
    for (uint32_t i = 0; i < plan->flat.symbolCount; ++i) {
        uint32_t symbol;
        if (!ElfSymbolAt(plan->flat, i, &symbol) || !ElfFlatSymbol(plan->flat, symbol)) {
            continue;
        }
        ++plan->symbols;
        const NameRange name = ElfSymbolName(plan->flat, symbol);
        if (name.length > IMAGE_SIZEOF_SHORT_NAME) {
            plan->strings += uint64_t(name.length) + 1;
        }
    }
}

}  // namespace

ElfRelocationFacts JudgeElfRelocation(const Target& target, const ElfFlat& flat,
                                      const ImageCut& code, uint32_t index) {
    ElfRelocationFacts facts{};
    facts.home = ElfHomeIndexPastTable;
    facts.action = FoldNoFixUp;
    facts.refusal = ElfRefusedDamagedSymbol;
    const ElfRecord record = ReadElfRecord(flat, index);
    if (!record.found) {
        return facts;
    }
    facts.record = record.record;
    facts.fieldOffset = record.fieldOffset;
    facts.symbolIndex = record.symbolIndex;
    facts.type = record.type;
    facts.addend = record.addend;
    const ElfSymbolFacts symbol = ReadElfSymbol(flat, record.symbolIndex);
    if (symbol.found) {
        facts.symbol = symbol.record;
        facts.section = symbol.section;
        facts.value = symbol.value;
        facts.symbolType = symbol.type;
        facts.symbolBinding = symbol.binding;
        facts.home = HomeOf(flat, symbol.section);
    }
    // What the type asks for decides first: a GOT reference or a narrow field is refused
    // wherever its symbol is, and a type that asks for nothing is dropped. A GOT load of a symbol
    // of .flat by a mov is relaxed into a direct reference, as a linker relaxes it: the field a
    // relative one, the mov a lea.
    TypeClass kind = ClassOf(target.elfTypes, facts.type);
    if (kind == TypeGotLoad && facts.home == ElfHomeFlat && facts.symbolType != STT_GNU_IFUNC &&
        facts.fieldOffset >= GotLoadOpcodeBefore && facts.fieldOffset <= flat.size &&
        ObjectImage[flat.data + facts.fieldOffset - GotLoadOpcodeBefore] == GotLoadMovOpcode) {
        kind = TypeRelative;
        facts.relaxed = true;
    }
    facts.refusal = TypeRefusal(kind);
    if (facts.refusal == ElfRefusedNothing && kind == TypeNone) {
        facts.action = FoldDrop;
        return facts;
    }
    if (facts.refusal == ElfRefusedNothing) {
        facts.refusal = HomeRefusal(facts.home);
    }
    // A target in a member of a section group (COMDAT) is in another section because ld -r keeps
    // the members of groups apart from .flat unless told to allocate them.
    if (facts.refusal == ElfRefusedOtherSection &&
        (ElfSectionFlags(facts.section) & SHF_GROUP) != 0) {
        facts.refusal = ElfRefusedGroupMember;
    }
    // A relative reference to no symbol (index 0) is a call or jump to a fixed address, as
    // assemblers write "call 0x1234": it moves with the image, and there is nothing to define.
    if (facts.refusal == ElfRefusedUndefined && facts.symbolIndex == 0 && kind == TypeRelative) {
        facts.refusal = ElfRefusedFixedAddress;
    }
    // A reference to an IFUNC is one to the function its resolver returns, through a table a
    // linker makes and the loader fills: resolved into the field, it would call the resolver.
    if (facts.refusal == ElfRefusedNothing && facts.symbolType == STT_GNU_IFUNC) {
        facts.refusal = ElfRefusedIfunc;
    }
    const uint32_t size = FieldBytesOf(target.elfTypes, facts.type);
    if (facts.refusal == ElfRefusedNothing &&
        (flat.size < size || facts.fieldOffset > flat.size - size)) {
        facts.refusal = ElfRefusedFieldOutside;
    }
    if (facts.refusal != ElfRefusedNothing) {
        return facts;
    }
    // The fold changes the field after the cut: over the marker, the folded object would be cut
    // elsewhere.
    if (FieldOverlapsMarker(code, facts.fieldOffset, size)) {
        facts.action = FoldOverMarker;
        return facts;
    }
    facts.action = kind == TypeAbsolute ? FoldRetarget : FoldResolve;
    return facts;
}

EnclosingSymbol FindElfEnclosingSymbol(const ElfFlat& flat, uint64_t offset) {
    EnclosingSymbol best{false, false, 0, 0};
    uint64_t bestSize = 0;
    for (uint32_t i = 0; i < flat.symbolCount; ++i) {
        uint32_t symbol;
        if (!ElfSymbolAt(flat, i, &symbol) || !ElfFlatSymbol(flat, symbol)) {
            continue;
        }
        const ElfSymbolFacts facts = ReadElfSymbol(flat, i);
        if (facts.value <= offset && (!best.found || facts.value > best.value)) {
            best = EnclosingSymbol{true, facts.type == STT_FUNC, symbol,
                                   static_cast<uint32_t>(facts.value)};
            bestSize = facts.size;
        }
    }
    // A symbol whose size the producer gives spans just those bytes: a place past them (a jump
    // table of .rodata after a function, say) stands in no symbol.
    if (best.found && bestSize != 0 && offset - best.value >= bestSize) {
        return EnclosingSymbol{false, false, 0, 0};
    }
    return best;
}

ElfFoldPlan PlanElfFold(const Target& target) {
    ElfFoldPlan plan{};
    plan.target = &target;
    plan.flat = ReadElfFlat(target.elfAddendInRecord);
    if (plan.flat.finding != ElfFindingNone) {
        plan.refusal = ElfFoldRefusedObject;
        return plan;
    }
    plan.code = CutBytes(plan.flat.data, plan.flat.size);
    ClearEdits();
    plan.markerWrittenAt = NoMarkerWritten;
    // Each record judged once: counted, and the fields the fold changes noted as edits, S + A
    // into each, less P for a relative one.
    for (uint32_t i = 0; i < plan.flat.relocationCount; ++i) {
        const ElfRelocationFacts facts = JudgeElfRelocation(target, plan.flat, plan.code, i);
        switch (facts.action) {
        case FoldRetarget:
            ++plan.kept;
            break;
        case FoldResolve:
            ++plan.resolved;
            break;
        case FoldDrop:
            ++plan.dropped;
            continue;
        case FoldKeep:
        case FoldNoFixUp:
        case FoldFieldDamaged:
        case FoldSymbolDamaged:
        case FoldOverMarker:
        case FoldSharesBytes:
            ++plan.refused;
            continue;
        }
        const uint64_t delta = facts.value + uint64_t(facts.addend) -
                               (facts.action == FoldResolve ? facts.fieldOffset : 0);
        AddEdit(FieldEdit{static_cast<uint32_t>(facts.fieldOffset), i, delta,
                          FieldBytesOf(target.elfTypes, facts.type), facts.action == FoldRetarget,
                          plan.flat.addendInRecord});
    }
    if (plan.kept != 0 && plan.resolved != 0) {
        const uint32_t shared = MarkSharedFields();
        plan.resolved -= shared;
        plan.refused += shared;
    }
    CountSymbols(&plan);
    plan.size = uint64_t(ElfFoldedDataAt) + plan.flat.size +
                uint64_t(plan.kept) * IMAGE_SIZEOF_RELOCATION +
                uint64_t(plan.symbols) * IMAGE_SIZEOF_SYMBOL + plan.strings;
    if (plan.refused != 0) {
        plan.refusal = ElfFoldRefusedRelocations;
    } else if (plan.kept > RelocationCountFieldMax) {
        plan.refusal = ElfFoldRefusedCount;
    } else if (plan.size > ObjectImageSize) {
        plan.refusal = ElfFoldRefusedTooLarge;
    } else {
        // The fix-ups must not write the cut marker before the cut: the folded image would end
        // there, not where the object's marker stands.
        plan.markerWrittenAt =
            MarkerWrittenAt(plan.flat.data, plan.flat.size,
                            plan.code.markerFound ? plan.code.length : plan.flat.size);
        if (plan.markerWrittenAt != NoMarkerWritten) {
            plan.refusal = ElfFoldRefusedMarkerWritten;
        }
    }
    return plan;
}

FoldAction ElfPlannedAction(uint32_t index, const ElfRelocationFacts& facts) {
    return facts.action == FoldResolve && SharesBytes(index) ? FoldSharesBytes : facts.action;
}
