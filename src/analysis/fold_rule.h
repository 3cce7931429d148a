// SPDX-License-Identifier: MIT
// What peltrax-fold does with each relocation of .flat: the one answer that the fold's plan, the
// checker's counts and the checker's lines all ask for, for COFF objects here and for ELF objects
// in analysis/elf_rules.h. Nothing here writes or prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"

// What the fold does with one relocation of .flat, in either format.
enum FoldAction : unsigned char {
    FoldKeep,           // the target's absolute type against a symbol of .flat at value 0: taken
                        // as it stands
    FoldRetarget,       // an absolute reference to a place in .flat: the place's offset (S + A)
                        // put in the field, the record pointed at a symbol of .flat at value 0
    FoldResolve,        // a relative reference into .flat: the displacement does not depend on
                        // the address, so it is resolved into the field and the record dropped
    FoldDrop,           // asks for nothing (R_386_NONE): dropped
    FoldNoFixUp,        // no load-address fix-up serves it
    FoldFieldDamaged,   // a field the fold must change is not in the section's data, or lies
                        // over the object's own records
    FoldSymbolDamaged,  // the symbol index names an auxiliary record, which is no symbol
    FoldOverMarker,     // a field the fold must change overlaps the cut marker
                        // (FieldOverlapsMarker): the folded object would be cut elsewhere
    FoldSharesBytes,    // a relative field that shares bytes with an absolute one: its resolved
                        // bytes would depend on the address (analysis/field_edits.h)
};

// Whether the fold refuses the object for a record of this action.
inline constexpr bool FoldRefuses(FoldAction action) {
    return action >= FoldNoFixUp;
}

// A range of bytes of the object, [begin, end).
struct ObjectRange {
    uint32_t begin;
    uint32_t end;
};

bool Overlap(ObjectRange a, ObjectRange b);

// What the fold reads and writes of a COFF object: the section, its cut, its relocation records
// (in the overflow form, the real count's, the first record holding the count), and the regions
// the converter reads to judge them, which the fields the fold changes must stay apart from.
struct CoffFoldScope {
    FlatSection flat;
    ImageCut code;
    uint32_t records;  // offset of the section's first relocation record
    uint32_t first;    // index of its first relocation: 1 in the overflow form
    uint32_t end;      // index past its last relocation
    bool overflowForm;
    ObjectRange headers;  // the file header, the optional header and the section table
    ObjectRange relocationRecords;
    ObjectRange symbols;  // the symbol records that lie in the file
};

// The scope of an object the rules read up to its relocations (analysis.codeReady). Returns
// false, with the damage set, when the records (or, in the overflow form, the real count of
// them) do not lie in the file; the scope then covers the records of the 16-bit count.
bool PlaceCoffFold(const Analysis& analysis, CoffFoldScope* scope, Damage* damage);

// Whether the fold puts a judged relocation into the taken form: an absolute or relative
// reference of the target's types to a symbol of .flat, as a linker reads it (TakeAsALinker).
bool FoldServes(FlatSection flat, const RelocationFacts& linked);

// What the fold adds to the field of a record it retargets or resolves (FoldRetarget,
// FoldResolve), whose facts JudgeCoffFold gave as a linker takes them: the one sum behind the
// plan's edits and the fold's writes.
uint64_t CoffFoldDelta(const Target& target, FoldAction action, const RelocationFacts& facts);

// What the fold does with relocation `index` of the section, and its facts as a linker takes
// them (TakeAsALinker). The auxiliary records must be marked (MarkAuxiliaryRecords).
FoldAction JudgeCoffFold(const CoffFoldScope& scope, uint32_t index, RelocationFacts* facts);

// Whether the fold makes the overflow form's count plain: the first record's count, itself
// included, leaves at most as many relocations as a 16-bit count holds.
bool FoldMakesCountPlain(const RelocationScan& scan);
