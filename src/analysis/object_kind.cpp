// SPDX-License-Identifier: MIT
#include "analysis/object_kind.h"

#include "coff/coff.h"
#include "elf/elf.h"
#include "elf/reader.h"
#include "object/names.h"
#include "object/object_image.h"

namespace {

// LLVM bitcode begins "BC" 0xC0 0xDE; wrapped (as Darwin's tools wrap it), with 0x0B17C0DE.
constexpr uint32_t LlvmBitcodeMagic = 'B' | 'C' << 8 | 0xC0 << 16 | uint32_t(0xDE) << 24;
constexpr uint32_t LlvmWrapperMagic = 0x0B17C0DE;

}  // namespace

ObjectKindFacts IdentifyObject() {
    static const char archive[] = "!<arch>\n";
    static const char image[] = "MZ";
    ObjectKindFacts facts{KindUnknown, 0, nullptr};
    if (ObjectSize == 0) {
        facts.kind = KindEmpty;
        return facts;
    }
    const uint16_t coffMachine =
        InObject(FileHeader::Machine, 2) ? ReadU16(FileHeader::Machine) : 0;
    if (IsElf()) {
        facts.machine = InObject(ElfHeader::Machine, 2) ? ReadU16(ElfHeader::Machine) : 0;
        if (IsElf32() && TargetOfElfMachine(ELFCLASS32, ElfMachine()) == &TargetI386) {
            facts.kind = KindElf32I386;
            facts.target = &TargetI386;
        } else if (InObject(EI_CLASS, 1) && ObjectImage[EI_CLASS] == ELFCLASS64) {
            facts.kind = KindElf64;
        } else {
            facts.kind = KindElfOther;
        }
    } else if (NameBegins(BoundedName(0, sizeof archive - 1), archive)) {
        facts.kind = KindArchive;
    } else if (NameBegins(BoundedName(0, sizeof image - 1), image)) {
        facts.kind = KindPeImage;
    } else if (InObject(0, 4) &&
               (ReadU32(0) == LlvmBitcodeMagic || ReadU32(0) == LlvmWrapperMagic)) {
        facts.kind = KindBitcode;
    } else if (TargetOfCoffMachine(coffMachine) == &TargetI386) {
        facts.kind = KindCoffI386;
        facts.target = &TargetI386;
    } else if (coffMachine == IMAGE_FILE_MACHINE_AMD64) {
        facts.kind = KindCoffX8664;
    }
    return facts;
}
