// SPDX-License-Identifier: MIT
// The fields a fold changes, as edits of the section's bytes, judged together: a relative field
// that shares bytes with an absolute one (its resolved bytes would depend on the address the
// image is placed at, which the placer adds to the absolute one), and fix-ups that write the
// cut marker's value before the cut (the folded image would end there). The plans of both folds
// collect their edits here and ask; nothing here writes the object or prints.
#pragma once

#include <stdint.h>

// One field the fold changes: it adds `delta` to the value of `width` bytes (4 or 8) at `offset`
// of the section, modulo its width, or with `replaces` writes it in the field's place, in record
// order, as a linker applies its relocations; `absolute`, the table lists it and the placer adds
// the address to it too.
struct FieldEdit {
    uint32_t offset;
    uint32_t record;
    uint64_t delta;
    uint32_t width;
    bool absolute;
    bool replaces;
};

// Writes a fix-up into the field of `width` bytes (8, else 4) at `at`, modulo its width: added
// to what the field holds where the field holds the addend (COFF, and ELF's REL records), or in
// its place where the record carries it (RELA records: a linker reads nothing of the field). The
// one arithmetic of every fix-up the folds make.
void FixField(unsigned char* at, uint32_t width, uint64_t value, bool replaces);

// Forgets the edits of an earlier plan.
void ClearEdits();

// Adds an edit, in record order; false when there is no room, which no object the tool reads
// can need (one edit a relocation record).
bool AddEdit(const FieldEdit& edit);

// Marks every relative field that shares a byte with an absolute one, and returns how many were
// marked; SharesBytes then says whether relocation `record` is one of them.
uint32_t MarkSharedFields();
bool SharesBytes(uint32_t record);

// The `size` bytes of section data at `data` of ObjectImage with the edits of the last plan
// applied, as the fold writes them, in a copy of their own (valid until the next call); nullptr
// when the bytes do not lie in the file.
const unsigned char* EditedBytes(uint32_t data, uint32_t size);

// Where applying the edits to the `size` bytes of section data at `data` of ObjectImage writes
// the cut marker at a multiple of 4 below `cut`, the first such offset; NoMarkerWritten when it
// does not. The bytes are changed in a copy of their own.
inline constexpr uint32_t NoMarkerWritten = 0xFFFFFFFF;
uint32_t MarkerWrittenAt(uint32_t data, uint32_t size, uint32_t cut);
