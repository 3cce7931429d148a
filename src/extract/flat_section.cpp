#include "extract/flat_section.h"

#include "extract/coff.h"
#include "extract/object_image.h"
#include "run/console.h"
#include "run/messages.h"

FlatSection FindFlatSection() {
    // Only the machine value decides whether this is an object the tool takes: neither the
    // characteristics nor the optional header are looked at, so linked images pass too.
    if (ReadU16(FileHeader::Machine) != IMAGE_FILE_MACHINE_I386) {
        FailWithMessage(MessageNotCoff);
    }
    RequireInObject(0, IMAGE_SIZEOF_FILE_HEADER);
    const uint32_t sections = ReadU16(FileHeader::NumberOfSections);
    const uint32_t table = IMAGE_SIZEOF_FILE_HEADER + ReadU16(FileHeader::SizeOfOptionalHeader);
    // The first match wins, and no header after it is read. The name is compared over all eight
    // bytes, so ".FLAT" or ".flat2" do not match, and a long name in the string table ("/4") is
    // never resolved.
    for (uint32_t number = 1; number <= sections; ++number) {
        const uint32_t header = RecordOffset(table, number - 1, IMAGE_SIZEOF_SECTION_HEADER);
        if (ReadU32(header + SectionHeader::Name) == FlatNameLow &&
            ReadU32(header + SectionHeader::Name + 4) == FlatNameHigh) {
            return FlatSection{header, number};
        }
    }
    FailWithMessage(MessageNoFlatSection);
}
