// SPDX-License-Identifier: MIT
// src/target/: what each target is, one entry a target; includes coff/, elf/ and below
// (doc/design.md).
// A target is a machine as the tool serves it: the machine values its COFF and ELF objects carry,
// the width of the absolute fields its table lists, the relocation types of both formats sorted
// by what they do to their field, and how its C names are spelled. The rules, the fold, the
// checker and the printers read these facts here and nowhere else, so that a second target is a
// second entry, the record layouts it reads, and its texts (the types' published names are
// texts, in diagnose/type_names.cpp: the converter prints none, and carries none). No code but
// the lookups.
#pragma once

#include <stdint.h>

// What a relocation type does to its field, as the rules sort types.
enum TypeClass : unsigned char {
    TypeOther,           // named or not, served by no load-address fix-up
    TypeAbsolute,        // the target's address, in a field of the table's width
    TypeRelative,        // the displacement to the target from a point past the field's start
    TypeNone,            // asks for nothing: a linker does nothing for it
    TypeNarrowAbsolute,  // an address in a field narrower than the table's
    TypeNarrowRelative,  // a displacement in a field narrower than 32 bits
    TypeImageRelative,   // the offset from an image's base (unwind tables, exception data)
    TypePic,             // through a table of position-independent code (GOT, PLT)
    TypeTls,             // thread-local storage
    TypeLinked,          // a type only linked programs hold
};

// One relocation type of one format. Tables are dense: entry i describes type i, so that a type
// is looked up by its value.
struct RelocationType {
    TypeClass kind;
    uint8_t bits;  // the field's width in bits (0 for a type that changes no field)
    uint8_t bias;  // for a relative type, how many bytes past the field's start it is measured
                   // from: an addend the processor's own reading adds
    bool gnuForm;  // a value GNU as writes (and ld reads) that the format does not publish
};

struct TypeTable {
    const RelocationType* types;
    uint32_t count;
};

// The spelling C names take in a format's symbols.
enum NameSpelling : unsigned char {
    SpellingPlain,       // as C writes them (ELF, and 64-bit COFF)
    SpellingUnderscore,  // with a leading underscore (32-bit COFF)
};

// The targets, by the index their texts are kept under.
enum TargetId : unsigned char {
    TargetIdI386,
};

struct Target {
    TargetId id;
    uint16_t coffMachine;
    uint16_t elfMachine;
    unsigned char elfClass;
    uint32_t fieldSize;      // the bytes of each absolute field that the table lists
    uint32_t coffAbsolute;   // the one COFF type the converter takes
    uint32_t elfAbsolute;    // the ELF type the fold writes as coffAbsolute
    bool elfAddendInRecord;  // the ELF relocations carry their addend (SHT_RELA), not the field
    NameSpelling coffSpelling;
    TypeTable coffTypes;
    TypeTable elfTypes;
};

extern const Target TargetI386;

// The entry of a target by its index: every index names one. Inline, so that a rule reads the
// entry's fields where it stands, with no call.
inline const Target& TargetOf(TargetId id) {
    switch (id) {
    case TargetIdI386:
        break;
    }
    return TargetI386;
}

// The target whose COFF (or ELF) objects carry this machine value, or nullptr.
inline const Target* TargetOfCoffMachine(uint16_t machine) {
    return machine == TargetI386.coffMachine ? &TargetI386 : nullptr;
}

inline const Target* TargetOfElfMachine(unsigned char elfClass, uint16_t machine) {
    return elfClass == TargetI386.elfClass && machine == TargetI386.elfMachine ? &TargetI386
                                                                               : nullptr;
}

// The type's entry in a table, or nullptr for a value past it.
const RelocationType* TypeEntry(const TypeTable& table, uint32_t type);

// What the type does to its field: TypeOther for a value past the table.
TypeClass ClassOf(const TypeTable& table, uint32_t type);

// The bytes of the field a type changes, and for a relative type where it is measured from.
uint32_t FieldBytesOf(const TypeTable& table, uint32_t type);
uint32_t RelativeBiasOf(const TypeTable& table, uint32_t type);
