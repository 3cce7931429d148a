// SPDX-License-Identifier: MIT
#include "check/siblings.h"

#include "analysis/reasons.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "common/text.h"
#include "object/names.h"
#include "object/object_image.h"

namespace {

// Room for the names of a few large objects; the run goes on without what does not fit.
constexpr uint32_t NameBytes = 1 << 18;
constexpr uint32_t NameCount = 1 << 14;

// Names lie end to end without terminators: after "_run" and "_stop", the second entry has offset
// 4 and length 5, and NameUsed is 9.
unsigned char Names[NameBytes];
uint32_t NameUsed;
// Holds the caller's pointer, not a copy of the path, so that string must outlive the table.
struct Entry {
    uint32_t offset;  // in Names
    uint32_t length;
    const char* file;
};
Entry Entries[NameCount];
uint32_t EntryCount;

}  // namespace

void NoteSiblingSymbols(const char* file) {
    for (SymbolWalk walk = WalkSymbols(); NextSymbol(&walk);) {
        const uint32_t symbol = walk.record;
        const int32_t section = static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber));
        const NameRange name = SymbolName(symbol);
        if (section > 0 && ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_EXTERNAL &&
            name.found) {
            if (EntryCount == NameCount || NameBytes - NameUsed < name.length) {
                return;
            }
            for (uint32_t i = 0; i < name.length; ++i) {
                Names[NameUsed + i] = ObjectImage[name.offset + i];
            }
            Entries[EntryCount++] = Entry{NameUsed, name.length, file};
            NameUsed += name.length;
        }
    }
}

const char* SiblingDefining(uint32_t symbol, const char* self) {
    const NameRange name = SymbolName(symbol);
    if (!name.found) {
        return nullptr;
    }
    for (uint32_t e = 0; e < EntryCount; ++e) {
        const Entry& entry = Entries[e];
        if (entry.length != name.length || SameText(entry.file, self)) {
            continue;
        }
        if (SameBytes(Names + entry.offset, ObjectImage + name.offset, name.length)) {
            return entry.file;
        }
    }
    return nullptr;
}

const char* SiblingDefiningOtherSpelling(uint32_t symbol, const char* self) {
    const NameRange name = SymbolName(symbol);
    for (uint32_t e = 0; name.found && e < EntryCount; ++e) {
        const Entry& entry = Entries[e];
        if (!SameText(entry.file, self) &&
            OtherSpelling(name, Names + entry.offset, entry.length)) {
            return entry.file;
        }
    }
    return nullptr;
}
