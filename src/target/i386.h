// SPDX-License-Identifier: MIT
// The i386 target: 32-bit COFF (IMAGE_FILE_MACHINE_I386) and ELF32 (EM_386) objects, whose table
// lists 32-bit fields. The entry is a constant of the header, so that a rule that reads one of its
// facts (the converter's scan, for its one type) compiles to the fact itself.
#pragma once

#include "coff/coff.h"
#include "elf/elf.h"
#include "target/types.h"

namespace i386_types {

// The kinds of type the tables hold, with their fields' widths in bits; a relative type's bias is
// where its displacement is measured from, past the field's start.
inline constexpr RelocationType Unnamed{TypeOther, 0, 0, false};
inline constexpr RelocationType Other32{TypeOther, 32, 0, false};
inline constexpr RelocationType Absolute32{TypeAbsolute, 32, 0, false};
inline constexpr RelocationType Pic32{TypePic, 32, 0, false};
inline constexpr RelocationType Tls32{TypeTls, 32, 0, false};
inline constexpr RelocationType Linked32{TypeLinked, 32, 0, false};

// The COFF types, by value (the names are diagnose/type_names.cpp's). Only DIR32 is served by a
// load-address fix-up, and REL32 resolved by the fold; the others are there so that a refusal can
// say what it met. The values GNU as writes for fields of 8 and 16 bits, and an absolute one of
// 32, are no published type. The rows of the tables group values, as the comments name them.
// clang-format off
inline constexpr RelocationType CoffTypes[] = {
    // 0 ABSOLUTE, 1 DIR16, 2 REL16 (from the field's end), 3 to 5 unnamed.
    Unnamed, {TypeNarrowAbsolute, 16, 0, false}, {TypeNarrowRelative, 16, 2, false},
    Unnamed, Unnamed, Unnamed,
    // 6 DIR32, 7 DIR32NB, 8 unnamed.
    Absolute32, {TypeImageRelative, 32, 0, false}, Unnamed,
    // 9 SEG12, 0xA SECTION, 0xB SECREL, 0xC TOKEN, 0xD SECREL7, 0xE unnamed.
    Unnamed, {TypeOther, 16, 0, false}, Other32, Other32, {TypeOther, 7, 0, false}, Unnamed,
    // 0xF to 0x13, GNU as's: absolute of 8, 16 and 32 bits, relative of 8 and 16.
    {TypeNarrowAbsolute, 8, 0, true}, {TypeNarrowAbsolute, 16, 0, true}, {TypeOther, 32, 0, true},
    {TypeNarrowRelative, 8, 1, true}, {TypeNarrowRelative, 16, 2, true},
    // 0x14 REL32: the displacement from the field's end, the addend the processor's reading adds.
    {TypeRelative, 32, 4, false},
};
// clang-format on
static_assert(sizeof CoffTypes / sizeof CoffTypes[0] == IMAGE_REL_I386_REL32 + 1);
static_assert(IMAGE_REL_I386_DIR16 == 1 && IMAGE_REL_I386_DIR32 == 6 &&
              IMAGE_REL_I386_SECTION == 10 && IMAGE_REL_I386_SECREL7 == 13);
static_assert(GnuRelocationAbsolute8 == 15 && GnuRelocationAbsolute16 == 16 &&
              GnuRelocationAbsolute32 == 17 && GnuRelocationRelative8 == 18 &&
              GnuRelocationRelative16 == 19);

// The ELF types of the i386 supplement, by value. A REL record's addend is the field itself, and
// the relative ones are measured from the field's start.
// clang-format off
inline constexpr RelocationType ElfTypes[] = {
    // 0 NONE, 1 32, 2 PC32, 3 GOT32, 4 PLT32.
    {TypeNone, 0, 0, false}, Absolute32, {TypeRelative, 32, 0, false}, Pic32,
    {TypeRelative, 32, 0, false},
    // 5 COPY, 6 GLOB_DAT, 7 JMP_SLOT, 8 RELATIVE.
    {TypeLinked, 0, 0, false}, Linked32, Linked32, Linked32,
    // 9 GOTOFF, 10 GOTPC, 11 32PLT, 12 and 13 unnamed.
    Pic32, Pic32, Pic32, Unnamed, Unnamed,
    // 14 TLS_TPOFF, 15 TLS_IE, 16 TLS_GOTIE, 17 TLS_LE, 18 TLS_GD, 19 TLS_LDM.
    Tls32, Tls32, Tls32, Tls32, Tls32, Tls32,
    // 20 16, 21 PC16, 22 8, 23 PC8.
    {TypeNarrowAbsolute, 16, 0, false}, {TypeNarrowRelative, 16, 0, false},
    {TypeNarrowAbsolute, 8, 0, false}, {TypeNarrowRelative, 8, 0, false},
    // 24 TLS_GD_32 to 37 TLS_TPOFF32.
    Tls32, Tls32, Tls32, Tls32, Tls32, Tls32, Tls32, Tls32, Tls32, Tls32, Tls32, Tls32, Tls32,
    Tls32,
    // 38 SIZE32, 39 TLS_GOTDESC, 40 TLS_DESC_CALL, 41 TLS_DESC, 42 IRELATIVE, 43 GOT32X.
    Other32, Tls32, {TypeTls, 0, 0, false}, Tls32, Linked32, Pic32,
};
// clang-format on
static_assert(sizeof ElfTypes / sizeof ElfTypes[0] == R_386_GOT32X + 1);
static_assert(R_386_GOT32 == 3 && R_386_COPY == 5 && R_386_GOTOFF == 9 && R_386_TLS_TPOFF == 14 &&
              R_386_16 == 20 && R_386_TLS_GD_32 == 24 && R_386_SIZE32 == 38 &&
              R_386_IRELATIVE == 42);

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
    // DIR32NB stands in unwind and debugging data, which the scripts keep out of .flat.
    false,
};
