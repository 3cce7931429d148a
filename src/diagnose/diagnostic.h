// SPDX-License-Identifier: MIT
// src/diagnose/: the companions' diagnostics and hints; includes common/ and below.
// The one-line diagnostics that the companion programs print about an object, in the form that
// compilers and linkers use (FILE:(.flat+0xOFFSET): ...), so that editors and build logs pick
// them up. They are put with common/text.h; each ends its line. Each reads the object only
// through the range-checked routines, so any facts, even made up, are safe to put.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/elf_rules.h"
#include "analysis/object_kind.h"
#include "elf/reader.h"

// The relocation type's published name (the target's table), or "relocation type 0xN", with
// what GNU as means by it for the types it writes that the format does not name.
void PutRelocationType(const Target& target, uint16_t type);

// "FILE:(.flat+0xOFFSET): " and, as linkers name the place, the symbol of .flat the offset stands
// in: "in function 'NAME': " for a function, "at 'NAME'+0xN: " for any other symbol.
void PutFieldPlace(const char* file, FlatSection flat, uint32_t fieldOffset);

// FILE:(.flat+0xOFFSET): PLACE: TYPE against 'SYMBOL' (WHERE): REASON; HINT
// for a relocation that the converter does not take; for one whose symbol is outside the file
// or past the table, WHERE says where the record would be, and REASON that the object is damaged.
// overflowCountRecord: the record is the first of a section in the overflow form, which holds
// the real count rather than a relocation. sibling: another object named with this one that
// defines the external symbol, or nullptr.
void PutRefusedRelocation(const char* file, FlatSection flat, const RelocationFacts& facts,
                          bool overflowCountRecord, const char* sibling = nullptr);

// FILE: WHAT (SIZE bytes at 0xOFFSET) lies outside the file of N bytes: the object is damaged
// for the record that the analysis found outside the file.
void PutDamage(const char* file, const Damage& damage);

// What the fold finds damaged, writing into the object: a field it must change that is not four
// bytes of the section's data apart from the object's own records, and those records laid over
// one another.
void PutDamagedField(const char* file, uint32_t relocation, uint32_t fieldOffset);
void PutDamagedLayout(const char* file);

// FILE:(.flat+0xOFFSET): the 4-byte field overlaps the cut marker at .flat+0xM: ...
// for a relocation whose field shares a byte with the chosen marker (FieldOverlapsMarker):
// the folds refuse it, the checker warns of it.
void PutFieldOverMarker(const char* file, uint64_t fieldOffset, uint32_t marker);
void PutDamagedData(const char* file);

// FILE: relocation N names symbol I, an auxiliary record, not a symbol: the object is damaged
void PutAuxiliaryNamed(const char* file, uint32_t relocation, uint32_t symbolIndex);

// The symbol's name in quotes, or a note that it lies outside the file.
void PutSymbolName(uint32_t symbol);

// The section's name, or "section N" when the name cannot be read.
void PutSectionName(uint32_t number);

// The hint for a name (length bytes) that names a compiler runtime helper, or nullptr, the name
// spelled as the format spells C names.
const char* RuntimeHelperHint(const unsigned char* bytes, uint32_t length, NameSpelling spelling);

// FILE:(.flat+0xOFFSET): R_386_TYPE against 'SYMBOL' (WHERE): REASON; HINT
// for a relocation of an ELF object's .flat that peltrax-fold refuses.
void PutElfRefusedRelocation(const char* file, const Target& target, const ElfFlat& flat,
                             const ElfRelocationFacts& facts);

// What keeps an ELF object from being folded, as a piece of a line (its finding; nothing for
// ElfFindingNone).
void PutElfFinding(const ElfFlat& flat);

// What a file that is no i386 COFF object is, and what to do with it, as a piece of a line.
void PutObjectKind(const ObjectKindFacts& kind);

// The ELF symbol's name in quotes, or a note that it lies outside the file.
void PutElfSymbolName(const ElfFlat& flat, uint32_t symbol);
