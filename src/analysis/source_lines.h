// SPDX-License-Identifier: MIT
// Where a place of .flat was compiled from, as the object's DWARF line table says: the format's
// reader finds .debug_line and its relocations (coff/debug_lines.h, elf/reader.h), the rules
// here say which relocated fields are addresses of .flat and offsets into .debug_line_str, and
// the DWARF reader (dwarf/lines.h) finds the row. An object with no line table, or a damaged
// one, gives nothing found, and its lines stay as they are without one. A part of its own, with
// the findings that ask it: the converter links neither.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "dwarf/lines.h"
#include "elf/reader.h"
#include "object/names.h"
#include "target/target.h"

// The source file and line a place in .flat was compiled from, as the object's DWARF line table
// gives them: names are bytes of the object, never copied. Not found where the object carries no
// line table, or where the table does not cover the place.
struct SourceLine {
    bool found;
    NameRange directory;  // may be not found: the file's name then stands alone
    NameRange file;
    uint32_t line;
};

// The source line of `offset` in the .flat of the COFF object in ObjectImage.
SourceLine CoffSourceLine(FlatSection flat, uint64_t offset);

// The source line of `offset` in the .flat of the ELF object in ObjectImage, of the target.
SourceLine ElfSourceLine(const Target& target, const ElfFlat& flat, uint64_t offset);

// What the field of `width` bytes at `offset` of the file, in the ELF object's .debug_line,
// holds once its relocation is applied, by the rules the source lines read it with: an address of
// .flat, an offset into .debug_line_str, its own bytes where no record relocates it, or
// something else. For the fold, which carries the line table into its COFF object.
LineField ElfLineField(const Target& target, const ElfFlat& flat, const ElfDebugLines& lines,
                       uint32_t offset, uint32_t width);
