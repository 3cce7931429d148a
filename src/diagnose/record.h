// SPDX-License-Identifier: MIT
// A diagnostic as data: the JSON record of one line of the companions' reports, the same shape
// in peltrax-check's and peltrax-fold's documents (share/peltrax/peltrax-check.schema.json).
// Each prints a finding judged whole before, and judges nothing.
#pragma once

#include <stdint.h>

#include "analysis/findings.h"
#include "diagnose/kinds.h"

// The kind of a line: its reason, for a refused relocation.
RecordKind RecordKindOf(const Diagnostic& diagnostic);

// Whether the line names a place in .flat (its record's offset), not the object or a record.
bool RecordHasPlace(const Diagnostic& diagnostic);

// The kind's help text, without the punctuation that joins it to the line before.
const char* RecordHelp(RecordKind kind);

// The JSON record of one line: its kind, where it is, the symbol and type it names, its text as
// the text report prints it, its hint and its source line.
void PutDiagnosticRecord(const char* file, const Diagnostic& diagnostic);

// The source line as JSON: {"file": NAME, "line": N}, or null when it is not found. The file
// is the folder and the file joined where the folder is found and the file's name is relative.
void PutSourceRecord(const SourceLine& source);

// The symbol of .flat an offset stands in, as JSON: {"name": NAME, "function": F, "offset": N},
// N the offset from the symbol's value; or null when none stands at or before it. `elfFlat` is
// the ELF object's .flat, or nullptr for a COFF object.
void PutEnclosingRecord(const EnclosingSymbol& enclosing, uint64_t offset, const ElfFlat* elfFlat);

// A name of the object as JSON, or null when it does not lie in the file.
void PutNameRecord(NameRange name);
