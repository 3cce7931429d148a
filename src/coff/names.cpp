// SPDX-License-Identifier: MIT
#include "coff/names.h"

#include "coff/coff.h"
#include "object/object_image.h"

namespace {

// The string table entry at this offset from the table's start: NUL-terminated, within the
// table's stated size and the file.
NameRange StringTableEntry(uint32_t entry) {
    const uint32_t symbols = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    // The string table follows the last symbol record.
    if (count > ObjectImageSize / IMAGE_SIZEOF_SYMBOL) {
        return NoName;
    }
    const uint32_t records = count * IMAGE_SIZEOF_SYMBOL;
    if (!InObject(symbols, records) || !InObject(symbols + records, StringTableSizeField)) {
        return NoName;
    }
    const uint32_t table = symbols + records;
    // An entry begins after the size field, which counts itself.
    if (entry < StringTableSizeField) {
        return NoName;
    }
    return TableEntry(table, ReadU32(table), entry);
}

}  // namespace

NameRange SymbolName(uint32_t symbol) {
    if (!InObject(symbol, IMAGE_SIZEOF_SYMBOL)) {
        return NoName;
    }
    if (ReadU32(symbol + Symbol::Name) == 0) {
        return StringTableEntry(ReadU32(symbol + Symbol::Name + Symbol::LongNameOffset));
    }
    return BoundedName(symbol + Symbol::Name, IMAGE_SIZEOF_SHORT_NAME);
}

NameRange SectionName(uint32_t header) {
    const NameRange name = BoundedName(header + SectionHeader::Name, IMAGE_SIZEOF_SHORT_NAME);
    if (!name.found || name.length < 2 || ObjectImage[name.offset] != LongSectionNameMark) {
        return name;
    }
    uint32_t entry = 0;
    for (uint32_t i = 1; i < name.length; ++i) {
        const unsigned char digit = ObjectImage[name.offset + i];
        if (digit < '0' || digit > '9') {
            return name;  // not a long name after all: shown as it stands
        }
        entry = entry * 10 + (digit - '0');  // at most seven digits: no overflow
    }
    return StringTableEntry(entry);
}

bool SectionHeaderOf(uint32_t number, uint32_t* header) {
    if (!InObject(0, IMAGE_SIZEOF_FILE_HEADER) || number == 0 ||
        number > ReadU16(FileHeader::NumberOfSections)) {
        return false;
    }
    const uint32_t table = IMAGE_SIZEOF_FILE_HEADER + ReadU16(FileHeader::SizeOfOptionalHeader);
    return RecordInObject(table, number - 1, IMAGE_SIZEOF_SECTION_HEADER, header);
}

uint32_t SectionAlignment(uint32_t header) {
    if (!InObject(header, IMAGE_SIZEOF_SECTION_HEADER)) {
        return 0;
    }
    const uint32_t code =
        (ReadU32(header + SectionHeader::Characteristics) & IMAGE_SCN_ALIGN_MASK) >>
        IMAGE_SCN_ALIGN_SHIFT;
    // 1 asks for 1 byte, 2 for 2, up to 14 for 8192; 0 and 15 ask for nothing the format names.
    return code == 0 || code == 15 ? 0 : uint32_t(1) << (code - 1);
}

SymbolWalk WalkSymbols() {
    return SymbolWalk{ReadU32(FileHeader::PointerToSymbolTable),
                      ReadU32(FileHeader::NumberOfSymbols),
                      0,
                      0,
                      0,
                      false};
}

bool NextSymbol(SymbolWalk* walk) {
    if (walk->outside || walk->next >= walk->count) {
        return false;
    }
    uint32_t record;
    if (!RecordInObject(walk->table, walk->next, IMAGE_SIZEOF_SYMBOL, &record)) {
        walk->outside = true;
        return false;
    }
    walk->index = walk->next;
    walk->record = record;
    walk->next = walk->index + 1 + ObjectImage[record + Symbol::NumberOfAuxSymbols];
    return true;
}
