// SPDX-License-Identifier: MIT
// The AMD64 target: 64-bit COFF objects (IMAGE_FILE_MACHINE_AMD64) and ELF64 x86-64 ones
// (EM_X86_64), whose table lists 64-bit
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

// The ELF types of the x86-64 supplement, by value. RELA records carry their addend, and the
// relative types are measured from the field's start (the addend holds the -4 of a field that
// ends the instruction). Only R_X86_64_64 is served by a load-address fix-up: R_X86_64_32 and
// R_X86_64_32S are absolute fields of 32 bits, which cannot hold an address above 4 GiB.
inline constexpr RelocationType Absolute64{TypeAbsolute, 64, 0, false};
inline constexpr RelocationType Relative32{TypeRelative, 32, 0, false};
inline constexpr RelocationType Pic32{TypePic, 32, 0, false};
inline constexpr RelocationType Pic64{TypePic, 64, 0, false};
inline constexpr RelocationType Tls32{TypeTls, 32, 0, false};
inline constexpr RelocationType Tls64{TypeTls, 64, 0, false};
inline constexpr RelocationType Linked64{TypeLinked, 64, 0, false};
// clang-format off
inline constexpr RelocationType ElfTypes[] = {
    // 0 NONE, 1 64, 2 PC32, 3 GOT32, 4 PLT32 (a direct call where the target is local).
    {TypeNone, 0, 0, false}, Absolute64, Relative32, Pic32, Relative32,
    // 5 COPY, 6 GLOB_DAT, 7 JUMP_SLOT, 8 RELATIVE, 9 GOTPCREL.
    {TypeLinked, 0, 0, false}, Linked64, Linked64, Linked64, Pic32,
    // 10 32, 11 32S, 12 16, 13 PC16, 14 8, 15 PC8.
    {TypeNarrowAbsolute, 32, 0, false}, {TypeNarrowAbsolute, 32, 0, false},
    {TypeNarrowAbsolute, 16, 0, false}, {TypeNarrowRelative, 16, 0, false},
    {TypeNarrowAbsolute, 8, 0, false}, {TypeNarrowRelative, 8, 0, false},
    // 16 DTPMOD64, 17 DTPOFF64, 18 TPOFF64, 19 TLSGD, 20 TLSLD, 21 DTPOFF32, 22 GOTTPOFF,
    // 23 TPOFF32.
    Tls64, Tls64, Tls64, Tls32, Tls32, Tls32, Tls32, Tls32,
    // 24 PC64, 25 GOTOFF64, 26 GOTPC32, 27 GOT64, 28 GOTPCREL64, 29 GOTPC64, 30 GOTPLT64,
    // 31 PLTOFF64.
    {TypeRelative, 64, 0, false}, Pic64, Pic32, Pic64, Pic64, Pic64, Pic64, Pic64,
    // 32 SIZE32, 33 SIZE64, 34 GOTPC32_TLSDESC, 35 TLSDESC_CALL, 36 TLSDESC, 37 IRELATIVE,
    // 38 RELATIVE64.
    Other32, {TypeOther, 64, 0, false}, Tls32, {TypeTls, 0, 0, false}, Tls64, Linked64, Linked64,
    // 39 PC32_BND, 40 PLT32_BND (MPX's, withdrawn), 41 GOTPCRELX, 42 REX_GOTPCRELX: a GOT load
    // a linker relaxes, measured from the field's start as PC32 is.
    Relative32, Relative32, {TypeGotLoad, 32, 0, false}, {TypeGotLoad, 32, 0, false},
};
// clang-format on
static_assert(sizeof ElfTypes / sizeof ElfTypes[0] == R_X86_64_REX_GOTPCRELX + 1);
static_assert(R_X86_64_32 == 10 && R_X86_64_DTPMOD64 == 16 && R_X86_64_PC64 == 24 &&
              R_X86_64_SIZE32 == 32 && R_X86_64_PC32_BND == 39);

}  // namespace amd64_types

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
    TypeTable{amd64_types::ElfTypes,
              sizeof amd64_types::ElfTypes / sizeof amd64_types::ElfTypes[0]},
    // ADDR32NB: the image-relative references of unwind data and of tables that MSVC-style
    // compilers make, relative to the image's base, which is the section's start.
    true,
};
