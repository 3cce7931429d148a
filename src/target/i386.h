// SPDX-License-Identifier: MIT
// The i386 target: 32-bit COFF (IMAGE_FILE_MACHINE_I386) and ELF32 (EM_386) objects, whose table
// lists 32-bit fields. The entry is a constant of the header, so that a rule that reads one of its
// facts (the converter's scan, for its one type) compiles to the fact itself.
#pragma once

#include "coff/coff.h"
#include "elf/elf.h"
#include "target/types.h"

namespace i386_types {

inline constexpr RelocationType Unnamed{TypeOther, 0, 0, false};

// The COFF types, by value. Only DIR32 is served by a load-address fix-up, and REL32 resolved by
// the fold; the others are named so that a refusal can say what it met. The values GNU as writes
// for fields of 8 and 16 bits, and an absolute one of 32, are no published type.
inline constexpr RelocationType CoffTypes[] = {
    {TypeOther, 0, 0, false},
    {TypeNarrowAbsolute, 16, 0, false},
    {TypeNarrowRelative, 16, 2, false},
    Unnamed,
    Unnamed,
    Unnamed,
    {TypeAbsolute, 32, 0, false},
    {TypeImageRelative, 32, 0, false},
    Unnamed,
    {TypeOther, 0, 0, false},
    {TypeOther, 16, 0, false},
    {TypeOther, 32, 0, false},
    {TypeOther, 32, 0, false},
    {TypeOther, 7, 0, false},
    Unnamed,
    {TypeNarrowAbsolute, 8, 0, true},
    {TypeNarrowAbsolute, 16, 0, true},
    {TypeOther, 32, 0, true},
    {TypeNarrowRelative, 8, 1, true},
    {TypeNarrowRelative, 16, 2, true},
    // The displacement from the field's end: the addend the processor's reading adds.
    {TypeRelative, 32, 4, false},
};
static_assert(sizeof CoffTypes / sizeof CoffTypes[0] == IMAGE_REL_I386_REL32 + 1);
static_assert(GnuRelocationAbsolute8 == 15 && GnuRelocationAbsolute16 == 16 &&
              GnuRelocationAbsolute32 == 17 && GnuRelocationRelative8 == 18 &&
              GnuRelocationRelative16 == 19);

// The ELF types of the i386 supplement, by value. A REL record's addend is the field itself, and
// the relative ones are measured from the field's start.
inline constexpr RelocationType ElfTypes[] = {
    {TypeNone, 0, 0, false},
    {TypeAbsolute, 32, 0, false},
    {TypeRelative, 32, 0, false},
    {TypePic, 32, 0, false},
    {TypeRelative, 32, 0, false},
    {TypeLinked, 0, 0, false},
    {TypeLinked, 32, 0, false},
    {TypeLinked, 32, 0, false},
    {TypeLinked, 32, 0, false},
    {TypePic, 32, 0, false},
    {TypePic, 32, 0, false},
    {TypePic, 32, 0, false},
    Unnamed,
    Unnamed,
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeNarrowAbsolute, 16, 0, false},
    {TypeNarrowRelative, 16, 0, false},
    {TypeNarrowAbsolute, 8, 0, false},
    {TypeNarrowRelative, 8, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeOther, 32, 0, false},
    {TypeTls, 32, 0, false},
    {TypeTls, 0, 0, false},
    {TypeTls, 32, 0, false},
    {TypeLinked, 32, 0, false},
    {TypePic, 32, 0, false},
};
static_assert(sizeof ElfTypes / sizeof ElfTypes[0] == R_386_GOT32X + 1);
static_assert(R_386_TLS_TPOFF == 14 && R_386_16 == 20 && R_386_IRELATIVE == 42);

}  // namespace i386_types

inline constexpr Target TargetI386{
    TargetIdI386,
    IMAGE_FILE_MACHINE_I386,
    EM_386,
    ELFCLASS32,
    4,
    IMAGE_REL_I386_DIR32,
    R_386_32,
    false,
    SpellingUnderscore,
    TypeTable{i386_types::CoffTypes,
              sizeof i386_types::CoffTypes / sizeof i386_types::CoffTypes[0]},
    TypeTable{i386_types::ElfTypes, sizeof i386_types::ElfTypes / sizeof i386_types::ElfTypes[0]},
};
