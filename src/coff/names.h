// SPDX-License-Identifier: MIT
// The names of symbols and sections as the object spells them, for reports. A name is a range of
// bytes of the object, never copied (object/names.h); a name that lies outside the file is
// reported as not found.
#pragma once

#include <stdint.h>

#include "object/names.h"

// The name of the symbol record at this offset: its eight bytes, or, when the first four are
// zero, the NUL-terminated entry of the string table they point to.
NameRange SymbolName(uint32_t symbol);

// The name of the section header at this offset: its eight bytes, or, for "/123", the entry of
// the string table at that decimal offset.
NameRange SectionName(uint32_t header);

// The offset of the header of section `number` (from 1), when it lies in the file.
bool SectionHeaderOf(uint32_t number, uint32_t* header);

// The alignment in bytes that the section's characteristics ask for, or 0 when they ask for none.
uint32_t SectionAlignment(uint32_t header);

// The symbol table walked as its records lie, from the first: each symbol record in turn, its
// auxiliary records passed over, as they are no symbols themselves.
struct SymbolWalk {
    uint32_t table;  // PointerToSymbolTable
    uint32_t count;  // NumberOfSymbols
    uint32_t next;   // the index NextSymbol reads next
    uint32_t index;  // the symbol NextSymbol gave last, and its record's offset
    uint32_t record;
    bool outside;  // the walk ended at a record outside the file, at `next`
};
SymbolWalk WalkSymbols();

// Steps to the next symbol; false at the table's end, or (with outside set) at a record that does
// not lie in the file. The index stays far below 2^32: each record walked lies in the file.
bool NextSymbol(SymbolWalk* walk);
