// SPDX-License-Identifier: MIT
// src/target/: what each target is, one entry a target; includes coff/, elf/ and below
// (doc/design.md).
// A target is a machine as the tool serves it: the machine values its COFF and ELF objects carry,
// the width of the absolute fields its table lists, the relocation types of both formats sorted
// by what they do to their field, and how its C names are spelled. The rules, the fold, the
// checker and the printers read these facts here and nowhere else, so that a second target is a
// second entry, the record layouts it reads, and its texts (the types' published names are
// texts, in diagnose/type_names.cpp: the converter prints none, and carries none). The entries
// are constants of their headers (target/i386.h), and the lookups below are inline, so that a
// rule reads a fact where it stands, with no call, and a fact the code asks of one known entry
// compiles to the fact itself.
#pragma once

#include <stdint.h>

#include "target/amd64.h"
#include "target/i386.h"
#include "target/types.h"

// The entry of a target by its index: every index names one.
// A program built for one target alone (each converter: PELTRAX_ONE_TARGET names its entry) reads
// that entry for every index, so that each fact compiles to the fact itself.
// Its own, of internal linkage, so that it is no second body of the lookup the program's other
// files share.
#ifdef PELTRAX_ONE_TARGET
namespace {
inline constexpr const Target& TargetOf(TargetId) {
    return PELTRAX_ONE_TARGET;
}
}  // namespace
#else
inline constexpr const Target* Targets[] = {&TargetI386, &TargetAmd64};
static_assert(TargetIdI386 == 0 && TargetIdAmd64 == 1 && TargetCount == 2);

inline constexpr const Target& TargetOf(TargetId id) {
    return *Targets[id < sizeof Targets / sizeof Targets[0] ? id : TargetIdI386];
}
#endif

// The target whose COFF (or ELF) objects carry this machine value, or nullptr.
inline constexpr const Target* TargetOfCoffMachine(uint16_t machine) {
    return machine == TargetI386.coffMachine    ? &TargetI386
           : machine == TargetAmd64.coffMachine ? &TargetAmd64
                                                : nullptr;
}

inline constexpr const Target* TargetOfElfMachine(unsigned char elfClass, uint16_t machine) {
    return elfClass == TargetI386.elfClass && machine == TargetI386.elfMachine     ? &TargetI386
           : elfClass == TargetAmd64.elfClass && machine == TargetAmd64.elfMachine ? &TargetAmd64
                                                                                   : nullptr;
}

// The type's entry in a table, or nullptr for a value past it.
inline constexpr const RelocationType* TypeEntry(const TypeTable& table, uint32_t type) {
    return type < table.count ? &table.types[type] : nullptr;
}

// What the type does to its field: TypeOther for a value past the table.
inline constexpr TypeClass ClassOf(const TypeTable& table, uint32_t type) {
    return type < table.count ? table.types[type].kind : TypeOther;
}

// The bytes of the field a type changes, and for a relative type where it is measured from.
inline constexpr uint32_t FieldBytesOf(const TypeTable& table, uint32_t type) {
    return type < table.count ? table.types[type].bits / 8u : 0;
}
inline constexpr uint32_t RelativeBiasOf(const TypeTable& table, uint32_t type) {
    return type < table.count ? table.types[type].bias : 0;
}
