// SPDX-License-Identifier: MIT
// The names of symbols and sections as the object spells them, for reports. A name is a range of
// bytes of the object, never copied; a name that lies outside the file is reported as not found.
#pragma once

#include <stdint.h>

struct NameRange {
    bool found;       // false: the name (or the string table entry) lies outside the file
    uint32_t offset;  // where its bytes begin in ObjectImage
    uint32_t length;  // its bytes, up to the NUL or the end of the short name's eight bytes
};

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
