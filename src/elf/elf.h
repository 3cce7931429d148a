// SPDX-License-Identifier: MIT
// src/elf/: the ELF format, constants and the reader; includes object/ (doc/design.md).
// The ELF relocatable object format, of both classes, as far as the tool reads it: record sizes,
// field offsets within each record and the values it compares with, under the format's published
// names (the System V ABI and its i386 and x86-64 supplements). Records are read by offset with the
// little-endian helpers of object_image.h, never through a structure laid over the bytes. No code
// here.
#pragma once

#include <stdint.h>

// e_ident: the magic number, the class, the byte order.
inline constexpr uint32_t EI_NIDENT = 16;
inline constexpr uint32_t ElfMagic = 0x7F | 'E' << 8 | 'L' << 16 | uint32_t('F') << 24;
inline constexpr uint32_t EI_CLASS = 4;
inline constexpr uint32_t EI_DATA = 5;
inline constexpr unsigned char ELFCLASS32 = 1;
inline constexpr unsigned char ELFCLASS64 = 2;
inline constexpr unsigned char ELFDATA2LSB = 1;
static_assert(ElfMagic == 0x464C457F);

// e_type and e_machine.
inline constexpr uint16_t ET_REL = 1;
inline constexpr uint16_t ET_EXEC = 2;
inline constexpr uint16_t ET_DYN = 3;
inline constexpr uint16_t EM_386 = 3;
inline constexpr uint16_t EM_X86_64 = 62;

// Section header indexes with a meaning of their own.
inline constexpr uint16_t SHN_UNDEF = 0;
inline constexpr uint16_t SHN_LORESERVE = 0xFF00;
inline constexpr uint16_t SHN_ABS = 0xFFF1;
inline constexpr uint16_t SHN_COMMON = 0xFFF2;
inline constexpr uint16_t SHN_XINDEX = 0xFFFF;

// Section types and flags the tool reads.
inline constexpr uint32_t SHT_SYMTAB = 2;
inline constexpr uint32_t SHT_STRTAB = 3;
inline constexpr uint32_t SHT_RELA = 4;
inline constexpr uint32_t SHT_NOBITS = 8;
inline constexpr uint32_t SHT_REL = 9;
inline constexpr uint32_t SHT_INIT_ARRAY = 14;
inline constexpr uint32_t SHT_FINI_ARRAY = 15;
inline constexpr uint32_t SHT_PREINIT_ARRAY = 16;
inline constexpr uint32_t SHF_WRITE = 0x1;
inline constexpr uint32_t SHF_EXECINSTR = 0x4;
inline constexpr uint32_t SHF_GROUP = 0x200;
static_assert(SHT_REL == 9 && SHT_RELA == 4 && SHT_NOBITS == 8);

// Symbol binding and type, the two halves of st_info.
inline constexpr unsigned char STB_LOCAL = 0;
inline constexpr unsigned char STB_WEAK = 2;
inline constexpr unsigned char STT_FUNC = 2;
inline constexpr unsigned char STT_SECTION = 3;
inline constexpr unsigned char STT_FILE = 4;
inline constexpr unsigned char STT_GNU_IFUNC = 10;

// The relocation types of the i386 supplement, by their published names.
inline constexpr unsigned char R_386_NONE = 0;
inline constexpr unsigned char R_386_32 = 1;
inline constexpr unsigned char R_386_PC32 = 2;
inline constexpr unsigned char R_386_GOT32 = 3;
inline constexpr unsigned char R_386_PLT32 = 4;
inline constexpr unsigned char R_386_COPY = 5;
inline constexpr unsigned char R_386_GLOB_DAT = 6;
inline constexpr unsigned char R_386_JMP_SLOT = 7;
inline constexpr unsigned char R_386_RELATIVE = 8;
inline constexpr unsigned char R_386_GOTOFF = 9;
inline constexpr unsigned char R_386_GOTPC = 10;
inline constexpr unsigned char R_386_32PLT = 11;
inline constexpr unsigned char R_386_TLS_TPOFF = 14;
inline constexpr unsigned char R_386_TLS_IE = 15;
inline constexpr unsigned char R_386_TLS_GOTIE = 16;
inline constexpr unsigned char R_386_TLS_LE = 17;
inline constexpr unsigned char R_386_TLS_GD = 18;
inline constexpr unsigned char R_386_TLS_LDM = 19;
inline constexpr unsigned char R_386_16 = 20;
inline constexpr unsigned char R_386_PC16 = 21;
inline constexpr unsigned char R_386_8 = 22;
inline constexpr unsigned char R_386_PC8 = 23;
inline constexpr unsigned char R_386_TLS_GD_32 = 24;
inline constexpr unsigned char R_386_TLS_GD_PUSH = 25;
inline constexpr unsigned char R_386_TLS_GD_CALL = 26;
inline constexpr unsigned char R_386_TLS_GD_POP = 27;
inline constexpr unsigned char R_386_TLS_LDM_32 = 28;
inline constexpr unsigned char R_386_TLS_LDM_PUSH = 29;
inline constexpr unsigned char R_386_TLS_LDM_CALL = 30;
inline constexpr unsigned char R_386_TLS_LDM_POP = 31;
inline constexpr unsigned char R_386_TLS_LDO_32 = 32;
inline constexpr unsigned char R_386_TLS_IE_32 = 33;
inline constexpr unsigned char R_386_TLS_LE_32 = 34;
inline constexpr unsigned char R_386_TLS_DTPMOD32 = 35;
inline constexpr unsigned char R_386_TLS_DTPOFF32 = 36;
inline constexpr unsigned char R_386_TLS_TPOFF32 = 37;
inline constexpr unsigned char R_386_SIZE32 = 38;
inline constexpr unsigned char R_386_TLS_GOTDESC = 39;
inline constexpr unsigned char R_386_TLS_DESC_CALL = 40;
inline constexpr unsigned char R_386_TLS_DESC = 41;
inline constexpr unsigned char R_386_IRELATIVE = 42;
inline constexpr unsigned char R_386_GOT32X = 43;
static_assert(R_386_32 == 1 && R_386_PC32 == 2 && R_386_PLT32 == 4 && R_386_16 == 20 &&
              R_386_GOT32X == 43);

// The relocation types of the x86-64 supplement, by their published names.
inline constexpr unsigned char R_X86_64_NONE = 0;
inline constexpr unsigned char R_X86_64_64 = 1;
inline constexpr unsigned char R_X86_64_PC32 = 2;
inline constexpr unsigned char R_X86_64_GOT32 = 3;
inline constexpr unsigned char R_X86_64_PLT32 = 4;
inline constexpr unsigned char R_X86_64_COPY = 5;
inline constexpr unsigned char R_X86_64_GLOB_DAT = 6;
inline constexpr unsigned char R_X86_64_JUMP_SLOT = 7;
inline constexpr unsigned char R_X86_64_RELATIVE = 8;
inline constexpr unsigned char R_X86_64_GOTPCREL = 9;
inline constexpr unsigned char R_X86_64_32 = 10;
inline constexpr unsigned char R_X86_64_32S = 11;
inline constexpr unsigned char R_X86_64_16 = 12;
inline constexpr unsigned char R_X86_64_PC16 = 13;
inline constexpr unsigned char R_X86_64_8 = 14;
inline constexpr unsigned char R_X86_64_PC8 = 15;
inline constexpr unsigned char R_X86_64_DTPMOD64 = 16;
inline constexpr unsigned char R_X86_64_DTPOFF64 = 17;
inline constexpr unsigned char R_X86_64_TPOFF64 = 18;
inline constexpr unsigned char R_X86_64_TLSGD = 19;
inline constexpr unsigned char R_X86_64_TLSLD = 20;
inline constexpr unsigned char R_X86_64_DTPOFF32 = 21;
inline constexpr unsigned char R_X86_64_GOTTPOFF = 22;
inline constexpr unsigned char R_X86_64_TPOFF32 = 23;
inline constexpr unsigned char R_X86_64_PC64 = 24;
inline constexpr unsigned char R_X86_64_GOTOFF64 = 25;
inline constexpr unsigned char R_X86_64_GOTPC32 = 26;
inline constexpr unsigned char R_X86_64_GOT64 = 27;
inline constexpr unsigned char R_X86_64_GOTPCREL64 = 28;
inline constexpr unsigned char R_X86_64_GOTPC64 = 29;
inline constexpr unsigned char R_X86_64_GOTPLT64 = 30;
inline constexpr unsigned char R_X86_64_PLTOFF64 = 31;
inline constexpr unsigned char R_X86_64_SIZE32 = 32;
inline constexpr unsigned char R_X86_64_SIZE64 = 33;
inline constexpr unsigned char R_X86_64_GOTPC32_TLSDESC = 34;
inline constexpr unsigned char R_X86_64_TLSDESC_CALL = 35;
inline constexpr unsigned char R_X86_64_TLSDESC = 36;
inline constexpr unsigned char R_X86_64_IRELATIVE = 37;
inline constexpr unsigned char R_X86_64_RELATIVE64 = 38;
inline constexpr unsigned char R_X86_64_PC32_BND = 39;
inline constexpr unsigned char R_X86_64_PLT32_BND = 40;
inline constexpr unsigned char R_X86_64_GOTPCRELX = 41;
inline constexpr unsigned char R_X86_64_REX_GOTPCRELX = 42;
static_assert(R_X86_64_64 == 1 && R_X86_64_PC32 == 2 && R_X86_64_32 == 10 && R_X86_64_PC64 == 24 &&
              R_X86_64_IRELATIVE == 37 && R_X86_64_REX_GOTPCRELX == 42);

inline constexpr uint32_t ELF32_SIZEOF_EHDR = 52;
inline constexpr uint32_t ELF32_SIZEOF_SHDR = 40;
inline constexpr uint32_t ELF32_SIZEOF_SYM = 16;
inline constexpr uint32_t ELF32_SIZEOF_REL = 8;
inline constexpr uint32_t ELF32_SIZEOF_RELA = 12;
static_assert(ELF32_SIZEOF_EHDR == 52 && ELF32_SIZEOF_SHDR == 40 && ELF32_SIZEOF_SYM == 16);

// Elf32_Ehdr, at offset 0 of the file.
namespace ElfHeader {
inline constexpr uint32_t Type = 16;               // u16
inline constexpr uint32_t Machine = 18;            // u16
inline constexpr uint32_t Version = 20;            // u32
inline constexpr uint32_t SectionHeaders = 32;     // u32 e_shoff
inline constexpr uint32_t SectionHeaderSize = 46;  // u16 e_shentsize
inline constexpr uint32_t SectionCount = 48;       // u16 e_shnum
inline constexpr uint32_t SectionNameTable = 50;   // u16 e_shstrndx
static_assert(SectionNameTable + 2 == ELF32_SIZEOF_EHDR);
}  // namespace ElfHeader

// Elf32_Shdr; sections are numbered from 0, the first one null.
namespace ElfSection {
inline constexpr uint32_t Name = 0;           // u32: offset in the section name table
inline constexpr uint32_t Type = 4;           // u32
inline constexpr uint32_t Flags = 8;          // u32
inline constexpr uint32_t Offset = 16;        // u32
inline constexpr uint32_t Size = 20;          // u32
inline constexpr uint32_t Link = 24;          // u32
inline constexpr uint32_t Info = 28;          // u32: for SHT_REL, the section relocated
inline constexpr uint32_t AddressAlign = 32;  // u32
inline constexpr uint32_t EntrySize = 36;     // u32
static_assert(EntrySize + 4 == ELF32_SIZEOF_SHDR);
}  // namespace ElfSection

// Elf32_Sym.
namespace ElfSymbol {
inline constexpr uint32_t Name = 0;      // u32: offset in the string table
inline constexpr uint32_t Value = 4;     // u32: in an ET_REL object, the offset in its section
inline constexpr uint32_t Size = 8;      // u32
inline constexpr uint32_t Info = 12;     // u8: binding << 4 | type
inline constexpr uint32_t Other = 13;    // u8
inline constexpr uint32_t Section = 14;  // u16
static_assert(Section + 2 == ELF32_SIZEOF_SYM);
}  // namespace ElfSymbol

// Elf32_Rel: no addend of its own, the field holds it.
namespace ElfRel {
inline constexpr uint32_t Offset = 0;  // u32: the field's offset in the section
inline constexpr uint32_t Info = 4;    // u32: symbol index << 8 | type
static_assert(Info + 4 == ELF32_SIZEOF_REL);
}  // namespace ElfRel

// Elf32_Rela: the addend in the record.
namespace ElfRela {
inline constexpr uint32_t Offset = 0;  // u32
inline constexpr uint32_t Info = 4;    // u32
inline constexpr uint32_t Addend = 8;  // i32
static_assert(Addend + 4 == ELF32_SIZEOF_RELA && Info == ElfRel::Info);
}  // namespace ElfRela

// ELF64: the same records with fields of 64 bits where addresses, offsets and sizes stand, and
// the symbol's fields in another order. The reader decodes either class at its edge.
inline constexpr uint32_t ELF64_SIZEOF_EHDR = 64;
inline constexpr uint32_t ELF64_SIZEOF_SHDR = 64;
inline constexpr uint32_t ELF64_SIZEOF_SYM = 24;
inline constexpr uint32_t ELF64_SIZEOF_REL = 16;
inline constexpr uint32_t ELF64_SIZEOF_RELA = 24;

// Elf64_Ehdr: e_type and e_machine where Elf32_Ehdr has them.
namespace Elf64Header {
inline constexpr uint32_t SectionHeaders = 40;     // u64 e_shoff
inline constexpr uint32_t SectionHeaderSize = 58;  // u16 e_shentsize
inline constexpr uint32_t SectionCount = 60;       // u16 e_shnum
inline constexpr uint32_t SectionNameTable = 62;   // u16 e_shstrndx
static_assert(SectionNameTable + 2 == ELF64_SIZEOF_EHDR);
}  // namespace Elf64Header

// Elf64_Shdr.
namespace Elf64Section {
inline constexpr uint32_t Name = 0;           // u32
inline constexpr uint32_t Type = 4;           // u32
inline constexpr uint32_t Flags = 8;          // u64
inline constexpr uint32_t Offset = 24;        // u64
inline constexpr uint32_t Size = 32;          // u64
inline constexpr uint32_t Link = 40;          // u32
inline constexpr uint32_t Info = 44;          // u32
inline constexpr uint32_t AddressAlign = 48;  // u64
inline constexpr uint32_t EntrySize = 56;     // u64
static_assert(EntrySize + 8 == ELF64_SIZEOF_SHDR);
}  // namespace Elf64Section

// Elf64_Sym: st_info, st_other and st_shndx before the value.
namespace Elf64Symbol {
inline constexpr uint32_t Name = 0;     // u32
inline constexpr uint32_t Info = 4;     // u8
inline constexpr uint32_t Other = 5;    // u8
inline constexpr uint32_t Section = 6;  // u16
inline constexpr uint32_t Value = 8;    // u64
inline constexpr uint32_t Size = 16;    // u64
static_assert(Size + 8 == ELF64_SIZEOF_SYM);
}  // namespace Elf64Symbol

// Elf64_Rela: r_info holds the symbol index in its high 32 bits, the type in its low ones.
namespace Elf64Rela {
inline constexpr uint32_t Offset = 0;   // u64
inline constexpr uint32_t Info = 8;     // u64
inline constexpr uint32_t Addend = 16;  // i64
static_assert(Addend + 8 == ELF64_SIZEOF_RELA && Info + 8 == ELF64_SIZEOF_REL);
}  // namespace Elf64Rela

// The largest alignment a COFF section can ask for (IMAGE_SCN_ALIGN_8192BYTES).
inline constexpr uint32_t ElfLargestCoffAlignment = 8192;
