// SPDX-License-Identifier: MIT
// The fold of an ELF relocatable object into the COFF object of its target that the converter
// takes, by the rules' judgement of each relocation (analysis/elf_rules.h). PlanElfFold says what
// would be done and what cannot be; WriteElfFold lays the COFF object out in ElfFolded. Nothing
// here writes a file or prints.
#pragma once

#include <stdint.h>

#include "analysis/elf_rules.h"
#include "object/object_image.h"

// The COFF object of a plan that refused nothing; at most the largest object peltrax reads.
extern unsigned char ElfFolded[ObjectImageSize];

// Writes the COFF object of a plan that refused nothing into ElfFolded and gives its size; 0
// for any other plan.
uint32_t WriteElfFold(const ElfFoldPlan& plan);
