// SPDX-License-Identifier: MIT
#include "analysis/analysis.h"
#include "coff/coff.h"
#include "object/object_image.h"

FlatSection FindFlatSection(TargetId target, Finding* finding, Damage* damage) {
    // Only the machine value decides whether this is an object the tool takes: neither the
    // characteristics nor the optional header are looked at, so linked images pass too. A file
    // too short to hold the value is no object either.
    if (!InObject(FileHeader::Machine, 2) ||
        ReadU16(FileHeader::Machine) != TargetOf(target).coffMachine) {
        *finding = FindingNotCoff;
        return FlatSection{0, 0, target};
    }
    if (!InObject(0, IMAGE_SIZEOF_FILE_HEADER)) {
        *finding = FindingDamaged;
        *damage = Damage{DamagedFileHeader, 0, IMAGE_SIZEOF_FILE_HEADER, 0};
        return FlatSection{0, 0, target};
    }
    const uint32_t sections = ReadU16(FileHeader::NumberOfSections);
    const uint32_t table = IMAGE_SIZEOF_FILE_HEADER + ReadU16(FileHeader::SizeOfOptionalHeader);
    // The first match wins, and no header after it is read. The name is compared over all eight
    // bytes, so ".FLAT" or ".flat2" do not match, and a long name in the string table ("/4") is
    // never resolved.
    for (uint32_t number = 1; number <= sections; ++number) {
        uint32_t header;
        if (!RecordInObject(table, number - 1, IMAGE_SIZEOF_SECTION_HEADER, &header)) {
            *finding = FindingDamaged;
            *damage =
                Damage{DamagedSectionTable, table + (number - 1) * IMAGE_SIZEOF_SECTION_HEADER,
                       IMAGE_SIZEOF_SECTION_HEADER, 0};
            return FlatSection{0, 0, target};
        }
        if (ReadU32(header + SectionHeader::Name) == FlatNameLow &&
            ReadU32(header + SectionHeader::Name + 4) == FlatNameHigh) {
            return FlatSection{header, static_cast<uint16_t>(number), target};
        }
    }
    *finding = FindingNoFlatSection;
    return FlatSection{0, 0, target};
}
