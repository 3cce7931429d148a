// SPDX-License-Identifier: MIT
// The reader of ELF32 i386 relocatable objects: finds the section .flat, its one relocation
// section and its symbol table, and judges each relocation by what a load-address fix-up can
// serve, as a linker would resolve it. peltrax-fold writes its COFF object from these facts and
// peltrax-check reports them: one reading for both. Every routine is safe on any object and any
// arguments, returns what it found and prints nothing.
#pragma once

#include <stdint.h>

// Whether the object in ObjectImage begins with the ELF magic number.
bool IsElf();

// Whether it is an ELF32 little-endian object for EM_386, of any e_type: what the reader takes.
bool IsElf32I386();

// What keeps the object from being folded as a whole, before its relocations.
enum ElfFinding : unsigned char {
    ElfFindingNone = 0,
    ElfFindingNotRelocatable,          // e_type is not ET_REL: a linked program or a shared object
    ElfFindingDamaged,                 // a record the reader needs lies outside the file
    ElfFindingExtendedNumbering,       // section counts or indexes in the extended form, not read
    ElfFindingNoFlatSection,           // no section is named ".flat"
    ElfFindingNoData,                  // .flat is SHT_NOBITS: a size but no bytes in the file
    ElfFindingGroup,                   // .flat is a member of a section group (SHF_GROUP)
    ElfFindingRela,                    // .flat's relocations are in an SHT_RELA section
    ElfFindingManyRelocationSections,  // more than one SHT_REL section relocates .flat
    ElfFindingAlignment,  // sh_addralign is not a power of two, or more than COFF's 8192
};

// Which record a damaged object has outside the file.
enum ElfDamagedPart : unsigned char {
    ElfDamagedNothing = 0,
    ElfDamagedHeader,  // the ELF header, or e_shentsize not that of Elf32_Shdr
    ElfDamagedSectionTable,
    ElfDamagedNameTable,  // the section name table
    ElfDamagedFlatData,
    ElfDamagedRelocations,  // the relocation section's records, or its entry size
    ElfDamagedSymbolTable,  // the symbol table or its string table, or one that is no
                            // SHT_SYMTAB
};

// The section .flat and what relocates and names it.
struct ElfFlat {
    ElfFinding finding;
    ElfDamagedPart damaged;  // for ElfFindingDamaged
    uint32_t damagedOffset;  // where the damaged record begins, and its size
    uint32_t damagedSize;
    uint16_t type;          // e_type
    uint32_t sections;      // e_shnum
    uint32_t index;         // .flat's section index, 0 when none was found
    uint32_t data;          // offset of its bytes in the file
    uint32_t size;          // sh_size
    uint32_t alignment;     // sh_addralign (0 and 1: none asked for)
    uint32_t flags;         // sh_flags
    uint32_t otherSection;  // the SHT_RELA section, or the second SHT_REL one
    uint32_t relocations;   // offset of the relocation records
    uint32_t relocationCount;
    uint32_t symbols;  // offset of the symbol table (0 when there is none)
    uint32_t symbolCount;
    uint32_t strings;  // offset and size of its string table
    uint32_t stringsSize;
};

// Reads the object in ObjectImage (IsElf32I386 must hold, or the finding is ElfFindingDamaged).
ElfFlat ReadElfFlat();

// Where a relocation's target symbol is defined.
enum ElfHome : unsigned char {
    ElfHomeFlat,       // a symbol of .flat, its own section symbol included
    ElfHomeUndefined,  // SHN_UNDEF
    ElfHomeOtherSection,
    ElfHomeAbsolute,        // SHN_ABS
    ElfHomeCommon,          // SHN_COMMON: not allocated yet
    ElfHomeNoSection,       // another reserved index, or one past the section table
    ElfHomeIndexPastTable,  // the symbol index is not below the table's count: damaged
};

// What the fold does with one relocation of .flat.
enum ElfAction : unsigned char {
    ElfFoldAbsolute,     // R_386_32 into .flat: S + A in the field, a DIR32 against its start
    ElfResolveRelative,  // R_386_PC32, R_386_PLT32 into .flat: S + A - P in the field, dropped
    ElfDropNone,         // R_386_NONE: a linker does nothing for it
    ElfRefused,
};

// Why a relocation is refused.
enum ElfRefusal : unsigned char {
    ElfRefusedNothing = 0,
    ElfRefusedUndefined,
    ElfRefusedOtherSection,
    ElfRefusedAbsolute,
    ElfRefusedCommon,
    ElfRefusedNoSection,
    ElfRefusedPic,     // GOT, GOT-relative and old PLT forms: position-independent code
    ElfRefusedTls,     // thread-local storage
    ElfRefusedNarrow,  // a 16-bit or 8-bit field
    ElfRefusedLinked,  // a type that only linked programs hold (COPY, GLOB_DAT, ...)
    ElfRefusedUnknownType,
    ElfRefusedDamagedSymbol,  // the symbol index is past the table
    ElfRefusedFieldOutside,   // the 32-bit field is not within the section's bytes
};

struct ElfRelocationFacts {
    uint32_t record;       // offset of the Elf32_Rel record in the file
    uint32_t fieldOffset;  // r_offset: the field's offset in .flat
    uint32_t symbolIndex;
    unsigned char type;
    ElfHome home;
    uint32_t symbol;   // offset of the symbol record, unless ElfHomeIndexPastTable
    uint16_t section;  // its st_shndx
    uint32_t value;    // its st_value: the offset in its section
    unsigned char symbolType;
    ElfAction action;
    ElfRefusal refusal;
};

// Reads relocation `index` of .flat and judges it; an index past the count is judged damaged.
ElfRelocationFacts JudgeElfRelocation(const ElfFlat& flat, uint32_t index);

// A name of the object: where its bytes stand in ObjectImage and how many, up to its NUL.
struct ElfName {
    bool found;  // false: it does not end within its table and the file
    uint32_t offset;
    uint32_t length;
};

// The name of the symbol record at this offset, from the symbol table's string table; a
// section symbol (which has no name of its own) is named by its section.
ElfName ElfSymbolName(const ElfFlat& flat, uint32_t symbol);

// The name of section `index`, from the section name table.
ElfName ElfSectionName(uint32_t index);

// The symbol record `index` of the symbol table, when it lies in the file.
bool ElfSymbolAt(const ElfFlat& flat, uint32_t index, uint32_t* symbol);

// Whether symbol record `symbol` is one of .flat's own that the COFF object carries: defined
// in .flat, named, neither the section's symbol nor a file's.
bool ElfFlatSymbol(const ElfFlat& flat, uint32_t symbol);

// Whether the symbol is bound other than locally (global or weak).
bool ElfSymbolGlobal(uint32_t symbol);
