// SPDX-License-Identifier: MIT
// The AMD64 target: 64-bit COFF objects (IMAGE_FILE_MACHINE_AMD64), whose table lists 64-bit
// fields, in the same file format as the i386 one: 32-bit offsets ended by 0xFFFFFFFF. Its
// converter is peltrax64, a program of its own, so that a 64-bit table is never applied by a
// 32-bit loader by mistake. The entry is a constant of the header, as the i386 one is.
#pragma once

#include "coff/coff.h"
#include "elf/elf.h"
#include "target/types.h"

namespace amd64_types {

inline constexpr RelocationType Unnamed{TypeOther, 0, 0, false};
inline constexpr RelocationType Other32{TypeOther, 32, 0, false};

// The COFF types, by value. Only ADDR64 is served by a load-address fix-up; a 32-bit absolute
// field cannot hold an address above 4 GiB. The relative types are measured from the field's
// end and the bytes their names count past it (REL32_1 to REL32_5: an immediate after the
// displacement).
// clang-format off
inline constexpr RelocationType CoffTypes[] = {
    // 0 ABSOLUTE, 1 ADDR64, 2 ADDR32, 3 ADDR32NB.
    Unnamed, {TypeAbsolute, 64, 0, false}, {TypeNarrowAbsolute, 32, 0, false},
    {TypeImageRelative, 32, 0, false},
    // 4 REL32, 5 REL32_1 to 9 REL32_5.
    {TypeRelative, 32, 4, false}, {TypeRelative, 32, 5, false}, {TypeRelative, 32, 6, false},
    {TypeRelative, 32, 7, false}, {TypeRelative, 32, 8, false}, {TypeRelative, 32, 9, false},
    // 0xA SECTION, 0xB SECREL, 0xC SECREL7, 0xD TOKEN, 0xE SREL32, 0xF PAIR, 0x10 SSPAN32.
    {TypeOther, 16, 0, false}, Other32, {TypeOther, 7, 0, false}, Other32, Other32, Unnamed,
    Other32,
};
// clang-format on
static_assert(sizeof CoffTypes / sizeof CoffTypes[0] == IMAGE_REL_AMD64_SSPAN32 + 1);
static_assert(IMAGE_REL_AMD64_ADDR32NB == 3 && IMAGE_REL_AMD64_SECTION == 10 &&
              IMAGE_REL_AMD64_PAIR == 15);

}  // namespace amd64_types

// ELF64 objects are not read yet: the entry has no ELF types, and no ELF object is taken for this
// target (TargetOfElfMachine).
inline constexpr Target TargetAmd64{
    TargetIdAmd64,
    IMAGE_FILE_MACHINE_AMD64,
    EM_X86_64,
    ELFCLASS64,
    8,
    IMAGE_REL_AMD64_ADDR64,
    R_X86_64_64,
    true,
    SpellingPlain,
    TypeTable{amd64_types::CoffTypes,
              sizeof amd64_types::CoffTypes / sizeof amd64_types::CoffTypes[0]},
    TypeTable{nullptr, 0},
};
