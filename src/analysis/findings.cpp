// SPDX-License-Identifier: MIT
#include "analysis/findings.h"

Diagnostic RefusedDiagnostic(FlatSection flat, const RelocationFacts& facts, bool countRecord,
                             const char* sibling, const char* otherSpellingSibling) {
    Diagnostic diagnostic{};
    diagnostic.kind = DiagnosticRefused;
    diagnostic.offset = facts.fieldOffset;
    diagnostic.flat = flat;
    // The count record's offset is no place in the code.
    if (!countRecord) {
        diagnostic.enclosing = FindEnclosingSymbol(flat, facts.fieldOffset);
        diagnostic.source = CoffSourceLine(flat, facts.fieldOffset);
    }
    diagnostic.coff = facts;
    diagnostic.coffRefusal = CoffRefusalOf(flat, facts, sibling != nullptr,
                                           otherSpellingSibling != nullptr, countRecord);
    diagnostic.sibling = sibling != nullptr ? sibling : otherSpellingSibling;
    return diagnostic;
}

Diagnostic ElfRefusedDiagnostic(const Target& target, const ElfFlat& flat,
                                const ElfRelocationFacts& facts) {
    Diagnostic diagnostic{};
    diagnostic.kind = DiagnosticElfRefused;
    diagnostic.target = &target;
    diagnostic.offset = facts.fieldOffset;
    diagnostic.elfFlat = &flat;
    diagnostic.enclosing = FindElfEnclosingSymbol(flat, facts.fieldOffset);
    diagnostic.source = ElfSourceLine(target, flat, facts.fieldOffset);
    diagnostic.elf = facts;
    diagnostic.elfReason = ElfRefusalOf(flat, facts);
    return diagnostic;
}

Diagnostic PlaceDiagnostic(DiagnosticKind kind, FlatSection flat, uint64_t offset, uint64_t value) {
    Diagnostic diagnostic{};
    diagnostic.kind = kind;
    diagnostic.offset = offset;
    diagnostic.value = value;
    diagnostic.flat = flat;
    if (offset <= 0xFFFFFFFF) {
        diagnostic.enclosing = FindEnclosingSymbol(flat, static_cast<uint32_t>(offset));
    }
    diagnostic.source = CoffSourceLine(flat, offset);
    return diagnostic;
}

Diagnostic RecordDiagnostic(DiagnosticKind kind, uint32_t relocation, uint64_t offset,
                            uint64_t value) {
    Diagnostic diagnostic{};
    diagnostic.kind = kind;
    diagnostic.relocation = relocation;
    diagnostic.offset = offset;
    diagnostic.value = value;
    return diagnostic;
}

Diagnostic DamageDiagnostic(const Damage& damage) {
    Diagnostic diagnostic{};
    diagnostic.kind = DiagnosticDamage;
    diagnostic.damage = damage;
    return diagnostic;
}

Diagnostic CoffFoldRefusal(const CoffFoldScope& scope, uint32_t index, FoldAction action,
                           const char* sibling, const char* otherSpelling) {
    const RelocationFacts facts = JudgeRelocation(scope.flat, index);
    switch (action) {
    case FoldSymbolDamaged:
        return RecordDiagnostic(DiagnosticAuxiliaryNamed, index, facts.fieldOffset,
                                facts.symbolIndex);
    case FoldFieldDamaged:
        return RecordDiagnostic(DiagnosticFieldDamaged, index, facts.fieldOffset, 0);
    case FoldOverMarker: {
        // What the fold says of it: the one thing that keeps it from being resolved.
        Diagnostic diagnostic = RecordDiagnostic(DiagnosticFieldOverMarker, index,
                                                 facts.fieldOffset, scope.code.length);
        diagnostic.source = CoffSourceLine(scope.flat, facts.fieldOffset);
        return diagnostic;
    }
    case FoldSharesBytes: {
        Diagnostic diagnostic =
            PlaceDiagnostic(DiagnosticFieldSharesBytes, scope.flat, facts.fieldOffset, 0);
        diagnostic.cut = scope.code.length;
        diagnostic.markerFound = scope.code.markerFound;
        return diagnostic;
    }
    default:
        return RefusedDiagnostic(scope.flat, facts, false, sibling, otherSpelling);
    }
}

Diagnostic ElfFoldRefusal(const Target& target, const ElfFlat& flat, const ImageCut& code,
                          uint32_t index, FoldAction action, const ElfRelocationFacts& facts) {
    Diagnostic diagnostic{};
    switch (action) {
    case FoldOverMarker:
        diagnostic =
            RecordDiagnostic(DiagnosticFieldOverMarker, index, facts.fieldOffset, code.length);
        diagnostic.source = ElfSourceLine(target, flat, facts.fieldOffset);
        return diagnostic;
    case FoldSharesBytes:
        diagnostic = RecordDiagnostic(DiagnosticFieldSharesBytes, index, facts.fieldOffset, 0);
        diagnostic.source = ElfSourceLine(target, flat, facts.fieldOffset);
        return diagnostic;
    default:
        return ElfRefusedDiagnostic(target, flat, facts);
    }
}
