// SPDX-License-Identifier: MIT
// The reader of ELF relocatable objects, ELF32 and ELF64 alike: finds the section .flat, its one
// relocation section and its symbol table, and decodes their records into facts of every width. It
// judges nothing: the rules (analysis/elf_rules.h) judge each relocation by the target's table, and
// peltrax-fold and peltrax-check act on that one judgement. Every routine is safe on any object and
// any arguments, returns what it found and prints nothing.
#pragma once

#include <stdint.h>

#include "object/names.h"

// Whether the object in ObjectImage begins with the ELF magic number.
bool IsElf();

// Whether it is a little-endian ELF file of either class whose header lies in the file, of any
// e_type and machine: what the reader takes. Its class and its machine, e_machine, say which
// target it is for (0 for a file the reader does not take).
bool IsElfObject();
unsigned char ElfClass();
uint16_t ElfMachine();

// What keeps the object from being folded as a whole, before its relocations.
enum ElfFinding : unsigned char {
    ElfFindingNone = 0,
    ElfFindingNotRelocatable,          // e_type is not ET_REL: a linked program or a shared object
    ElfFindingDamaged,                 // a record the reader needs lies outside the file
    ElfFindingExtendedNumbering,       // section counts or indexes in the extended form, not read
    ElfFindingNoFlatSection,           // no section is named ".flat"
    ElfFindingNoData,                  // .flat is SHT_NOBITS: a size but no bytes in the file
    ElfFindingGroup,                   // .flat is a member of a section group (SHF_GROUP)
    ElfFindingRela,                    // .flat's relocations are in an SHT_RELA section, where the
                                       // target's are SHT_REL (or the other way round)
    ElfFindingManyRelocationSections,  // more than one SHT_REL section relocates .flat
    ElfFindingAlignment,  // sh_addralign is not a power of two, or more than COFF's 8192
    ElfFindingLto,        // GCC's LTO bytecode (.gnu.lto_* sections): no machine code to fold
};

// Which record a damaged object has outside the file.
enum ElfDamagedPart : unsigned char {
    ElfDamagedNothing = 0,
    ElfDamagedHeader,  // the ELF header, or e_shentsize not that of Elf32_Shdr
    ElfDamagedSectionTable,
    ElfDamagedNameTable,  // the section name table
    ElfDamagedFlatData,
    ElfDamagedRelocations,       // the relocation section's records, or its entry size
    ElfDamagedSymbolTable,       // the symbol table or its string table, or one that is no
                                 // SHT_SYMTAB
    ElfDamagedRelocationTarget,  // a relocation section whose sh_info names no section
};

// The section .flat and what relocates and names it.
struct ElfFlat {
    ElfFinding finding;
    ElfDamagedPart damaged;  // for ElfFindingDamaged
    uint64_t damagedOffset;  // where the damaged record begins, and its size, as the object says
    uint64_t damagedSize;
    uint16_t type;          // e_type
    uint16_t machine;       // e_machine
    bool addendInRecord;    // the relocations read are SHT_RELA records
    uint32_t sections;      // e_shnum
    uint32_t index;         // .flat's section index, 0 when none was found
    uint32_t data;          // offset of its bytes in the file
    uint32_t size;          // sh_size
    uint64_t alignment;     // sh_addralign (0 and 1: none asked for)
    uint32_t flags;         // sh_flags
    uint32_t otherSection;  // the SHT_RELA section, or the second SHT_REL one; the first LTO one
    uint32_t ltoSections;   // for ElfFindingLto: how many .gnu.lto_* sections there are
    uint32_t relocations;   // offset of the relocation records
    uint32_t relocationCount;
    uint32_t symbols;  // offset of the symbol table (0 when there is none)
    uint32_t symbolCount;
    uint32_t strings;  // offset and size of its string table
    uint32_t stringsSize;
};

// Reads the object in ObjectImage (IsElfObject must hold, or the finding is ElfFindingDamaged);
// addendInRecord: the relocation sections the target uses are SHT_RELA, else SHT_REL.
ElfFlat ReadElfFlat(bool addendInRecord);

// One relocation record of .flat as the format holds it, decoded into facts of every width: the
// field's offset and the addend wide enough for 64 bits, the addend explicit where the record
// carries one (SHT_RELA) and 0 where the field holds it (SHT_REL).
struct ElfRecord {
    bool found;            // false: the index is past the count, or the record outside the file
    uint32_t record;       // offset of the record in the file
    uint64_t fieldOffset;  // r_offset: the field's offset in .flat
    uint32_t symbolIndex;
    uint32_t type;
    int64_t addend;
    bool addendInRecord;
};

// Reads relocation `index` of .flat.
ElfRecord ReadElfRecord(const ElfFlat& flat, uint32_t index);

// A symbol record, decoded.
struct ElfSymbolFacts {
    bool found;        // false: the index is past the table, or the record outside the file
    uint32_t record;   // offset of the record in the file
    uint16_t section;  // st_shndx
    uint64_t value;    // st_value: in an ET_REL object, the offset in its section
    uint64_t size;     // st_size: the bytes it spans, 0 where the producer gives none
    unsigned char type;
    unsigned char binding;
};

ElfSymbolFacts ReadElfSymbol(const ElfFlat& flat, uint32_t index);

// The name of the symbol record at this offset, from the symbol table's string table; a
// section symbol (which has no name of its own) is named by its section.
NameRange ElfSymbolName(const ElfFlat& flat, uint32_t symbol);

// The name of section `index`, from the section name table.
NameRange ElfSectionName(uint32_t index);

// The symbol record `index` of the symbol table, when it lies in the file.
bool ElfSymbolAt(const ElfFlat& flat, uint32_t index, uint32_t* symbol);

// Whether symbol record `symbol` is one of .flat's own that the COFF object carries: defined
// in .flat, named, neither the section's symbol nor a file's.
bool ElfFlatSymbol(const ElfFlat& flat, uint32_t symbol);

// The first section of constructors or destructors that holds any (SHT_INIT_ARRAY,
// SHT_FINI_ARRAY, SHT_PREINIT_ARRAY, or .ctors and .dtors by name), or 0 when there is none.
uint32_t ElfConstructorSection(const ElfFlat& flat);

// The size (sh_size) of section `index`, 0 for one whose header does not lie in the file.
uint32_t ElfSectionSize(uint32_t index);

// The flags (sh_flags) of section `index`, 0 for one whose header does not lie in the file.
uint32_t ElfSectionFlags(uint32_t index);

// Whether the symbol is bound other than locally (global or weak).
bool ElfSymbolGlobal(uint32_t symbol);

// The DWARF line table of the object and what relocates it: .debug_line, its one relocation
// section (of either kind) with that section's symbol table, and .debug_line_str, in either
// class. A section that does not lie in the file, or a relocation section not of its class's
// records, is taken as absent: a line table is a help to the reports, never needed.
struct ElfDebugLines {
    uint32_t lines;  // .debug_line's bytes in the file; a size of 0: none
    uint32_t linesSize;
    uint32_t strings;  // .debug_line_str's, and its section index (0: none)
    uint32_t stringsSize;
    uint32_t stringsIndex;
    bool addendInRecord;   // the relocation records are SHT_RELA ones
    uint32_t relocations;  // offset and count of the relocation records (0: none)
    uint32_t relocationCount;
    uint32_t symbols;  // the symbol table they name
    uint32_t symbolCount;
};
ElfDebugLines FindElfDebugLines();

// The size of .debug_line's relocation records, and the field's offset (r_offset) of the record
// at `record`, which must lie in the file: for a walk through the records in their order.
uint32_t ElfDebugLineRecordSize(const ElfDebugLines& lines);
uint64_t ElfDebugLineRecordField(uint32_t record);

// The relocation of the field at `fieldOffset` of .debug_line, decoded: its type, the section
// and value of its symbol, and its addend when the record carries one (else the field holds it).
// `hint` is the record to look at first, and receives the one found: a walk through the table in
// offset order looks at each record about once.
struct ElfFieldRelocation {
    bool found;   // a record relocates the field
    bool symbol;  // and its symbol's record lies in the table and the file: the facts below
    uint32_t type;
    uint16_t section;  // the symbol's st_shndx
    uint64_t symbolValue;
    bool addendInRecord;
    int64_t addend;
};
ElfFieldRelocation ElfDebugLineRelocation(const ElfDebugLines& lines, uint64_t fieldOffset,
                                          uint32_t* hint);
