// SPDX-License-Identifier: MIT
// The DWARF line table of a COFF object (GCC's and clang's for MinGW targets, and what ld -r
// makes of them), as the format holds it: the sections .debug_line and .debug_line_str and the
// relocation records of .debug_line, decoded. It judges nothing: analysis/source_lines.h says
// which relocations give an address of .flat. Every routine is safe on any object.
#pragma once

#include <stdint.h>

// .debug_line's bytes and relocation records, and .debug_line_str's bytes, of sections that lie
// in the file; a size of 0 or a section number of 0 where there is none.
struct CoffDebugLines {
    uint32_t lines;
    uint32_t linesSize;
    uint32_t strings;
    uint32_t stringsSize;
    uint32_t stringsNumber;  // .debug_line_str's section number, 0 when there is none
    uint32_t relocations;    // the first record, and how many there are
    uint32_t relocationCount;
};
CoffDebugLines FindCoffDebugLines();

// The relocation of the field at `fieldOffset` of .debug_line: its type, and its symbol's
// section number, storage class and value. `hint` is the record to look at first, and receives
// the one found: a walk through the records in offset order looks at each about once.
struct CoffFieldRelocation {
    bool found;   // a record relocates the field
    bool symbol;  // and its symbol's record lies in the table and the file: the facts below
    uint16_t type;
    int32_t sectionNumber;
    unsigned char storageClass;
    uint32_t symbolValue;
};
CoffFieldRelocation CoffDebugLineRelocation(const CoffDebugLines& lines, uint32_t fieldOffset,
                                            uint32_t* hint);
