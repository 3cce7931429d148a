// SPDX-License-Identifier: MIT
// src/fold/: peltrax-fold; includes diagnose/ and below, no other program (doc/design.md).
// The fold: puts every relocation of .flat that a load-address fix-up can serve into the one form
// the converter takes, with a linker's semantics, by the rules of the shared analysis
// (analysis/fold_rule.h says what it does with each record). PlanFold reads the object and says
// what would be done and what cannot be; ApplyFold changes ObjectImage in place and says how the
// folded object is laid out. Nothing here writes a file or prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/fold_rule.h"
#include "coff/coff.h"
#include "object/object_image.h"

// Why the fold refuses the object, if it does.
enum FoldRefusal : unsigned char {
    FoldRefusedNothing = 0,
    FoldRefusedObject,        // refused before its relocations: finding (and damage) say why
    FoldRefusedRelocations,   // relocations that no fix-up serves, or whose fields are damaged
    FoldRefusedCount,         // more relocations would remain than a 16-bit count holds
    FoldRefusedNoSymbolRoom,  // a symbol of .flat at value 0 is needed and cannot be added
    FoldRefusedLayout,        // the headers, the .flat relocations and the symbol records that
                              // the fold would write or read overlap one another: damaged
    FoldRefusedDataLayout,    // the section's data lies over the records or headers that the
                              // fold would rewrite: damaged
};

// Whether a symbol can be added at the end of the symbol table, and if not, why.
enum SymbolRoom : unsigned char {
    RoomFound,            // none is needed: the object has one
    RoomToAdd,            // one is added, 18 bytes inserted before the string table
    RoomObjectTooLarge,   // the folded object would be larger than the converter reads
    RoomTableOutside,     // the symbol table, or a section header, does not lie in the file
    RoomAuxiliaryRunsOn,  // the last symbol's auxiliary records run past the table's end
    RoomDataAfterTable,   // a section's data, relocations or line numbers follow the symbol
                          // table, and would move
};

struct FoldPlan {
    FoldRefusal refusal;
    Finding finding;      // for FoldRefusedObject
    Damage damage;        // for FoldRefusedObject with FindingDamaged
    CoffFoldScope scope;  // the section, its cut, its records and the regions the converter reads
    uint32_t kept;        // FoldKeep
    uint32_t retargeted;  // FoldRetarget
    uint32_t resolved;    // FoldResolve
    uint32_t refused;     // FoldNoFixUp, FoldFieldDamaged, FoldSymbolDamaged, FoldOverMarker
    uint32_t base;        // the symbol that retargeted records name
    SymbolRoom room;
};

// The most relocation records that a section of the largest object the converter reads can hold:
// the plan keeps one action for each.
inline constexpr uint32_t FoldRecordCapacity = ObjectImageSize / IMAGE_SIZEOF_RELOCATION;

// Judges the object of ObjectSize bytes in ObjectImage as an object of the target: every
// relocation of .flat, once, into one action per record, and whether the folded object can be
// written.
FoldPlan PlanFold(const Target& target);

// The action the last plan chose for relocation `index` of the section (FoldNoFixUp for an index
// the plan did not judge), by the one rule of analysis/fold_rule.h. The apply step and the
// refusal lines walk these.
FoldAction PlannedAction(uint32_t index);

// How the folded object is laid out: ObjectImage's first insertAt bytes, then the symbol record
// when one is added, then the rest of the object, to newSize bytes in all.
struct FoldOutput {
    bool changed;  // whether anything differs from the object as it was read
    bool symbolAdded;
    uint32_t insertAt;  // where the added symbol goes: the end of the symbol table
    uint32_t newSize;
    unsigned char symbol[IMAGE_SIZEOF_SYMBOL];
};

// Folds the object in ObjectImage as a plan that refused nothing says; changes nothing and
// gives the object as it stands for any other plan.
FoldOutput ApplyFold(const FoldPlan& plan);
