// SPDX-License-Identifier: MIT
// The record of a target and of its relocation types (target/target.h says what a target is).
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
    TypeGotLoad,         // a load of the symbol's address from the GOT, which a linker makes a
                         // direct reference where the symbol is the object's own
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
    TargetIdAmd64,
};
inline constexpr unsigned TargetCount = TargetIdAmd64 + 1;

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
    // The fold resolves a COFF image-relative reference into .flat to the offset from the
    // section's start, the image's base being its start; where false, it refuses one.
    bool foldsImageRelative;
};
