// SPDX-License-Identifier: MIT
// src/dwarf/: the DWARF line tables; includes object/ (doc/design.md).
// The DWARF line table as far as the tool reads it (.debug_line, versions 2 to 5, and the strings
// of .debug_line_str): the header's field offsets, the opcodes of the line program and the forms
// and content types of a version 5 header, under the format's published names. Fields are read
// by offset with the little-endian helpers of object_image.h, never through a structure laid
// over the bytes. No code here.
#pragma once

#include <stdint.h>

// The versions of the line table's header that the reader takes.
inline constexpr uint16_t DwarfLineVersionFirst = 2;
inline constexpr uint16_t DwarfLineVersionLast = 5;

// A unit_length of this value says that the 64-bit form follows: an 8-byte length, and offsets
// of 8 bytes in the header and in its string forms.
inline constexpr uint32_t DwarfLength64Mark = 0xFFFFFFFF;
// Values from this one up to the mark are reserved, and name no length.
inline constexpr uint32_t DwarfLengthReserved = 0xFFFFFFF0;

// The header of a line table is read in its order, each field's size known only from those
// before it: unit_length (4 bytes, or the mark and 8), version (2), for version 5 address_size
// and segment_selector_size (1 each), header_length (4, or 8), minimum_instruction_length (1),
// from version 4 maximum_operations_per_instruction (1), default_is_stmt, line_base (signed),
// line_range, opcode_base (1 each), standard_opcode_lengths (opcode_base - 1 bytes), then the
// directory and file tables; the line program begins header_length bytes past that field.
inline constexpr uint32_t DwarfVersionSize = 2;
inline constexpr uint32_t DwarfVersion5Sizes = 2;  // address_size and segment_selector_size
static_assert(DwarfVersionSize == sizeof(uint16_t));

// The standard opcodes of a line program.
inline constexpr unsigned char DW_LNS_copy = 0x01;
inline constexpr unsigned char DW_LNS_advance_pc = 0x02;
inline constexpr unsigned char DW_LNS_advance_line = 0x03;
inline constexpr unsigned char DW_LNS_set_file = 0x04;
inline constexpr unsigned char DW_LNS_set_column = 0x05;
inline constexpr unsigned char DW_LNS_negate_stmt = 0x06;
inline constexpr unsigned char DW_LNS_set_basic_block = 0x07;
inline constexpr unsigned char DW_LNS_const_add_pc = 0x08;
inline constexpr unsigned char DW_LNS_fixed_advance_pc = 0x09;
inline constexpr unsigned char DW_LNS_set_prologue_end = 0x0A;
inline constexpr unsigned char DW_LNS_set_epilogue_begin = 0x0B;
inline constexpr unsigned char DW_LNS_set_isa = 0x0C;
static_assert(DW_LNS_copy == 1 && DW_LNS_fixed_advance_pc == 9 && DW_LNS_set_isa == 12);

// Opcode 0 begins an extended opcode: its length (ULEB128), then one of these and its operands.
inline constexpr unsigned char DwarfExtendedOpcode = 0x00;
inline constexpr unsigned char DW_LNE_end_sequence = 0x01;
inline constexpr unsigned char DW_LNE_set_address = 0x02;
inline constexpr unsigned char DW_LNE_define_file = 0x03;
inline constexpr unsigned char DW_LNE_set_discriminator = 0x04;
static_assert(DW_LNE_end_sequence == 1 && DW_LNE_set_address == 2 && DW_LNE_define_file == 3);

// The special opcode whose address advance DW_LNS_const_add_pc adds.
inline constexpr unsigned char DwarfLargestSpecialOpcode = 255;

// The content types of a version 5 header's directory and file entries.
inline constexpr uint32_t DW_LNCT_path = 0x1;
inline constexpr uint32_t DW_LNCT_directory_index = 0x2;
inline constexpr uint32_t DW_LNCT_timestamp = 0x3;
inline constexpr uint32_t DW_LNCT_size = 0x4;
inline constexpr uint32_t DW_LNCT_MD5 = 0x5;
static_assert(DW_LNCT_path == 1 && DW_LNCT_directory_index == 2 && DW_LNCT_MD5 == 5);

// The forms those entries are written in that GCC and clang use, and the reader reads.
inline constexpr uint32_t DW_FORM_data2 = 0x05;
inline constexpr uint32_t DW_FORM_data4 = 0x06;
inline constexpr uint32_t DW_FORM_data8 = 0x07;
inline constexpr uint32_t DW_FORM_string = 0x08;
inline constexpr uint32_t DW_FORM_block = 0x09;
inline constexpr uint32_t DW_FORM_data1 = 0x0B;
inline constexpr uint32_t DW_FORM_udata = 0x0F;
inline constexpr uint32_t DW_FORM_data16 = 0x1E;
inline constexpr uint32_t DW_FORM_line_strp = 0x1F;
static_assert(DW_FORM_string == 8 && DW_FORM_udata == 15 && DW_FORM_line_strp == 31);

// The longest ULEB128 or SLEB128 of a value of 64 bits.
inline constexpr uint32_t DwarfLeb128Longest = 10;
