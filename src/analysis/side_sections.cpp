// SPDX-License-Identifier: MIT
#include "analysis/side_sections.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "object/names.h"
#include "object/object_image.h"

namespace {

// The sections that start code runs before (or after) the entry: GCC's and clang's for MinGW
// (.ctors and .dtors, with a priority after a dot), the ELF names some producers keep, and the
// MSVC runtime's tables (.CRT$XC* and .CRT$XI* run before, .CRT$XP* and .CRT$XT* after), where
// clang for MSVC targets puts a constructor.
const char* const ConstructorPrefixes[] = {".ctors",  ".dtors",  ".init_array", ".fini_array",
                                           ".CRT$XC", ".CRT$XI", ".CRT$XP",     ".CRT$XT"};

// Whether the symbol table holds GCC's mark of a slim LTO object, as it stands or with the
// leading underscore of i386 COFF's C names.
bool MarkedSlim() {
    constexpr uint32_t length = sizeof GccLtoSlimMark - 1;
    const auto* mark = reinterpret_cast<const unsigned char*>(GccLtoSlimMark);
    for (SymbolWalk walk = WalkSymbols(); NextSymbol(&walk);) {
        const NameRange name = SymbolName(walk.record);
        if (NameIs(name, GccLtoSlimMark) ||
            (name.found && name.length == length + 1 && ObjectImage[name.offset] == '_' &&
             SameBytes(ObjectImage + name.offset + 1, mark, length))) {
            return true;
        }
    }
    return false;
}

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
        if (NameBegins(name, GccLtoSectionPrefix)) {
            found.firstLto = found.ltoSections == 0 ? number : found.firstLto;
            ++found.ltoSections;
        } else if (found.constructors == 0 && HoldsConstructors(name) &&
                   ReadU32(header + SectionHeader::SizeOfRawData) != 0) {
            found.constructors = number;
        }
    }
    // The bytecode of a fat object stands beside its machine code, which is read as any other.
    if (found.ltoSections != 0 && !MarkedSlim()) {
        found.ltoSections = 0;
        found.firstLto = 0;
    }
    return found;
}
