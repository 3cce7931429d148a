// SPDX-License-Identifier: MIT
// The sections of a COFF object beside .flat that leave its image wrong without a word from the
// converter, which reads .flat alone: GCC's LTO bytecode in a slim object, which holds no machine
// code (a fat one holds it beside the bytecode), and
// constructors and destructors, which no start code runs in a flat image. The fold refuses an
// object of the first, the checker tells both, and the fold tells the second. Nothing here
// prints.
#pragma once

#include <stdint.h>

struct SideSections {
    uint32_t ltoSections;   // sections of GCC's LTO bytecode (.gnu.lto_*) of a slim object
    uint32_t firstLto;      // the number of the first of them (from 1)
    uint32_t constructors;  // the number of the first section of constructors or destructors
                            // that holds any, or 0
};

// Walks the section table of the COFF object in ObjectImage, up to the first header that does
// not lie in the file.
SideSections FindSideSections();
