// SPDX-License-Identifier: MIT
// What kind of file an object is: the one place where the format and the machine are told apart.
// Every program dispatches on this answer: an object of a served target is read by its format's
// rules for that target, and any other file is named, so that the companions can say what to do
// with it. Reads only the first bytes, each range-checked.
#pragma once

#include <stdint.h>

#include "target/target.h"

enum ObjectKind : unsigned char {
    KindCoffI386,   // IMAGE_FILE_MACHINE_I386: what the converter reads
    KindCoffX8664,  // IMAGE_FILE_MACHINE_AMD64: a 64-bit COFF object (nasm -f win64)
    KindElf32I386,  // ELF32, little-endian, EM_386: what peltrax-fold reads
    KindElf64,      // ELFCLASS64
    KindElfOther,   // another ELF: big-endian, or for another machine
    KindArchive,    // "!<arch>\n": an archive of objects
    KindPeImage,    // "MZ": a linked program or library
    KindBitcode,    // LLVM bitcode ("BC" 0xC0DE, or its wrapper 0x0B17C0DE): clang -flto
    KindEmpty,      // a file of no bytes
    KindUnknown,    // none of these
};

struct ObjectKindFacts {
    ObjectKind kind;
    uint32_t machine;      // the machine field of an ELF file (e_machine, as little-endian)
    const Target* target;  // for an object of a served target (KindCoffI386, KindElf32I386)
};

ObjectKindFacts IdentifyObject();
