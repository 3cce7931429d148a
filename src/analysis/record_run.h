// SPDX-License-Identifier: MIT
// The one fast path over COFF relocation records: a run of records that name the same symbol
// with the same type, taken four a step. The converter's scan builds its table entries in it, and
// the fold's plan and the checker's report walk the records the converter took with it, so that
// each is held against one plain model (tests/fuzz).
#pragma once

#include <stdint.h>

#include "coff/coff.h"
#include "flat/flat.h"
#include "object/object_image.h"

// The SymbolTableIndex and Type a record must hold to be part of a run, as one value: the bytes
// from the record's offset 4, as TakeRun loads them.
inline uint64_t TakenRecord(uint32_t symbolIndex, uint16_t type) {
    static_assert(Relocation::Type == Relocation::SymbolTableIndex + 4);
    return symbolIndex | uint64_t(type) << 32;
}

// Takes the records from *record on, four a step, while each of them names the symbol and has the
// type of `taken` and the step ends at or before `stop`: the fast test reads a record's
// SymbolTableIndex and Type with one 8-byte load at offset 4, whose last two bytes belong to the
// next record and are masked off, so `stop` must leave a record after every step: at most the
// fourth record before the last. With build, each record taken is replaced by its entry of the
// table, at *entry. Leaves both where it stopped; the records before *record are taken.
//
// On x86-64 each call gets a copy of its own, with the test of `build` gone from the loop; other
// targets, the 32-bit Windows program among them, keep one copy, and their size.
#if defined(__x86_64__)
__attribute__((always_inline)) inline
#else
__attribute__((noinline)) inline
#endif
    void
    TakeRun(const unsigned char** record, unsigned char** entry, const unsigned char* stop,
            uint64_t taken, bool build) {
    static_assert(Relocation::VirtualAddress == 0);
    const uint64_t indexAndType = 0x0000FFFFFFFFFFFF;
    const unsigned char* from = *record;
    unsigned char* to = *entry;
    constexpr uint32_t RecordSize = IMAGE_SIZEOF_RELOCATION;
    constexpr uint32_t EntrySize = RelocationTableEntrySize;
    for (; from <= stop; from += 4 * RecordSize, to += 4 * EntrySize) {
        const unsigned char* const r = from + Relocation::SymbolTableIndex;
        if ((((LoadU64(r) ^ taken) | (LoadU64(r + RecordSize) ^ taken) |
              (LoadU64(r + 2 * RecordSize) ^ taken) | (LoadU64(r + 3 * RecordSize) ^ taken)) &
             indexAndType) != 0) {
            break;
        }
        if (build) {
            StoreU32(to, LoadU32(from));
            StoreU32(to + EntrySize, LoadU32(from + RecordSize));
            StoreU32(to + 2 * EntrySize, LoadU32(from + 2 * RecordSize));
            StoreU32(to + 3 * EntrySize, LoadU32(from + 3 * RecordSize));
        }
    }
    *record = from;
    *entry = to;
}

// The index past the run of records from `first` (below `end`) that TakeRun takes four a step,
// for a walk that builds nothing: the records from `first` to the returned index all name the
// symbol and have the type of `taken`; the record at the returned index is left to the caller.
// The records from `first` to `end` must lie in the file.
inline uint32_t RunEnd(uint32_t records, uint32_t first, uint32_t end, uint64_t taken) {
    if (end - first <= 4) {
        return first;
    }
    const unsigned char* record = ObjectImage + records + first * IMAGE_SIZEOF_RELOCATION;
    // Nothing is built: the entries only keep pace with the records, within their area.
    unsigned char* unused = ObjectImage + records;
    const unsigned char* const stop =
        ObjectImage + records + (end - 1) * IMAGE_SIZEOF_RELOCATION - 4 * IMAGE_SIZEOF_RELOCATION;
    TakeRun(&record, &unused, stop, taken, false);
    return static_cast<uint32_t>(record - ObjectImage - records) / IMAGE_SIZEOF_RELOCATION;
}
