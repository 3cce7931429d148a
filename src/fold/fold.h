// SPDX-License-Identifier: MIT
// src/fold/: peltrax-fold; includes diagnose/ and below, no other program (doc/design.md).
// The fold: puts every relocation of .flat that a load-address fix-up can serve into the one form
// the converter takes, with a linker's semantics, as the plan of the shared rules says
// (analysis/fold_plan.h: PlanFold reads the object and says what would be done and what cannot
// be). ApplyFold changes ObjectImage in place and says how the folded object is laid out.
// Nothing here writes a file or prints.
#pragma once

#include <stdint.h>

#include "analysis/fold_plan.h"
#include "coff/coff.h"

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
