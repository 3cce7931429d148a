// SPDX-License-Identifier: MIT
// The external symbols that the other objects of one run of peltrax-check define, so that a
// reference to one of them is told as such: those objects are meant to be linked together before
// the fold. Held in static storage, as far as it goes; a name that does not fit is not known.
#pragma once

#include <stdint.h>

// Records the external symbols that the object in ObjectImage defines, as defined by `file`.
void NoteSiblingSymbols(const char* file);

// The file, other than `self`, that defines the symbol the record at this offset of ObjectImage
// names, or nullptr.
const char* SiblingDefining(uint32_t symbol, const char* self);

// The file, other than `self`, that defines the other spelling of that symbol's name (with the
// leading underscore of 32-bit COFF's C names, or without it), or nullptr.
const char* SiblingDefiningOtherSpelling(uint32_t symbol, const char* self);
