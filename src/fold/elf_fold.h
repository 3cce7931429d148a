// SPDX-License-Identifier: MIT
// The fold of an ELF relocatable object into the COFF object of its target that the converter
// takes, by the rules' judgement of each relocation (analysis/elf_rules.h). PlanElfFold says what
// would be done and what cannot be; WriteElfFold lays the COFF object out in ElfFolded. Nothing
// here writes a file or prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/elf_rules.h"
#include "elf/reader.h"
#include "object/object_image.h"

// Why the fold refuses the ELF object, if it does.
enum ElfFoldRefusal : unsigned char {
    ElfFoldRefusedNothing = 0,
    ElfFoldRefusedObject,       // the reader's finding says why
    ElfFoldRefusedRelocations,  // relocations that no fix-up serves
    ElfFoldRefusedCount,        // more than a 16-bit count would remain
    ElfFoldRefusedTooLarge,     // the COFF object would be larger than peltrax reads
};

struct ElfFoldPlan {
    ElfFoldRefusal refusal;
    const Target* target;
    ElfFlat flat;
    ImageCut code;      // the cut of .flat's bytes, as the converter will find it
    uint32_t kept;      // FoldRetarget: absolute records written
    uint32_t resolved;  // FoldResolve
    uint32_t dropped;   // FoldDrop: records that ask for nothing
    uint32_t refused;   // FoldNoFixUp, and fields over the cut marker (FoldOverMarker)
    uint32_t symbols;   // symbols written, the section's own included
    uint64_t strings;   // bytes of the string table, its size field included
    uint64_t size;      // the COFF object's size
};

// Judges the ELF object of ObjectSize bytes in ObjectImage as an object of the target.
ElfFoldPlan PlanElfFold(const Target& target);

// The COFF object of a plan that refused nothing; at most the largest object peltrax reads.
extern unsigned char ElfFolded[ObjectImageSize];

// Writes the COFF object of a plan that refused nothing into ElfFolded and gives its size; 0
// for any other plan.
uint32_t WriteElfFold(const ElfFoldPlan& plan);
