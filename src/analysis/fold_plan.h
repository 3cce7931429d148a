// SPDX-License-Identifier: MIT
// The fold's plan of a COFF object: every relocation of .flat judged once by the fold's rule
// (analysis/fold_rule.h), and whether the folded object can be written at all. peltrax-fold
// writes by it (fold/fold.h), and peltrax-check tells every refusal it makes. Nothing here writes
// a file or prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/fold_rule.h"
#include "analysis/side_sections.h"
#include "coff/coff.h"
#include "object/object_image.h"

// Why the fold refuses the object, if it does.
enum FoldRefusal : unsigned char {
    FoldRefusedNothing = 0,
    FoldRefusedObject,         // refused before its relocations: finding (and damage) say why
    FoldRefusedRelocations,    // relocations that no fix-up serves, or whose fields are damaged
    FoldRefusedCount,          // more relocations would remain than a 16-bit count holds
    FoldRefusedNoSymbolRoom,   // a symbol of .flat at value 0 is needed and cannot be added
    FoldRefusedLayout,         // the headers, the .flat relocations and the symbol records that
                               // the fold would write or read overlap one another: damaged
    FoldRefusedDataLayout,     // the section's data lies over the records or headers that the
                               // fold would rewrite: damaged
    FoldRefusedMarkerWritten,  // the fix-ups write the cut marker's value before the cut
    FoldRefusedLto,            // the object holds GCC's LTO bytecode, not machine code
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
    uint32_t markerWrittenAt;  // for FoldRefusedMarkerWritten: where the marker's value lands
    SideSections side;         // the LTO sections (FoldRefusedLto) and the constructors
};

// The most relocation records that a section of the largest object the converter reads can hold:
// the plan keeps one action for each.
inline constexpr uint32_t FoldRecordCapacity = ObjectImageSize / IMAGE_SIZEOF_RELOCATION;

// Judges the object of ObjectSize bytes in ObjectImage as an object of the target: every
// relocation of .flat, once, into one action per record, and whether the folded object can be
// written.
FoldPlan PlanFold(const Target& target);

// Whether a plan that refused nothing leaves the object as it stands: nothing to retarget or
// resolve, and no overflow form to make plain.
bool FoldChangesNothing(const FoldPlan& plan);

// The action the last plan chose for relocation `index` of the section (FoldNoFixUp for an index
// the plan did not judge), by the one rule of analysis/fold_rule.h. The apply step and the
// refusal lines walk these.
FoldAction PlannedAction(uint32_t index);
