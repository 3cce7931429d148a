// SPDX-License-Identifier: MIT
// Every text the companions print about an ELF object, and about a file that is no i386 COFF
// object: the reasons and hints of the refused relocations, what keeps an ELF object from being
// folded, and what to do with other files. peltrax-fold and peltrax-check print the same; each
// is a piece of a line, and peltrax-fold(1) names every one (tests/package/manual.sh).
#pragma once

#include "analysis/fold_plan.h"

// What a file that is no i386 COFF object is, after "  " in the checker's report.
inline constexpr char KindTextElf32[] =
    "an ELF32 i386 relocatable object: peltrax reads COFF; peltrax-fold INPUT OUTPUT writes the "
    "COFF object peltrax takes";
inline constexpr char KindTextCoffX8664[] =
    "an x86-64 COFF object (machine 0x8664, as nasm -f win64 makes): assemble for 32 bits "
    "(nasm -f win32)";
inline constexpr char KindTextElf64[] =
    "an ELF64 object: build for 32-bit i386 (nasm -f elf32, as --32, gcc -m32), then "
    "peltrax-fold";
inline constexpr char KindTextElfOther[] =
    "an ELF file that is no little-endian i386 object, machine ";
inline constexpr char KindTextElfOtherHint[] =
    ": build for 32-bit i386 (nasm -f elf32, as --32, gcc -m32), then peltrax-fold";
inline constexpr char KindTextArchive[] =
    "an archive (!<arch>), not an object: take the object out of it (ar x) and give that";
inline constexpr char KindTextPeImage[] =
    "a PE image (MZ), a linked program or library: an object is needed, the one the linker "
    "was given";
inline constexpr char KindTextUnknown[] = "not an object file";

// What keeps an ELF object from being folded as a whole.
inline constexpr char ElfNotRelocatableText[] = "an ELF32 i386 file of e_type ";
inline constexpr char ElfNotRelocatableHint[] =
    ", not a relocatable object (ET_REL): give the object that the compiler or assembler made "
    "(-c), not a linked program";
inline constexpr char ElfExtendedText[] =
    "the object numbers its sections in the extended form (65,280 sections or more), which "
    "peltrax-fold does not read";
inline constexpr char ElfNoFlatText[] =
    "no section is named .flat: put the code into .flat (NASM: section .flat; GNU as: .section "
    ".flat; C: merge the sections with the ELF linker script flat-elf.ld)";
inline constexpr char ElfNoDataText[] =
    ".flat is SHT_NOBITS: a size but no bytes in the file, which peltrax refuses as holding no "
    "data";
inline constexpr char ElfGroupText[] =
    ".flat is a member of a section group (SHF_GROUP), which peltrax-fold does not read; merge "
    "it with ld -m elf_i386 -r -T flat-elf.ld";
inline constexpr char ElfRelaText[] = "the relocations of .flat are in an SHT_RELA section, ";
inline constexpr char ElfRelaHint[] =
    ", which i386 objects do not use and peltrax-fold does not read";
inline constexpr char ElfManyText[] = "more than one SHT_REL section relocates .flat (";
inline constexpr char ElfManyHint[] =
    " too), which peltrax-fold does not read; merge them with ld -m elf_i386 -r";
inline constexpr char ElfAlignmentText[] = ".flat asks for an alignment of ";
inline constexpr char ElfAlignmentHint[] =
    ", no power of two or more than the 8,192 bytes a COFF section can ask for";
inline constexpr char ElfDamagedLies[] = " lies outside the file of ";
inline constexpr char ElfDamagedOrNot[] = ", or is not what it must be";
inline constexpr char ElfDamagedEnd[] = ": the object is damaged";
inline constexpr char ElfDamagedHeaderText[] = "the ELF header";
inline constexpr char ElfDamagedSectionTableText[] = "the section header table";
inline constexpr char ElfDamagedNameTableText[] = "the section name table";
inline constexpr char ElfDamagedFlatDataText[] = "the data of .flat";
inline constexpr char ElfDamagedRelocationsText[] = "the relocation records of .flat";
inline constexpr char ElfDamagedSymbolTableText[] = "the symbol table or its string table";

// Where a refused relocation's symbol is, in the parentheses of its line.
inline constexpr char ElfWhereUndefined[] = "undefined";
inline constexpr char ElfWhereAbsolute[] = "absolute";
inline constexpr char ElfWhereCommon[] = "common";
inline constexpr char ElfWhereNoSection[] = "section index ";
inline constexpr char ElfWherePastTable[] = " of the table";

// The reason and hint of a refused relocation, after its parentheses.
inline constexpr char ElfHelperText[] = "a compiler runtime helper, outside .flat; ";
inline constexpr char ElfUndefinedText[] =
    "the symbol is undefined in the object; reach outside code through a table of pointers "
    "that the loader fills, or link the object that defines it with ld -m elf_i386 -r first";
inline constexpr char ElfOtherSectionText[] =
    "the target is in another section, which the image does not hold; merge the sections into "
    ".flat with the ELF linker script flat-elf.ld (ld -m elf_i386 -r -T flat-elf.ld), or put it "
    "into .flat (NASM: section .flat; GNU as: .section .flat)";
inline constexpr char ElfAbsoluteText[] =
    "an absolute symbol is no address in the image; use its value as a constant (NASM: equ; GNU "
    "as: .set)";
inline constexpr char ElfCommonText[] =
    "a common symbol has no place yet; merge with flat-elf.ld, which makes common symbols data "
    "of .flat, or compile with -fno-common";
inline constexpr char ElfNoSectionText[] =
    "the symbol names a section the object does not have, or a reserved index peltrax-fold does "
    "not know; the object is malformed";
inline constexpr char ElfPicText[] =
    "a GOT or PIC relocation: position-independent code reaches its data through a table the "
    "image does not have; compile with -fno-pic (many distributions' GCC makes PIC by default)";
inline constexpr char ElfTlsText[] =
    "thread-local storage needs a thread pointer that a flat image does not have; make the "
    "variable plain, and compile with -fno-pic";
inline constexpr char ElfNarrowText[] =
    "a 16-bit or 8-bit field, which a table of 32-bit fields cannot fix; refer to the label by "
    "a 32-bit address (dd label, mov eax, label)";
inline constexpr char ElfLinkedText[] =
    "a relocation of linked programs, not of objects; give the object that the compiler or "
    "assembler made";
inline constexpr char ElfUnknownTypeText[] =
    "a kind of relocation that peltrax-fold does not serve: no load-address fix-up does";
inline constexpr char ElfDamagedSymbolText[] = "the object is damaged; make it anew";
inline constexpr char ElfFieldOutsideText[] =
    "the 4-byte field does not lie within the bytes of .flat: the object is damaged";
inline constexpr char ElfTypeUnnamed[] = "relocation type ";

// What keeps peltrax-fold from folding an object whose every relocation it would serve: the fold
// ends its refusal with them ("INPUT: not folded: ..."), and the checker tells them as facts of
// the section (check/messages.h).
inline constexpr char FoldTooManyText[] =
    " relocations would remain, more than the 65,535 that a section's count holds for peltrax; "
    "split the code or its references";
inline constexpr char FoldNoRoomText[] =
    "no symbol of .flat stands at the section's start, and none can be added: ";
inline constexpr const char* FoldRoomReason(SymbolRoom room) {
    switch (room) {
    case RoomObjectTooLarge:
        return "the folded object would be larger than the 2,000,000 bytes peltrax reads";
    case RoomTableOutside:
        return "the symbol table or a section header does not lie in the file";
    case RoomAuxiliaryRunsOn:
        return "the last symbol's auxiliary records run past the end of the symbol table";
    case RoomDataAfterTable:
        return "section data, relocations or line numbers follow the symbol table";
    case RoomFound:
    case RoomToAdd:
        break;
    }
    return "";
}
inline constexpr char FoldElfTooLargeText[] =
    "the COFF object would be larger than the 2,000,000 bytes peltrax reads";
