// SPDX-License-Identifier: MIT
#include "check/siblings.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "common/text.h"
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
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t symbol;
        if (!RecordInObject(table, index, IMAGE_SIZEOF_SYMBOL, &symbol)) {
            return;
        }
        // Without the signed cast, 0xFFFF (absolute) would read as 65535 and pass the test for a
        // real section; as -1 it fails.
        const int32_t section = static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber));
        const NameRange name = SymbolName(symbol);
        if (section > 0 && ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_EXTERNAL &&
            name.found) {
            // NameUsed never exceeds NameBytes, so the subtraction cannot wrap. The first name
            // that does not fit ends this object's pass; entries already made stay.
            if (EntryCount == NameCount || NameBytes - NameUsed < name.length) {
                return;
            }
            for (uint32_t i = 0; i < name.length; ++i) {
                Names[NameUsed + i] = ObjectImage[name.offset + i];
            }
            Entries[EntryCount++] = Entry{NameUsed, name.length, file};
            NameUsed += name.length;
        }
        // Auxiliary records follow their symbol; the index stays far below 2^32.
        index += ObjectImage[symbol + Symbol::NumberOfAuxSymbols];
    }
}

const char* SiblingDefining(uint32_t symbol, const char* self) {
    const NameRange name = SymbolName(symbol);
    if (!name.found) {
        return nullptr;
    }
    for (uint32_t e = 0; e < EntryCount; ++e) {
        const Entry& entry = Entries[e];
        // An object's own definitions do not count, and unequal lengths rule out a match on a mere
        // prefix.
        if (entry.length != name.length || SameText(entry.file, self)) {
            continue;
        }
        uint32_t i = 0;
        while (i < name.length && Names[entry.offset + i] == ObjectImage[name.offset + i]) {
            ++i;
        }
        // When several files define the name, the one noted first is returned.
        if (i == name.length) {
            return entry.file;
        }
    }
    return nullptr;
}
