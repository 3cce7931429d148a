// SPDX-License-Identifier: MIT
// The published names of each target's relocation types, by value, as the lines name a type: the
// texts of the target tables (target/target.h), which only the companions print.
#include "diagnose/type_names.h"

#include "coff/coff.h"

namespace {

// i386 COFF: IMAGE_REL_I386_*, from 0 to IMAGE_REL_I386_REL32; the values between that the
// format does not publish are nullptr.
const char* const I386CoffNames[] = {
    "IMAGE_REL_I386_ABSOLUTE",
    "IMAGE_REL_I386_DIR16",
    "IMAGE_REL_I386_REL16",
    nullptr,
    nullptr,
    nullptr,
    "IMAGE_REL_I386_DIR32",
    "IMAGE_REL_I386_DIR32NB",
    nullptr,
    "IMAGE_REL_I386_SEG12",
    "IMAGE_REL_I386_SECTION",
    "IMAGE_REL_I386_SECREL",
    "IMAGE_REL_I386_TOKEN",
    "IMAGE_REL_I386_SECREL7",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "IMAGE_REL_I386_REL32",
};

// i386 ELF: R_386_*, from 0 to R_386_GOT32X.
const char* const I386ElfNames[] = {
    "R_386_NONE",
    "R_386_32",
    "R_386_PC32",
    "R_386_GOT32",
    "R_386_PLT32",
    "R_386_COPY",
    "R_386_GLOB_DAT",
    "R_386_JMP_SLOT",
    "R_386_RELATIVE",
    "R_386_GOTOFF",
    "R_386_GOTPC",
    "R_386_32PLT",
    nullptr,
    nullptr,
    "R_386_TLS_TPOFF",
    "R_386_TLS_IE",
    "R_386_TLS_GOTIE",
    "R_386_TLS_LE",
    "R_386_TLS_GD",
    "R_386_TLS_LDM",
    "R_386_16",
    "R_386_PC16",
    "R_386_8",
    "R_386_PC8",
    "R_386_TLS_GD_32",
    "R_386_TLS_GD_PUSH",
    "R_386_TLS_GD_CALL",
    "R_386_TLS_GD_POP",
    "R_386_TLS_LDM_32",
    "R_386_TLS_LDM_PUSH",
    "R_386_TLS_LDM_CALL",
    "R_386_TLS_LDM_POP",
    "R_386_TLS_LDO_32",
    "R_386_TLS_IE_32",
    "R_386_TLS_LE_32",
    "R_386_TLS_DTPMOD32",
    "R_386_TLS_DTPOFF32",
    "R_386_TLS_TPOFF32",
    "R_386_SIZE32",
    "R_386_TLS_GOTDESC",
    "R_386_TLS_DESC_CALL",
    "R_386_TLS_DESC",
    "R_386_IRELATIVE",
    "R_386_GOT32X",
};

// AMD64 COFF: IMAGE_REL_AMD64_*, from 0 to IMAGE_REL_AMD64_SSPAN32, every value published.
const char* const Amd64CoffNames[] = {
    "IMAGE_REL_AMD64_ABSOLUTE", "IMAGE_REL_AMD64_ADDR64",  "IMAGE_REL_AMD64_ADDR32",
    "IMAGE_REL_AMD64_ADDR32NB", "IMAGE_REL_AMD64_REL32",   "IMAGE_REL_AMD64_REL32_1",
    "IMAGE_REL_AMD64_REL32_2",  "IMAGE_REL_AMD64_REL32_3", "IMAGE_REL_AMD64_REL32_4",
    "IMAGE_REL_AMD64_REL32_5",  "IMAGE_REL_AMD64_SECTION", "IMAGE_REL_AMD64_SECREL",
    "IMAGE_REL_AMD64_SECREL7",  "IMAGE_REL_AMD64_TOKEN",   "IMAGE_REL_AMD64_SREL32",
    "IMAGE_REL_AMD64_PAIR",     "IMAGE_REL_AMD64_SSPAN32",
};
static_assert(sizeof Amd64CoffNames / sizeof Amd64CoffNames[0] == IMAGE_REL_AMD64_SSPAN32 + 1);

// ELF x86-64: R_X86_64_*, from 0 to R_X86_64_REX_GOTPCRELX, every value published.
const char* const Amd64ElfNames[] = {
    "R_X86_64_NONE",
    "R_X86_64_64",
    "R_X86_64_PC32",
    "R_X86_64_GOT32",
    "R_X86_64_PLT32",
    "R_X86_64_COPY",
    "R_X86_64_GLOB_DAT",
    "R_X86_64_JUMP_SLOT",
    "R_X86_64_RELATIVE",
    "R_X86_64_GOTPCREL",
    "R_X86_64_32",
    "R_X86_64_32S",
    "R_X86_64_16",
    "R_X86_64_PC16",
    "R_X86_64_8",
    "R_X86_64_PC8",
    "R_X86_64_DTPMOD64",
    "R_X86_64_DTPOFF64",
    "R_X86_64_TPOFF64",
    "R_X86_64_TLSGD",
    "R_X86_64_TLSLD",
    "R_X86_64_DTPOFF32",
    "R_X86_64_GOTTPOFF",
    "R_X86_64_TPOFF32",
    "R_X86_64_PC64",
    "R_X86_64_GOTOFF64",
    "R_X86_64_GOTPC32",
    "R_X86_64_GOT64",
    "R_X86_64_GOTPCREL64",
    "R_X86_64_GOTPC64",
    "R_X86_64_GOTPLT64",
    "R_X86_64_PLTOFF64",
    "R_X86_64_SIZE32",
    "R_X86_64_SIZE64",
    "R_X86_64_GOTPC32_TLSDESC",
    "R_X86_64_TLSDESC_CALL",
    "R_X86_64_TLSDESC",
    "R_X86_64_IRELATIVE",
    "R_X86_64_RELATIVE64",
    "R_X86_64_PC32_BND",
    "R_X86_64_PLT32_BND",
    "R_X86_64_GOTPCRELX",
    "R_X86_64_REX_GOTPCRELX",
};
static_assert(sizeof Amd64ElfNames / sizeof Amd64ElfNames[0] == R_X86_64_REX_GOTPCRELX + 1);

struct TargetNames {
    const char* const* coff;
    uint32_t coffCount;
    const char* const* elf;
    uint32_t elfCount;
};

// One entry a target, in the order of TargetId.
const TargetNames Names[] = {
    {I386CoffNames, sizeof I386CoffNames / sizeof I386CoffNames[0], I386ElfNames,
     sizeof I386ElfNames / sizeof I386ElfNames[0]},
    {Amd64CoffNames, sizeof Amd64CoffNames / sizeof Amd64CoffNames[0], Amd64ElfNames,
     sizeof Amd64ElfNames / sizeof Amd64ElfNames[0]},
};
static_assert(sizeof Names / sizeof Names[0] == TargetCount);

}  // namespace

const char* CoffTypeName(const Target& target, uint32_t type) {
    if (target.id >= TargetCount) {
        return nullptr;
    }
    const TargetNames& names = Names[target.id];
    return type < names.coffCount ? names.coff[type] : nullptr;
}

const char* ElfTypeName(const Target& target, uint32_t type) {
    if (target.id >= TargetCount) {
        return nullptr;
    }
    const TargetNames& names = Names[target.id];
    return type < names.elfCount ? names.elf[type] : nullptr;
}
