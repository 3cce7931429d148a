// SPDX-License-Identifier: MIT
// The reader of DWARF line tables (.debug_line, versions 2 to 5): which source file and line an
// address of .flat was compiled from. It keeps no table of rows: each question walks the line
// programs from the section's start, in fixed storage, and stops at the row that covers the
// address. Every read lies inside the section it reads, checked before it is made; a table that
// is damaged, of a version or a form the reader does not know, or that does not cover the
// address gives nothing found. The format's reader finds the sections and tells what a
// relocated field holds (LineFieldReader); this reader knows no object format. It judges and
// prints nothing.
#pragma once

#include <stdint.h>

#include "object/names.h"

// What a field of .debug_line holds once the object's relocations are applied to it.
enum LineFieldTarget : unsigned char {
    LineFieldUnrelocated,  // no relocation names the field: its bytes are its value
    LineFieldFlat,         // an address in .flat: value is its offset there
    LineFieldStrings,      // an offset into .debug_line_str: value is that offset
    LineFieldElsewhere,    // anything else: another section, or a relocation not understood
};

struct LineField {
    LineFieldTarget target;
    uint64_t value;
};

// Reads the field of `width` bytes (4 or 8) at `offset` of the file, which lies in .debug_line,
// as the object's relocations make it. Any offset and width are safe to ask about.
using LineFieldReader = LineField (*)(uint32_t offset, uint32_t width);

// Where the format found the line table and its strings.
struct LineSections {
    uint32_t lines;  // .debug_line's bytes in the file; a size of 0: no table
    uint32_t linesSize;
    uint32_t strings;  // .debug_line_str's, 0 and 0 when there is none
    uint32_t stringsSize;
    LineFieldReader readField;  // nullptr: every field is read as it stands
};

// The row of the line table that covers an address: its file's name, the directory to put
// before it, and its line. The directory is not found for a file of the compilation's own
// directory (entry 0) and for a file named by an absolute path; names are bytes of the object.
struct LineFound {
    bool found;
    NameRange directory;
    NameRange file;
    uint32_t line;
};

// The row that covers `address`, an offset of .flat: the last row at or below it of a sequence
// whose DW_LNE_set_address points into .flat and that goes on past it. Of several rows at the
// one address, the last is taken, as linkers do.
LineFound FindLine(const LineSections& sections, uint64_t address);
