// SPDX-License-Identifier: MIT
// src/fold/: peltrax-fold; includes diagnose/ and below, no other program (doc/design.md).
// The fold: puts every relocation of .flat that a load-address fix-up can serve into the one form
// the converter takes, with a linker's semantics, by the rules of the shared analysis
// (analysis/analysis.h). PlanFold reads the object and says what would be done and what cannot be;
// ApplyFold changes ObjectImage in place and says how the folded object is laid out. Nothing here
// writes a file or prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "coff/coff.h"
#include "object/object_image.h"

// What the fold does with one relocation of .flat.
enum FoldAction : unsigned char {
    FoldKeep,           // DIR32 against a symbol of .flat at value 0: taken as it stands
    FoldRetarget,       // DIR32 against a label of .flat: the label's value added to the field, the
                        // record pointed at a symbol of .flat at value 0
    FoldResolve,        // REL32 against a symbol of .flat: the displacement does not depend on the
                        // address, so it is resolved into the field and the record dropped
    FoldNoFixUp,        // anything else: no load-address fix-up serves it
    FoldFieldDamaged,   // a field the fold must change is not in the section's data, or lies
                        // over the object's own records
    FoldSymbolDamaged,  // the symbol index names an auxiliary record, which is no symbol
    FoldOverMarker,     // a field the fold must change overlaps the cut marker
                        // (FieldOverlapsMarker): the folded object would be cut elsewhere
};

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

// A range of bytes of the object, [begin, end).
struct ObjectRange {
    uint32_t begin;
    uint32_t end;
};

struct FoldPlan {
    FoldRefusal refusal;
    Finding finding;  // for FoldRefusedObject
    Damage damage;    // for FoldRefusedObject with FindingDamaged
    FlatSection flat;
    ImageCut code;
    uint32_t records;  // offset of the section's first relocation record
    uint32_t first;    // index of its first relocation: 1 in the overflow form, whose first
                       // record holds the count
    uint32_t end;      // index past its last relocation
    bool overflowForm;
    // The regions the converter reads to judge the relocations; the fold writes into the
    // headers and the records, and must not change what it reads through any other.
    ObjectRange headers;  // the file header, the optional header and the section table
    ObjectRange relocationRecords;
    ObjectRange symbols;  // the symbol records that lie in the file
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

// Judges the object of ObjectSize bytes in ObjectImage: every relocation of .flat, once, into one
// action per record, and whether the folded object can be written.
FoldPlan PlanFold();

// The action the last plan chose for relocation `index` of the section (FoldNoFixUp for an index
// the plan did not judge). The apply step and the refusal lines walk these.
FoldAction PlannedAction(uint32_t index);

// What the fold does with relocation `index` of the section, and the facts of it as a linker
// takes them (TakeAsALinker, analysis/analysis.h).
FoldAction JudgeFold(const FoldPlan& plan, uint32_t index, RelocationFacts* facts);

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
