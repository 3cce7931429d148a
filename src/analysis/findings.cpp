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
