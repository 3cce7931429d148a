// The relocation table: the offset of every 32-bit absolute field of the section.
#pragma once

#include "extract/flat_section.h"
#include "kernel.h"

// Checks that every relocation of the section is IMAGE_REL_I386_DIR32 against a symbol of the
// section itself whose value is 0, then writes each relocation's VirtualAddress, in record order,
// and RelocationTableEnd to relocFile in one write. Ends the run with MessageBadRelocation at the
// first relocation of any other kind (nothing written), or with MessageDamaged when a relocation
// or the symbol it names lies outside the bytes read. Only for a section with relocations.
void BuildRelocationTable(FlatSection flat, HANDLE relocFile);
