// SPDX-License-Identifier: MIT
// src/diagnose/: the companions' diagnostics and hints; includes common/ and below.
// The one-line diagnostics that the companion programs print about an object, in the form that
// compilers and linkers use (FILE:(.flat+0xOFFSET): ...), so that editors and build logs pick
// them up. Each prints a finding judged whole before (analysis/findings.h) and judges nothing:
// the texts are diagnose/messages.h's. They are put with common/text.h; each ends its line. Each
// reads the object only through the range-checked routines, so any facts, even made up, are safe
// to put.
#pragma once

#include <stdint.h>

#include "analysis/findings.h"
#include "analysis/object_kind.h"
#include "elf/reader.h"

// The line of one finding.
void PutDiagnostic(const char* file, const Diagnostic& diagnostic);

// FILE: WHAT (SIZE bytes at 0xOFFSET) lies outside the file of N bytes: the object is damaged
// for the record that the analysis found outside the file.
void PutDamage(const char* file, const Damage& damage);

// The line of an ELF relocation the fold refuses, without its line break (PutDiagnostic ends it).
void PutElfRefused(const char* file, const Diagnostic& diagnostic);

// "FILE:(.flat+0xOFFSET): " and, as linkers name the place, the symbol of .flat the offset stands
// in: "in function 'NAME': " for a function, "at 'NAME'+0xN: " for any other symbol; then, when
// the object's line table covers the place, its source line (PutSourceLine).
void PutPlace(const char* file, const Diagnostic& diagnostic);

// "FILE:LINE: " of a source line that was found, as GNU ld puts it before the reason of a line
// about a place: the file as the line table names it, after its directory when that is not the
// compilation's own; nothing for a line not found.
void PutSourceLine(const SourceLine& source);

// The relocation type's published name (diagnose/type_names.h), or "relocation type 0xN", with
// what GNU as means by it for the types it writes that the format does not name.
void PutRelocationType(const Target& target, uint16_t type);

// That the fold's fix-ups write the cut marker's value at `at`, inside the image of `image`
// bytes, as a piece of a line.
void PutMarkerWritten(uint32_t at, uint32_t image);

// The hint for a compiler runtime helper.
const char* HelperText(RuntimeHelper helper);

// The symbol's name in quotes, or a note that it lies outside the file.
void PutSymbolName(uint32_t symbol);

// The section's name, or "section N" when the name cannot be read.
void PutSectionName(uint32_t number);

// What keeps an ELF object from being folded, as a piece of a line (its finding; nothing for
// ElfFindingNone).
void PutElfFinding(const Target& target, const ElfFlat& flat);

// FILE: the object has constructors or destructors (SECTION, N bytes), which no start code runs
// ...: the line for an object whose section `index` holds them (ElfConstructorSection).
void PutElfConstructors(const char* file, uint32_t index);

// The end of the LTO line, after its first section's name: how many more there are of the
// `count`, and the hint.
void PutLtoEnd(uint32_t count);

// The end of the constructors line, after its section's name: the section's size and the hint,
// and the line's end.
void PutConstructorsEnd(uint32_t size);

// That a COFF object holds GCC's LTO bytecode in `count` sections, the first of them section
// `first`, as a piece of a line.
void PutCoffLto(uint32_t first, uint32_t count);

// FILE: the object has constructors or destructors (SECTION, N bytes), ...: the line for a COFF
// object whose section `number` holds them.
void PutCoffConstructors(const char* file, uint32_t number);

// What a file that is no i386 COFF object is, and what to do with it, as a piece of a line.
void PutObjectKind(const ObjectKindFacts& kind);

// The ELF symbol's name in quotes, or a note that it lies outside the file.
void PutElfSymbolName(const ElfFlat& flat, uint32_t symbol);
