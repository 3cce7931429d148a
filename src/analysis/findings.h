// SPDX-License-Identifier: MIT
// A finding about a place in an object, as a value: one line of the companions' reports (a
// refused relocation, damage, a field a placer refuses), judged whole before anything is printed,
// so that every printer of it (diagnose/) judges nothing. The checker and the fold build these;
// nothing here prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/elf_rules.h"
#include "analysis/reasons.h"
#include "analysis/source_lines.h"
#include "object/names.h"

enum DiagnosticKind : unsigned char {
    DiagnosticRefused,           // a COFF relocation refused: coff, refusal, sibling
    DiagnosticElfRefused,        // an ELF relocation the fold refuses: elf, elfReason
    DiagnosticAuxiliaryNamed,    // relocation names symbol `value`, an auxiliary record
    DiagnosticFieldOverMarker,   // the field at `offset` overlaps the marker at `value`
    DiagnosticFieldDamaged,      // the field of `relocation` at `offset` is no bytes to change
    DiagnosticDamagedLayout,     // the records the fold rewrites lie over one another
    DiagnosticDamagedData,       // the section's data lies over them
    DiagnosticDamage,            // a record outside the file: damage
    DiagnosticMisplacedMarker,   // a marker at `offset`, not at a multiple of 4
    DiagnosticMarkerAtStart,     // the marker at 0 leaves out `value` bytes after it
    DiagnosticPointsPastCut,     // the field at `offset` holds `value`, past the cut at `cut`
    DiagnosticFieldAfterCut,     // the field at `offset` is at or after the cut (image end) `cut`
    DiagnosticFieldStraddles,    // the field at `offset` straddles the image's end `cut`
    DiagnosticFieldTwice,        // the field at `offset` is listed twice
    DiagnosticFieldOverlaps,     // the field at `offset` overlaps the field at `value`
    DiagnosticFieldSharesBytes,  // the relative field at `offset` shares bytes with an absolute one
};

struct Diagnostic {
    DiagnosticKind kind;
    uint32_t relocation;
    uint64_t offset;  // the place in .flat the line is about
    uint64_t value;   // the second number the line names
    uint32_t cut;
    bool markerFound;
    FlatSection flat;           // for a COFF object's names
    EnclosingSymbol enclosing;  // the symbol of .flat the place stands in (found: false)
    RelocationFacts coff;       // DiagnosticRefused
    CoffRefusal coffRefusal;
    const char* sibling;   // the object that defines the symbol, for ReasonSibling, or its
                           // other spelling, for ReasonUnderscore
    const Target* target;  // DiagnosticElfRefused: the target, the object, its facts, why
    const ElfFlat* elfFlat;
    ElfRelocationFacts elf;
    ElfRefusalReason elfReason;
    Damage damage;      // DiagnosticDamage
    SourceLine source;  // where `offset` was compiled from, if the object says
};

// The findings of each kind, with the facts every line needs and the enclosing symbol judged.
Diagnostic RefusedDiagnostic(FlatSection flat, const RelocationFacts& facts, bool countRecord,
                             const char* sibling, const char* otherSpellingSibling = nullptr);
Diagnostic ElfRefusedDiagnostic(const Target& target, const ElfFlat& flat,
                                const ElfRelocationFacts& facts);
Diagnostic PlaceDiagnostic(DiagnosticKind kind, FlatSection flat, uint64_t offset, uint64_t value);
Diagnostic RecordDiagnostic(DiagnosticKind kind, uint32_t relocation, uint64_t offset,
                            uint64_t value);
Diagnostic DamageDiagnostic(const Damage& damage);

// The line of a COFF record the fold refuses with this action, as the fold and the checker tell
// it: the sibling that defines its symbol, or its other spelling, for the checker's lines.
Diagnostic CoffFoldRefusal(const CoffFoldScope& scope, uint32_t index, FoldAction action,
                           const char* sibling = nullptr, const char* otherSpelling = nullptr);

// The line of an ELF record the fold refuses with this action (FoldNoFixUp, FoldOverMarker,
// FoldSharesBytes), whose facts JudgeElfRelocation gave.
Diagnostic ElfFoldRefusal(const Target& target, const ElfFlat& flat, const ImageCut& code,
                          uint32_t index, FoldAction action, const ElfRelocationFacts& facts);
