// SPDX-License-Identifier: MIT
// src/coff/: the COFF format, constants and names; includes object/ (doc/design.md).
// The COFF object format, of i386 and AMD64 objects, as far as the tool reads it: record sizes,
// field offsets within each record and the values it compares with, under the format's published
// names. Records in a file are not aligned, so fields are read by offset with the little-endian
// helpers of object_image.h, never through a structure laid over the bytes. No code here.
#pragma once

#include <stdint.h>

inline constexpr uint16_t IMAGE_FILE_MACHINE_I386 = 0x014C;
inline constexpr uint16_t IMAGE_FILE_MACHINE_AMD64 = 0x8664;

// The relocation types of i386 objects. Only DIR32 is served by a load-address fix-up; the others
// are named so that a refusal can say what it met.
inline constexpr uint16_t IMAGE_REL_I386_ABSOLUTE = 0x0000;
inline constexpr uint16_t IMAGE_REL_I386_DIR16 = 0x0001;
inline constexpr uint16_t IMAGE_REL_I386_REL16 = 0x0002;
inline constexpr uint16_t IMAGE_REL_I386_DIR32 = 0x0006;
inline constexpr uint16_t IMAGE_REL_I386_DIR32NB = 0x0007;
inline constexpr uint16_t IMAGE_REL_I386_SEG12 = 0x0009;
inline constexpr uint16_t IMAGE_REL_I386_SECTION = 0x000A;
inline constexpr uint16_t IMAGE_REL_I386_SECREL = 0x000B;
inline constexpr uint16_t IMAGE_REL_I386_TOKEN = 0x000C;
inline constexpr uint16_t IMAGE_REL_I386_SECREL7 = 0x000D;
inline constexpr uint16_t IMAGE_REL_I386_REL32 = 0x0014;
static_assert(IMAGE_REL_I386_DIR32 == 6 && IMAGE_REL_I386_REL32 == 20);

// The relocation types of AMD64 objects. Only ADDR64 is served by a load-address fix-up of the
// 64-bit table; the relative ones are measured from the field's end plus the digit of their name.
inline constexpr uint16_t IMAGE_REL_AMD64_ABSOLUTE = 0x0000;
inline constexpr uint16_t IMAGE_REL_AMD64_ADDR64 = 0x0001;
inline constexpr uint16_t IMAGE_REL_AMD64_ADDR32 = 0x0002;
inline constexpr uint16_t IMAGE_REL_AMD64_ADDR32NB = 0x0003;
inline constexpr uint16_t IMAGE_REL_AMD64_REL32 = 0x0004;
inline constexpr uint16_t IMAGE_REL_AMD64_REL32_1 = 0x0005;
inline constexpr uint16_t IMAGE_REL_AMD64_REL32_5 = 0x0009;
inline constexpr uint16_t IMAGE_REL_AMD64_SECTION = 0x000A;
inline constexpr uint16_t IMAGE_REL_AMD64_SECREL = 0x000B;
inline constexpr uint16_t IMAGE_REL_AMD64_SECREL7 = 0x000C;
inline constexpr uint16_t IMAGE_REL_AMD64_TOKEN = 0x000D;
inline constexpr uint16_t IMAGE_REL_AMD64_SREL32 = 0x000E;
inline constexpr uint16_t IMAGE_REL_AMD64_PAIR = 0x000F;
inline constexpr uint16_t IMAGE_REL_AMD64_SSPAN32 = 0x0010;
static_assert(IMAGE_REL_AMD64_ADDR64 == 1 && IMAGE_REL_AMD64_REL32 == 4 &&
              IMAGE_REL_AMD64_REL32_5 == IMAGE_REL_AMD64_REL32_1 + 4);

// Types the format does not publish, which GNU as writes for fields of 8 and 16 bits (and ld
// reads back): absolute ones of 8, 16 and 32 bits, and relative ones of 8 and 16 bits. They are
// named here for what they are, so that a refusal can say so.
inline constexpr uint16_t GnuRelocationAbsolute8 = 0x000F;
inline constexpr uint16_t GnuRelocationAbsolute16 = 0x0010;
inline constexpr uint16_t GnuRelocationAbsolute32 = 0x0011;
inline constexpr uint16_t GnuRelocationRelative8 = 0x0012;
inline constexpr uint16_t GnuRelocationRelative16 = 0x0013;
static_assert(GnuRelocationRelative16 + 1 == IMAGE_REL_I386_REL32);

// Section characteristics the tool reads, and those it writes for an object it makes.
inline constexpr uint32_t IMAGE_SCN_CNT_CODE = 0x00000020;
inline constexpr uint32_t IMAGE_SCN_CNT_INITIALIZED_DATA = 0x00000040;
inline constexpr uint32_t IMAGE_SCN_MEM_DISCARDABLE = 0x02000000;
inline constexpr uint32_t IMAGE_SCN_MEM_EXECUTE = 0x20000000;
inline constexpr uint32_t IMAGE_SCN_MEM_READ = 0x40000000;
inline constexpr uint32_t IMAGE_SCN_MEM_WRITE = 0x80000000;
inline constexpr uint32_t IMAGE_SCN_LNK_COMDAT = 0x00001000;
inline constexpr uint32_t IMAGE_SCN_ALIGN_MASK = 0x00F00000;  // (n + 1) << 20: 2^n bytes
inline constexpr uint32_t IMAGE_SCN_ALIGN_SHIFT = 20;
inline constexpr uint32_t IMAGE_SCN_LNK_NRELOC_OVFL = 0x01000000;
static_assert(IMAGE_SCN_ALIGN_MASK >> IMAGE_SCN_ALIGN_SHIFT == 0xF);

// The largest count the 16-bit NumberOfRelocations holds.
inline constexpr uint32_t RelocationCountFieldMax = 0xFFFF;
// That count with IMAGE_SCN_LNK_NRELOC_OVFL set is the overflow form: the real count is the
// VirtualAddress of the first record, which is no relocation itself.
inline constexpr uint16_t RelocationCountOverflow = RelocationCountFieldMax;

// SectionNumber values that name no section.
inline constexpr int16_t IMAGE_SYM_UNDEFINED = 0;
inline constexpr int16_t IMAGE_SYM_ABSOLUTE = -1;
inline constexpr int16_t IMAGE_SYM_DEBUG = -2;

// GNU as writes a relocation whose target is an absolute address ("call 0x1234") against the
// symbol index -1, which names no record: there is no symbol for the address.
inline constexpr uint32_t GnuAbsoluteAddressIndex = 0xFFFFFFFF;

// Storage classes the tool names.
inline constexpr uint8_t IMAGE_SYM_CLASS_EXTERNAL = 2;
inline constexpr uint8_t IMAGE_SYM_CLASS_STATIC = 3;
inline constexpr uint8_t IMAGE_SYM_CLASS_LABEL = 6;
inline constexpr uint8_t IMAGE_SYM_CLASS_SECTION = 104;  // a section's own symbol
inline constexpr uint8_t IMAGE_SYM_CLASS_WEAK_EXTERNAL = 105;
static_assert(IMAGE_SYM_CLASS_SECTION == 0x68 && IMAGE_SYM_CLASS_WEAK_EXTERNAL == 0x69);

// A symbol's Type holds the derived type in bits 4 and 5: a function is 2 (Type 0x20).
inline constexpr uint16_t IMAGE_SYM_DTYPE_FUNCTION = 2;
inline constexpr uint16_t SymbolDerivedTypeShift = 4;
inline constexpr uint16_t SymbolDerivedTypeMask = 0x30;
static_assert((IMAGE_SYM_DTYPE_FUNCTION << SymbolDerivedTypeShift) == 0x20);

inline constexpr uint32_t IMAGE_SIZEOF_FILE_HEADER = 20;
inline constexpr uint32_t IMAGE_SIZEOF_SECTION_HEADER = 40;
inline constexpr uint32_t IMAGE_SIZEOF_RELOCATION = 10;
inline constexpr uint32_t IMAGE_SIZEOF_SYMBOL = 18;
inline constexpr uint32_t IMAGE_SIZEOF_SHORT_NAME = 8;
inline constexpr uint32_t IMAGE_SIZEOF_LINENUMBER = 6;
static_assert(IMAGE_SIZEOF_RELOCATION == 10 && IMAGE_SIZEOF_SYMBOL == 18 &&
              IMAGE_SIZEOF_LINENUMBER == 6);

// IMAGE_FILE_HEADER, at offset 0 of the object; the section table follows it after
// SizeOfOptionalHeader bytes.
namespace FileHeader {
inline constexpr uint32_t Machine = 0;                // u16
inline constexpr uint32_t NumberOfSections = 2;       // u16
inline constexpr uint32_t TimeDateStamp = 4;          // u32
inline constexpr uint32_t PointerToSymbolTable = 8;   // u32
inline constexpr uint32_t NumberOfSymbols = 12;       // u32
inline constexpr uint32_t SizeOfOptionalHeader = 16;  // u16
inline constexpr uint32_t Characteristics = 18;       // u16
static_assert(Characteristics + 2 == IMAGE_SIZEOF_FILE_HEADER);
}  // namespace FileHeader

// IMAGE_SECTION_HEADER; sections are numbered from 1 in table order.
namespace SectionHeader {
inline constexpr uint32_t Name = 0;                   // 8 bytes, zero-padded
inline constexpr uint32_t VirtualSize = 8;            // u32
inline constexpr uint32_t VirtualAddress = 12;        // u32
inline constexpr uint32_t SizeOfRawData = 16;         // u32
inline constexpr uint32_t PointerToRawData = 20;      // u32
inline constexpr uint32_t PointerToRelocations = 24;  // u32
inline constexpr uint32_t PointerToLinenumbers = 28;  // u32
inline constexpr uint32_t NumberOfRelocations = 32;   // u16
inline constexpr uint32_t NumberOfLinenumbers = 34;   // u16
inline constexpr uint32_t Characteristics = 36;       // u32
static_assert(Characteristics + 4 == IMAGE_SIZEOF_SECTION_HEADER);
}  // namespace SectionHeader

// IMAGE_RELOCATION; records follow one another with no gap.
namespace Relocation {
inline constexpr uint32_t VirtualAddress = 0;    // u32: offset of the field in the section
inline constexpr uint32_t SymbolTableIndex = 4;  // u32
inline constexpr uint32_t Type = 8;              // u16
static_assert(Type + 2 == IMAGE_SIZEOF_RELOCATION);
}  // namespace Relocation

// IMAGE_SYMBOL; the record with index i stands at PointerToSymbolTable + 18 * i.
namespace Symbol {
inline constexpr uint32_t Name = 0;                 // 8 bytes
inline constexpr uint32_t Value = 8;                // u32
inline constexpr uint32_t SectionNumber = 12;       // i16, 1-based; 0 and below are not sections
inline constexpr uint32_t Type = 14;                // u16
inline constexpr uint32_t StorageClass = 16;        // u8
inline constexpr uint32_t NumberOfAuxSymbols = 17;  // u8
static_assert(NumberOfAuxSymbols + 1 == IMAGE_SIZEOF_SYMBOL);
// A name whose first four bytes are zero is a long one: bytes 4 to 7 hold its offset in the
// string table, which follows the symbol table and begins with its own size (a u32).
inline constexpr uint32_t LongNameOffset = 4;  // u32
}  // namespace Symbol

// The auxiliary record of a weak external: the index of the symbol that serves when no other
// object defines the name.
namespace WeakExternal {
inline constexpr uint32_t TagIndex = 0;         // u32
inline constexpr uint32_t Characteristics = 4;  // u32: how the library search goes
static_assert(Characteristics + 4 <= IMAGE_SIZEOF_SYMBOL);
}  // namespace WeakExternal

// A section name "/123" is a long one: the decimal number is its offset in the string table.
inline constexpr unsigned char LongSectionNameMark = '/';
inline constexpr uint32_t StringTableSizeField = 4;  // u32, counting itself

// The name ".flat" padded with zeros to eight bytes, as two little-endian words.
inline constexpr uint32_t FlatNameLow = '.' | 'f' << 8 | 'l' << 16 | uint32_t('a') << 24;
inline constexpr uint32_t FlatNameHigh = 't';
