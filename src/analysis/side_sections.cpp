// SPDX-License-Identifier: MIT
#include "analysis/side_sections.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "object/names.h"
#include "object/object_image.h"

namespace {

// GCC names each section of its LTO bytecode with this prefix, in COFF as in ELF.
const char LtoPrefix[] = ".gnu.lto_";

// The sections that start code runs before (or after) the entry: GCC's and clang's for MinGW
// (.ctors and .dtors, with a priority after a dot), the ELF names some producers keep, and the
// MSVC runtime's tables (.CRT$XC* and .CRT$XI* run before, .CRT$XP* and .CRT$XT* after), where
// clang for MSVC targets puts a constructor.
const char* const ConstructorPrefixes[] = {".ctors",  ".dtors",  ".init_array", ".fini_array",
                                           ".CRT$XC", ".CRT$XI", ".CRT$XP",     ".CRT$XT"};

bool HoldsConstructors(NameRange name) {
    for (const char* prefix : ConstructorPrefixes) {
        if (NameBegins(name, prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace

SideSections FindSideSections() {
    SideSections found{0, 0, 0};
    if (!InObject(0, IMAGE_SIZEOF_FILE_HEADER)) {
        return found;
    }
    const uint32_t sections = ReadU16(FileHeader::NumberOfSections);
    for (uint32_t number = 1; number <= sections; ++number) {
        uint32_t header;
        if (!SectionHeaderOf(number, &header)) {
            break;
        }
        const NameRange name = SectionName(header);
        if (NameBegins(name, LtoPrefix)) {
            found.firstLto = found.ltoSections == 0 ? number : found.firstLto;
            ++found.ltoSections;
        } else if (found.constructors == 0 && HoldsConstructors(name) &&
                   ReadU32(header + SectionHeader::SizeOfRawData) != 0) {
            found.constructors = number;
        }
    }
    return found;
}
