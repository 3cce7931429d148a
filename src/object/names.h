// SPDX-License-Identifier: MIT
// Names as objects spell them, for every format alike: a range of bytes of ObjectImage, never
// copied, found within a bounded field or a NUL-terminated string table. A name that does not
// lie in the file, or does not end within its table, is not found.
#pragma once

#include <stdint.h>

struct NameRange {
    bool found;       // false: the name (or its table entry) lies outside the file or its table
    uint32_t offset;  // where its bytes begin in ObjectImage
    uint32_t length;  // its bytes, up to the NUL or the end of the bounded field
};

inline constexpr NameRange NoName{false, 0, 0};

// Up to `limit` bytes from offset, ended by the first NUL; the bytes must lie in the file.
NameRange BoundedName(uint32_t offset, uint32_t limit);

// The NUL-terminated entry at `entry` of a string table of `size` bytes at `table`, which must
// lie in the file; the entry must end with its NUL within the table.
NameRange TableEntry(uint32_t table, uint32_t size, uint32_t entry);

// Whether the name's bytes spell the whole text, or begin with it.
bool NameIs(NameRange name, const char* text);
bool NameBegins(NameRange name, const char* prefix);

// Whether `length` bytes at `bytes` spell the whole text: for names held outside the object.
bool BytesSpell(const unsigned char* bytes, uint32_t length, const char* text);

// Whether the `length` bytes at a and at b are the same.
bool SameBytes(const unsigned char* a, const unsigned char* b, uint32_t length);

// GCC's LTO, in either format: the prefix of the sections of its bytecode, and the symbol that
// marks a slim object, one of bytecode alone. A fat one (-ffat-lto-objects) holds the machine
// code beside its bytecode, and no such mark; COFF for i386 spells the mark with the leading
// underscore of C names.
inline constexpr char GccLtoSectionPrefix[] = ".gnu.lto_";
inline constexpr char GccLtoSlimMark[] = "__gnu_lto_slim";

// DWARF's line table and the strings its version 5 header names, as both formats name their
// sections (src/dwarf/ reads them; COFF objects of GCC spell the names through the string table).
inline constexpr char DebugLineSectionName[] = ".debug_line";
inline constexpr char DebugLineStrSectionName[] = ".debug_line_str";
