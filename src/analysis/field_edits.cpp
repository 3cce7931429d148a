// SPDX-License-Identifier: MIT
#include "analysis/field_edits.h"

#include "analysis/analysis.h"
#include "analysis/heap_sort.h"
#include "coff/coff.h"
#include "elf/elf.h"
#include "flat/flat.h"
#include "object/object_image.h"

namespace {

// One edit a relocation record, for the most records an object of the largest size holds (ELF
// records of 8 bytes are the smallest).
constexpr uint32_t EditCapacity = ObjectImageSize / ELF32_SIZEOF_REL;
FieldEdit Edits[EditCapacity];
uint32_t EditCount;

// The edits by offset: each the offset above the edit's index, sorted.
uint64_t ByOffset[EditCapacity];

// One bit a record, for SharesBytes; only the bits of records that have edits are set, and the
// marking clears them first.
unsigned char Shared[EditCapacity / 8 + 1];
uint32_t SharedExtent;  // records below this may have bits set

// The section's bytes with the edits applied.
unsigned char Scratch[ObjectImageSize];

void Mark(uint32_t record) {
    if (record < EditCapacity) {
        Shared[record / 8] = static_cast<unsigned char>(Shared[record / 8] | 1u << record % 8);
    }
}

}  // namespace

void FixField(unsigned char* at, uint32_t width, uint64_t value, bool replaces) {
    if (width == 8) {
        const uint64_t sum = (replaces ? 0 : LoadU64(at)) + value;
        StoreU32(at, static_cast<uint32_t>(sum));
        StoreU32(at + 4, static_cast<uint32_t>(sum >> 32));
    } else {
        StoreU32(at, (replaces ? 0 : LoadU32(at)) + static_cast<uint32_t>(value));
    }
}

void ClearEdits() {
    EditCount = 0;
    for (uint32_t b = 0; b < SharedExtent / 8 + 1 && b < sizeof Shared; ++b) {
        Shared[b] = 0;
    }
    SharedExtent = 0;
}

bool AddEdit(const FieldEdit& edit) {
    if (EditCount == EditCapacity) {
        return false;
    }
    Edits[EditCount++] = edit;
    return true;
}

uint32_t MarkSharedFields() {
    for (uint32_t i = 0; i < EditCount; ++i) {
        ByOffset[i] = uint64_t(Edits[i].offset) << 32 | i;
        if (Edits[i].record >= SharedExtent) {
            SharedExtent = Edits[i].record + 1;
        }
    }
    HeapSort(ByOffset, EditCount);
    // A relative field shares a byte with an absolute one exactly when an absolute field begins
    // at or before it and ends past its start, or begins at or after it and before its end. Two
    // sweeps over the fields in offset order find the nearest absolute one on either side.
    uint32_t marked = 0;
    auto mark = [&marked](const FieldEdit& relative) {
        if (!SharesBytes(relative.record)) {
            Mark(relative.record);
            ++marked;
        }
    };
    uint64_t reach = 0;  // the end of the absolute fields at or before this one
    for (uint32_t i = 0; i < EditCount; ++i) {
        const FieldEdit& edit = Edits[static_cast<uint32_t>(ByOffset[i])];
        if (edit.absolute) {
            const uint64_t end = uint64_t(edit.offset) + edit.width;
            reach = end > reach ? end : reach;
        } else if (uint64_t(edit.offset) < reach) {
            mark(edit);
        }
    }
    bool seen = false;
    uint64_t after = 0;  // the offset of the first absolute field at or after this one
    for (uint32_t i = EditCount; i-- > 0;) {
        const FieldEdit& edit = Edits[static_cast<uint32_t>(ByOffset[i])];
        if (edit.absolute) {
            seen = true;
            after = edit.offset;
        } else if (seen && after < uint64_t(edit.offset) + edit.width) {
            mark(edit);
        }
    }
    return marked;
}

bool SharesBytes(uint32_t record) {
    return record < SharedExtent && record < EditCapacity &&
           (Shared[record / 8] >> record % 8 & 1) != 0;
}

const unsigned char* EditedBytes(uint32_t data, uint32_t size) {
    if (!InObject(data, size)) {
        return nullptr;
    }
    for (uint32_t i = 0; i < size; ++i) {
        Scratch[i] = ObjectImage[data + i];
    }
    // A field the fold changes lies inside the section (the plans placed each).
    for (uint32_t i = 0; i < EditCount; ++i) {
        const FieldEdit& edit = Edits[i];
        if (edit.width <= size && edit.offset <= size - edit.width) {
            FixField(Scratch + edit.offset, edit.width, edit.delta, edit.replaces);
        }
    }
    return Scratch;
}

uint32_t MarkerWrittenAt(uint32_t data, uint32_t size, uint32_t cut) {
    if (EditCount == 0 || cut > size) {
        return NoMarkerWritten;
    }
    // The bytes up to the cut and the field that may straddle it.
    const unsigned char* const edited = EditedBytes(data, size);
    if (edited == nullptr) {
        return NoMarkerWritten;
    }
    const uint32_t end = cut & ~uint32_t(3);
    const uint32_t at = end == 0 ? 0 : FindMarker(edited, end);
    return at < end ? at : NoMarkerWritten;
}
