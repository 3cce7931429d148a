// SPDX-License-Identifier: MIT
// src/flat/: the tool's own output format; includes nothing (doc/design.md).
// The flat image and its relocation table, as every program and every placer reads them: the
// image is a section's bytes up to the first cut marker at a multiple of 4 from its start; the
// table lists each absolute field's offset in the image as a 32-bit little-endian word, whatever
// the field's width, and ends with RelocationTableEnd. No code here.
#pragma once

#include <stdint.h>

// The cut marker "2CUT" as one little-endian word.
inline constexpr uint32_t CutMarker = '2' | 'C' << 8 | 'U' << 16 | uint32_t('T') << 24;
static_assert(CutMarker == 0x54554332);
inline constexpr uint32_t CutMarkerSize = 4;

// Ends the relocation table.
inline constexpr uint32_t RelocationTableEnd = 0xFFFFFFFF;
// The bytes of one entry of the relocation table: a field's offset, as a 32-bit word.
inline constexpr uint32_t RelocationTableEntrySize = 4;
static_assert(RelocationTableEntrySize == sizeof RelocationTableEnd);
