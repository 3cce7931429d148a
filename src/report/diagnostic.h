// SPDX-License-Identifier: MIT
// The one-line diagnostics that the companion programs print about an object, in the form that
// compilers and linkers use (FILE:(.flat+0xOFFSET): ...), so that editors and build logs pick
// them up. They are put with report/text.h; each ends its line.
#pragma once

#include <stdint.h>

#include "extract/analysis.h"

// The published name of a relocation type (IMAGE_REL_I386_REL32), or nullptr for a type the
// format does not name.
const char* RelocationTypeName(uint16_t type);

// FILE:(.flat+0xOFFSET): TYPE against 'SYMBOL' (WHERE): REASON; HINT
// for a relocation that the converter does not take.
// overflowCountRecord: the record is the first of a section in the overflow form, which holds
// the real count rather than a relocation.
void PutRefusedRelocation(const char* file, const RelocationFacts& facts, bool overflowCountRecord);

// FILE: WHAT lies outside the file (SIZE bytes at 0xOFFSET; the file has N bytes)
void PutDamage(const char* file, const Damage& damage);

// The symbol's name in quotes, or a note that it lies outside the file.
void PutSymbolName(uint32_t symbol);

// The section's name in quotes, or its number when the name cannot be read.
void PutSectionName(uint32_t number);
