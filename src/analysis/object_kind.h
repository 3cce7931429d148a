// SPDX-License-Identifier: MIT
// What kind of file an object that the converter cannot read as i386 COFF is, so that the
// companions can say what to do with it. Reads only the first bytes, each range-checked.
#pragma once

#include <stdint.h>

enum ObjectKind : unsigned char {
    KindCoffI386,   // IMAGE_FILE_MACHINE_I386: what the converter reads
    KindCoffX8664,  // IMAGE_FILE_MACHINE_AMD64: a 64-bit COFF object (nasm -f win64)
    KindElf32I386,  // ELF32, little-endian, EM_386: what peltrax-fold reads
    KindElf64,      // ELFCLASS64
    KindElfOther,   // another ELF: big-endian, or for another machine
    KindArchive,    // "!<arch>\n": an archive of objects
    KindPeImage,    // "MZ": a linked program or library
    KindUnknown,    // none of these, an empty file included
};

struct ObjectKindFacts {
    ObjectKind kind;
    uint32_t machine;  // the machine field of an ELF file (e_machine, as little-endian)
};

ObjectKindFacts IdentifyObject();
