// SPDX-License-Identifier: MIT
#include "coff/debug_lines.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "object/names.h"
#include "object/object_image.h"

CoffDebugLines FindCoffDebugLines() {
    CoffDebugLines lines{};
    if (!InObject(0, IMAGE_SIZEOF_FILE_HEADER)) {
        return lines;
    }
    const uint32_t count = ReadU16(FileHeader::NumberOfSections);
    for (uint32_t number = 1; number <= count; ++number) {
        uint32_t header;
        if (!SectionHeaderOf(number, &header)) {
            return lines;
        }
        const NameRange name = SectionName(header);
        const uint32_t data = ReadU32(header + SectionHeader::PointerToRawData);
        const uint32_t size = ReadU32(header + SectionHeader::SizeOfRawData);
        if (data == 0 || !InObject(data, size)) {
            continue;
        }
        if (NameIs(name, DebugLineStrSectionName) && lines.stringsNumber == 0) {
            lines.strings = data;
            lines.stringsSize = size;
            lines.stringsNumber = number;
        } else if (NameIs(name, DebugLineSectionName) && lines.linesSize == 0) {
            uint32_t records = ReadU32(header + SectionHeader::PointerToRelocations);
            uint32_t relocations = ReadU16(header + SectionHeader::NumberOfRelocations);
            // The overflow form: the first record counts the records, itself among them.
            if ((ReadU32(header + SectionHeader::Characteristics) & IMAGE_SCN_LNK_NRELOC_OVFL) !=
                    0 &&
                relocations == RelocationCountOverflow &&
                InObject(records, IMAGE_SIZEOF_RELOCATION)) {
                relocations = ReadU32(records + Relocation::VirtualAddress);
                relocations = relocations != 0 ? relocations - 1 : 0;
                records += IMAGE_SIZEOF_RELOCATION;
            }
            if (relocations > ObjectImageSize / IMAGE_SIZEOF_RELOCATION ||
                !InObject(records, relocations * IMAGE_SIZEOF_RELOCATION)) {
                relocations = 0;
            }
            lines.lines = data;
            lines.linesSize = size;
            lines.relocations = relocations != 0 ? records : 0;
            lines.relocationCount = relocations;
        }
    }
    return lines;
}

CoffFieldRelocation CoffDebugLineRelocation(const CoffDebugLines& lines, uint32_t fieldOffset,
                                            uint32_t* hint) {
    CoffFieldRelocation facts{};
    const uint32_t count = lines.relocationCount;
    const uint32_t start = *hint < count ? *hint : 0;
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t index = start + step < count ? start + step : start + step - count;
        uint32_t record;
        if (!RecordInObject(lines.relocations, index, IMAGE_SIZEOF_RELOCATION, &record) ||
            ReadU32(record + Relocation::VirtualAddress) != fieldOffset) {
            continue;
        }
        *hint = index;
        facts.found = true;
        const uint32_t symbolIndex = ReadU32(record + Relocation::SymbolTableIndex);
        uint32_t symbol;
        if (symbolIndex >= ReadU32(FileHeader::NumberOfSymbols) ||
            !RecordInObject(ReadU32(FileHeader::PointerToSymbolTable), symbolIndex,
                            IMAGE_SIZEOF_SYMBOL, &symbol)) {
            return facts;
        }
        facts.symbol = true;
        facts.type = ReadU16(record + Relocation::Type);
        facts.sectionNumber = static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber));
        facts.storageClass = ObjectImage[symbol + Symbol::StorageClass];
        facts.symbolValue = ReadU32(symbol + Symbol::Value);
        return facts;
    }
    return facts;
}
