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
        // The class and the machine as the identification gives them, whether or not the whole
        // header lies in the file: a header cut short is an object of its target, which its
        // reader finds damaged, not a file of another machine.
        const unsigned char elfClass =
            InObject(EI_DATA, 1) && ObjectImage[EI_DATA] == ELFDATA2LSB ? ObjectImage[EI_CLASS] : 0;
        facts.target = TargetOfElfMachine(elfClass, static_cast<uint16_t>(facts.machine));
        facts.kind = facts.target == &TargetI386                            ? KindElf32I386
                     : facts.target == &TargetAmd64                         ? KindElfX8664
                     : elfClass == ELFCLASS32 && facts.machine == EM_X86_64 ? KindElfX32
                                                                            : KindElfOther;
    } else if (NameBegins(BoundedName(0, sizeof archive - 1), archive)) {
        facts.kind = KindArchive;
    } else if (NameBegins(BoundedName(0, sizeof image - 1), image)) {
        facts.kind = KindPeImage;
    } else if (InObject(0, 4) &&
               (ReadU32(0) == LlvmBitcodeMagic || ReadU32(0) == LlvmWrapperMagic)) {
        facts.kind = KindBitcode;
    } else if (const Target* target = TargetOfCoffMachine(coffMachine)) {
        facts.kind = target == &TargetI386 ? KindCoffI386 : KindCoffX8664;
        facts.target = target;
    }
    return facts;
}
