// SPDX-License-Identifier: MIT
// What kind of file an object is: the one place where the format and the machine are told apart.
// Every program dispatches on this answer: an object of a served target is read by its format's
// rules for that target, and any other file is named, so that the companions can say what to do
// with it. Reads only the first bytes, each range-checked.
#pragma once

#include <stdint.h>

#include "target/target.h"

enum ObjectKind : unsigned char {
    KindCoffI386,   // IMAGE_FILE_MACHINE_I386: what peltrax reads
    KindCoffX8664,  // IMAGE_FILE_MACHINE_AMD64: what peltrax64 reads
    KindElf32I386,  // ELF32, little-endian, EM_386: what peltrax-fold makes peltrax's input of
    KindElfX8664,   // ELF64, little-endian, EM_X86_64: what it makes peltrax64's input of
    KindElfX32,     // ELF32, little-endian, EM_X86_64: the x32 ABI (gcc -mx32), of no target
    KindElfOther,   // another ELF: big-endian, or of another class or machine
    KindArchive,    // "!<arch>\n": an archive of objects
    KindPeImage,    // "MZ": a linked program or library
    KindBitcode,    // LLVM bitcode ("BC" 0xC0DE, or its wrapper 0x0B17C0DE): clang -flto
    KindEmpty,      // a file of no bytes
    KindUnknown,    // none of these
};

struct ObjectKindFacts {
    ObjectKind kind;
    uint32_t machine;      // the machine field of an ELF file (e_machine, as little-endian)
    const Target* target;  // for an object of a served target, COFF or ELF
};

// Whether the object is an ELF one of a served target: read by the fold's ELF rules, where any
// other file is read by the converter's.
inline bool ServedElf(const ObjectKindFacts& facts) {
    return facts.kind == KindElf32I386 || facts.kind == KindElfX8664;
}

ObjectKindFacts IdentifyObject();

// The target whose COFF rules read the file: its own for a COFF object of a served machine, the
// i386 one's for any other file, whose rules then say what it is.
inline const Target& CoffRulesTarget(const ObjectKindFacts& facts) {
    return facts.target != nullptr && !ServedElf(facts) ? *facts.target : TargetI386;
}
