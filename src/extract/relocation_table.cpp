#include "extract/relocation_table.h"

#include "extract/coff.h"
#include "extract/object_image.h"
#include "run/console.h"
#include "run/files.h"
#include "run/messages.h"

namespace {

// Ends the run unless the symbol with this index is one of the section at its offset 0: the one
// kind of target a load-address fix-up serves.
void CheckSymbol(uint32_t index, uint32_t sectionNumber) {
    if (index >= ReadU32(FileHeader::NumberOfSymbols)) {
        FailWithMessage(MessageDamaged);
    }
    const uint32_t symbol =
        RecordOffset(ReadU32(FileHeader::PointerToSymbolTable), index, IMAGE_SIZEOF_SYMBOL);
    // SectionNumber is signed: 0 is an external symbol, -1 an absolute one, -2 a debug one.
    // None of them may pass for a section number, whatever n is.
    const int32_t section = static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber));
    // The name and the storage class are not looked at: any symbol of the section at its
    // offset 0 (the section's own, or a label at its start) serves as its base.
    if (section != static_cast<int32_t>(sectionNumber) || ReadU32(symbol + Symbol::Value) != 0) {
        FailWithMessage(MessageBadRelocation);
    }
}

}  // namespace

void BuildRelocationTable(FlatSection flat, HANDLE relocFile) {
    // The 16-bit count is used as it stands: the format's overflow convention for sections with
    // more relocations than it can count is not applied.
    const uint32_t count = ReadU16(flat.header + SectionHeader::NumberOfRelocations);
    const uint32_t records = ReadU32(flat.header + SectionHeader::PointerToRelocations);
    RequireInObject(records, count * IMAGE_SIZEOF_RELOCATION);

    // Every relocation is checked before the table is built, so that the table, which is built
    // over the records in place, can never change a symbol that a later check would read.
    // Assemblers make nearly every relocation against the same symbol (the section's own), and
    // nothing changes the object while it is checked, so a symbol is checked only when it is not
    // the one the record before named.
    unsigned char* const area = ObjectImage + records;  // in the image: count is not 0
    uint32_t checked = 0;  // the index the record before named; the first record has none
    for (const unsigned char* record = area; record != area + count * IMAGE_SIZEOF_RELOCATION;
         record += IMAGE_SIZEOF_RELOCATION) {
        const uint32_t index = LoadU32(record + Relocation::SymbolTableIndex);
        if (record == area || index != checked) {
            CheckSymbol(index, flat.number);
            checked = index;
        }
        if (LoadU16(record + Relocation::Type) != IMAGE_REL_I386_DIR32) {
            FailWithMessage(MessageBadRelocation);
        }
    }

    // Entry i goes to 4 * i, where the records up to i have been read already; the end value
    // at 4 * count still lies within the 10 * count bytes of the records.
    for (uint32_t i = 0; i < count; ++i) {
        StoreU32(area + 4 * i,
                 LoadU32(area + i * IMAGE_SIZEOF_RELOCATION + Relocation::VirtualAddress));
    }
    StoreU32(area + 4 * count, RelocationTableEnd);
    WriteOutput(relocFile, area, 4 * (count + 1));
}
