// SPDX-License-Identifier: MIT
#include "analysis/object_kind.h"

#include "coff/coff.h"
#include "elf/elf.h"
#include "elf/reader.h"
#include "object/object_image.h"

namespace {

// Whether the file begins with these bytes.
bool BeginsWith(const char* text, uint32_t length) {
    // A file shorter than the text fails here, so the loop below reads no byte past the file's
    // end.
    if (!InObject(0, length)) {
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) {
        if (ObjectImage[i] != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The first match wins. Signatures are tried before the COFF machine values, since COFF has no
// signature, only a 16-bit number at its start.
ObjectKindFacts IdentifyObject() {
    // The array ends in a zero byte that the file need not hold, so the calls pass sizeof - 1: 8
    // bytes here, 2 for "MZ".
    static const char archive[] = "!<arch>\n";
    static const char image[] = "MZ";
    ObjectKindFacts facts{KindUnknown, 0};
    if (IsElf()) {
        facts.machine = InObject(ElfHeader::Machine, 2) ? ReadU16(ElfHeader::Machine) : 0;
        if (IsElf32I386()) {
            facts.kind = KindElf32I386;
        } else if (InObject(EI_CLASS, 1) && ObjectImage[EI_CLASS] == ELFCLASS64) {
            // The class alone decides, whatever the machine; facts.machine tells such files apart.
            facts.kind = KindElf64;
        } else {
            facts.kind = KindElfOther;
        }
    } else if (BeginsWith(archive, sizeof archive - 1)) {
        facts.kind = KindArchive;
    } else if (BeginsWith(image, sizeof image - 1)) {
        facts.kind = KindPeImage;
    } else if (InObject(FileHeader::Machine, 2) &&
               ReadU16(FileHeader::Machine) == IMAGE_FILE_MACHINE_I386) {
        facts.kind = KindCoffI386;
    } else if (InObject(FileHeader::Machine, 2) &&
               ReadU16(FileHeader::Machine) == IMAGE_FILE_MACHINE_AMD64) {
        facts.kind = KindCoffX8664;
    }
    return facts;
}
