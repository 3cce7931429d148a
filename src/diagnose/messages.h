// SPDX-License-Identifier: MIT
// Every text the companions print in their one-line diagnostics about an object: the reasons and
// hints of the refused relocations of COFF and ELF objects, the damage they find, what keeps an
// ELF object from being folded, and what to do with files that are no object of a served
// target. peltrax-fold and peltrax-check print the same; each is a piece of a line, and both
// manual pages name every one (tests/package/manual.sh).
#pragma once

#include "analysis/fold_plan.h"

// The reason and hint of a refused COFF relocation, after "TYPE against 'SYMBOL' (WHERE): ", one
// for each CoffReason; the narrow ones stand around the field's width.
inline constexpr char CoffNarrowAbsoluteText[] =
    "-bit absolute address: the table lists 32-bit "
    "fields, to each of which a placer adds the "
    "address, so it cannot fix this one; refer to "
    "the target by a 32-bit address (dd label, mov "
    "eax, label)";
inline constexpr char CoffNarrowRelativeText[] =
    "-bit relative reference, which only a linker resolves; refer to the label by a 32-bit "
    "displacement (call, jmp near)";
inline constexpr char CoffNarrowBefore[] = "a ";
inline constexpr char DamagedSymbolText[] = "the object is damaged; make it anew";
inline constexpr char AbsoluteSymbolText[] =
    "an absolute symbol is no address in the image; use its value as a constant (NASM: equ; GNU "
    "as: .set)";
inline constexpr char CoffDebugSymbolText[] =
    "a debug symbol has no address; build .flat without debugging information";
inline constexpr char CoffNoSuchSectionText[] =
    "the symbol names a section the object does not have; the object is malformed";
inline constexpr char HelperTextBefore[] = "a compiler runtime helper, outside .flat; ";
inline constexpr char CoffDllImportText[] =
    "the pointer of a DLL import, which a hosted header declares (dllimport): an image has no "
    "import table; build freestanding, without the system's headers, or define the function "
    "inside .flat";
inline constexpr char CoffFloatConstantText[] =
    "a floating-point constant that clang for i686-pc-windows-msvc puts in a COMDAT section of "
    "its own; merged by ld -r, it gives the whole of .flat the COMDAT mark; compile with -target "
    "i686-w64-windows-gnu, which puts constants in .rdata without it, then merge with flat.ld";
inline constexpr char CoffOtherSectionText[] =
    "the target is in another section, which the image does not hold; put it into .flat (NASM: "
    "section .flat; GNU as: .section .flat; C: merge the sections with the linker script "
    "flat.ld, then peltrax-fold)";
inline constexpr char CoffSiblingBefore[] = "defined in ";
inline constexpr char CoffSiblingText[] =
    ", a sibling object: link the objects together first (ld -r -T flat.ld), then peltrax-fold";
inline constexpr char CoffUnderscoreInObject[] = "the object defines it as '";
inline constexpr char CoffUnderscoreSibling[] = " defines it as '";
inline constexpr char CoffUnderscoreHint[] =
    "': 32-bit COFF spells C names with a leading underscore; spell the name as the C compiler "
    "does (NASM: extern with the underscore, or nasm --prefix _)";
inline constexpr char CoffCommonText[] =
    "a common symbol (.comm; C with -fcommon), which the linker allocates: merge with ld -r -T "
    "flat.ld, which allocates it inside .flat, or define it there (int counter = 0; or compile "
    "with -fno-common)";
inline constexpr char CoffWeakDefaultText[] =
    "a weak symbol (IMAGE_SYM_CLASS_WEAK_EXTERNAL) whose default is defined inside .flat; "
    "peltrax-fold points the reference at the default, as a linker does";
inline constexpr char CoffWeakText[] =
    "a weak symbol (IMAGE_SYM_CLASS_WEAK_EXTERNAL), whose definition or default a linker picks, "
    "and none has run; define it inside .flat, or link the objects with ld -r first";
inline constexpr char CoffExternalText[] =
    "the target is defined outside the object; reach outside code through a table of pointers "
    "that the loader fills, or an address it passes in";
inline constexpr char CoffRelativeText[] =
    "a relative reference inside .flat, left for a linker (LLVM and GCC leave calls so, ld -r "
    "the calls between files); peltrax-fold resolves it";
inline constexpr char CoffImageRelativeText[] =
    "an image-relative address (unwind tables, exception data) has no meaning in a flat image; "
    "compile with -fno-asynchronous-unwind-tables";
inline constexpr char CoffNotAbsoluteText[] =
    "only 32-bit absolute addresses can be placed; refer to the label by a 32-bit address (dd "
    "label, mov eax, label)";
inline constexpr char CoffMergedSectionBefore[] =
    "the symbol of a section that ld -r merged into "
    ".flat at ";
inline constexpr char CoffMergedSectionText[] =
    ", not of .flat's start (ld -r refers to each merged section so); peltrax-fold points it at "
    "the start";
inline constexpr char CoffLabelText[] =
    "the reference names a label, not the section's start, as LLVM's assembler and ld -r make "
    "them; peltrax-fold points it at the start (or, for assembly, use NASM or GNU as, which "
    "refer to the section)";
inline constexpr char CoffCountRecordText[] =
    "the first record of the overflow form, which holds the count of records, not a field: NASM "
    "and GNU as write that form for 65,535 relocations and more, which the converter does not "
    "read; peltrax-fold makes the count plain when at most 65,535 remain, or keep to 65,534 "
    "absolute references";

// The hints for a compiler runtime helper, after HelperTextBefore.
inline constexpr char HelperStackProbeText[] =
    "the compiler probes the stack in frames of 4 KiB or more: compile with -mno-stack-arg-probe "
    "(GCC, clang), or keep frames smaller";
inline constexpr char HelperStackProtectorText[] =
    "the stack protector checks each frame against a guard of the runtime: compile with "
    "-fno-stack-protector (GCC, clang; /GS- for clang-cl)";
inline constexpr char HelperDivisionText[] =
    "64-bit division, remainder, multiplication or shifts on a 32-bit target call a helper: "
    "avoid them, or define the helper inside .flat";
inline constexpr char HelperMemoryText[] =
    "the compiler calls memcpy, memset, memmove or memcmp for copies and clears of structures and "
    "arrays, even with -ffreestanding: define them inside .flat";

// Where a refused COFF relocation's symbol is, in the parentheses of its line.
inline constexpr char CoffWhereCommon[] = "common, ";
inline constexpr char CoffWhereWeak[] = "weak external";
inline constexpr char CoffWhereExternal[] = "external";
inline constexpr char CoffWhereAbsolute[] = "absolute";
inline constexpr char CoffWhereDebug[] = "debug";
inline constexpr char CoffWhereNoSection[] = "section number ";
inline constexpr char CoffWherePastTable[] = " of the table";
// What a relocation against GNU as's index -1 is against, after "TYPE against ".
inline constexpr char CoffFixedAddressTarget[] =
    "an absolute address (symbol index 0xffffffff, as GNU as writes one)";
inline constexpr char CoffWhereOutside[] = ", outside the file of ";
inline constexpr char CoffWherePast4GiB[] = " reaching past 4 GiB";
inline constexpr char CoffTypeUnnamed[] = "relocation type ";
inline constexpr char CoffTypeGnuForm[] = " (GNU as's ";
inline constexpr char CoffTypeGnuAbsolute[] = "-bit absolute)";
inline constexpr char CoffTypeGnuRelative[] = "-bit relative)";

// What the fold and the checker find damaged in a COFF object, after "FILE: ".
inline constexpr char DamageSymbolIndexNames[] = " names symbol ";
inline constexpr char DamagePastThe[] = ", past the ";
inline constexpr char DamageEnd[] = ": the object is damaged";
inline constexpr char DamageFileHeader[] = "the file header";
inline constexpr char DamageSectionHeader[] = "the header of section ";
inline constexpr char DamageFlatData[] = "the data of .flat";
inline constexpr char DamageFlatRelocations[] = "the relocation records of .flat";
inline constexpr char DamageSymbolRecordOf[] = "the symbol record that relocation ";
inline constexpr char DamageSymbolRecordNames[] = " names";
inline constexpr char DamagePast4GiB[] = "an offset reaching past 4 GiB";
inline constexpr char DamageLiesOutside[] = ") lies outside the file of ";
inline constexpr char DamageLieOutside[] = ") lie outside the file of ";
inline constexpr char DamageFieldOf[] = "the field of relocation ";
inline constexpr char DamageFieldNotData[] =
    " is not 4 bytes of the section's data apart from the object's headers, relocations and "
    "symbols: the object is damaged";
inline constexpr char DamageLayoutText[] =
    "the headers, the .flat relocations and the symbol table overlap one another: the object is "
    "damaged";
inline constexpr char DamageDataText[] =
    "the data of .flat lies over its relocation records or the headers, which the fold rewrites: "
    "the object is damaged";
inline constexpr char DamageAuxiliaryText[] =
    ", an auxiliary record of the symbol before it, not a symbol: the object is damaged";
inline constexpr char FieldOverMarkerText[] = "the 4-byte field overlaps the cut marker at .flat+";
inline constexpr char FieldOverMarkerHint[] =
    ", which a fix-up would change: keep the marker apart from any address";
inline constexpr char NameOutsideText[] = "(a name outside the file)";
inline constexpr char DamageNothing[] = "nothing";

// What the checker finds of the cut and of the table's fields, after the place.
inline constexpr char MisplacedMarkerText[] = "the cut marker '2CUT' stands at ";
inline constexpr char MisplacedMarkerHint[] =
    ", not at a multiple of 4, and the cut takes no other: the image holds it and all that "
    "follows it; put align 4 (GNU as: .balign 4) before it";
inline constexpr char MarkerAtStartText[] =
    "the cut marker stands at the section's start: the image is empty and leaves out what "
    "follows the marker (";
inline constexpr char MarkerAtStartHint[] =
    "); put the code before it (a linker script must place input .flat sections before the "
    "marker, as flat.ld does)";
inline constexpr char FieldHoldsText[] = "field holds ";
inline constexpr char FieldPastCutText[] = ", past the cut at ";
inline constexpr char FieldPastCutHint[] =
    ": it points into data the image leaves out; keep what it points to before the marker";
inline constexpr char FieldAfterCutText[] = "field at or after the cut at ";
inline constexpr char FieldAfterEndText[] = "field at or after the image's end at ";
inline constexpr char FieldAfterCutHint[] =
    ": a placer refuses the table; keep absolute references before the marker (data the "
    "compiler places after it, too)";
inline constexpr char FieldStraddlesText[] = "field straddles the image's end at ";
inline constexpr char FieldStraddlesHint[] =
    ": a placer refuses the table; keep the whole field before the marker";
inline constexpr char FieldTwiceText[] = "field listed twice: placing adds the address to it twice";
inline constexpr char FieldOverlapsText[] = "field overlaps the field at ";
inline constexpr char FieldOverlapsHint[] = ": placing adds the address into both";
inline constexpr char FieldSharesBytesText[] =
    "the relative field shares bytes with an absolute field, to which a placer adds the "
    "address: its resolved bytes would depend on where the image is placed; keep the fields "
    "apart";

// What keeps the fold from writing an object whose fix-ups write the cut marker's value, after
// "peltrax-fold refuses the object: " (the checker) or "not folded: " (the fold).
inline constexpr char MarkerWrittenText[] = "the fix-ups write the cut marker's value at .flat+";
inline constexpr char MarkerWrittenInside[] = ", inside the image of ";
inline constexpr char MarkerWrittenHint[] =
    ": the folded image would end there; keep that value out of the fields";

// What a file that is no COFF object of the converter's is, after "  " in the checker's report.
inline constexpr char KindTextElf32[] =
    "an ELF32 i386 relocatable object: peltrax reads COFF; peltrax-fold INPUT OUTPUT writes the "
    "COFF object peltrax takes";
inline constexpr char KindTextElfX8664[] =
    "an ELF64 x86-64 relocatable object: peltrax64 reads COFF; peltrax-fold INPUT OUTPUT writes "
    "the COFF object peltrax64 takes";
inline constexpr char KindTextCoffX8664[] =
    "an x86-64 COFF object (machine 0x8664, as nasm -f win64 makes): peltrax64 converts it; "
    "peltrax takes i386 objects (nasm -f win32)";
inline constexpr char KindTextCoffI386[] =
    "an i386 COFF object (machine 0x14c, as nasm -f win32 makes): peltrax converts it; "
    "peltrax64 takes x86-64 objects (nasm -f win64)";
inline constexpr char KindTextElfX32[] =
    "an ELF32 x86-64 object (the x32 ABI, gcc -mx32), which no converter serves: build for "
    "x86-64 (gcc -m64) or for i386 (gcc -m32), then peltrax-fold";
inline constexpr char KindTextElfOther[] =
    "an ELF file that is no little-endian i386 or x86-64 object, machine ";
inline constexpr char KindTextElfOtherHint[] =
    ": build for i386 (nasm -f elf32, as --32, gcc -m32) or x86-64 (nasm -f elf64, as --64, "
    "gcc), then peltrax-fold";
inline constexpr char KindTextArchive[] =
    "an archive (!<arch>), not an object: take the object out of it (ar x) and give that";
inline constexpr char KindTextPeImage[] =
    "a PE image (MZ), a linked program or library: an object is needed, the one the linker "
    "was given";
inline constexpr char KindTextUnknown[] = "not an object file";
inline constexpr char KindTextEmpty[] = "an empty file, of no bytes: not an object file";
inline constexpr char KindTextFolder[] = "a folder, not a file: name the object in it";
inline constexpr char KindTextBitcode[] =
    "LLVM bitcode (clang -flto), not an object file: compile without -flto";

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
    "it with ld -m elf_i386 -r -d --force-group-allocation -T flat-elf.ld";
inline constexpr char ElfRelaText[] = "the relocations of .flat are in an SHT_RELA section, ";
inline constexpr char ElfRelaHint[] =
    ", which i386 objects do not use and peltrax-fold does not read";
inline constexpr char ElfManyText[] = "more than one SHT_REL section relocates .flat (";
inline constexpr char ElfManyHint[] =
    " too), which peltrax-fold does not read; merge them with ld -m elf_i386 -r";
// That the object is GCC's LTO bytecode, in either format: the first section, how many more,
// then the hint.
inline constexpr char LtoText[] = "the object holds GCC's LTO bytecode (";
inline constexpr char LtoMore[] = " and ";
inline constexpr char LtoHint[] =
    "), not machine code: compile without -flto, or with -ffat-lto-objects, whose objects hold "
    "machine code too";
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
inline constexpr char ElfDamagedRelocationTargetText[] =
    "the header of a relocation section whose sh_info names no section";

// Where a refused relocation's symbol is, in the parentheses of its line.
inline constexpr char ElfWhereUndefined[] = "undefined";
inline constexpr char ElfWhereWeakUndefined[] = "weak undefined";
inline constexpr char ElfWhereAbsolute[] = "absolute";
inline constexpr char ElfWhereCommon[] = "common";
inline constexpr char ElfWhereNoSection[] = "section index ";
inline constexpr char ElfWherePastTable[] = " of the table";

// The reason and hint of a refused relocation, after its parentheses.
inline constexpr char ElfUndefinedText[] =
    "the symbol is undefined in the object; reach outside code through a table of pointers "
    "that the loader fills, or link the object that defines it with ld -m elf_i386 -r first";
inline constexpr char ElfOtherSectionText[] =
    "the target is in another section, which the image does not hold; merge the sections into "
    ".flat with the ELF linker script flat-elf.ld (ld -m elf_i386 -r -d --force-group-allocation "
    "-T flat-elf.ld), or put it "
    "into .flat (NASM: section .flat; GNU as: .section .flat)";
inline constexpr char ElfCommonText[] =
    "a common symbol has no place yet; merge with flat-elf.ld and GNU ld's -d (ld -m elf_i386 -r "
    "-d --force-group-allocation -T flat-elf.ld), which makes common symbols data of .flat, or "
    "compile with -fno-common";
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
// That constructors will not run, in either format, after "FILE: ": the section, its size, then
// the hint.
inline constexpr char ConstructorsText[] = "the object has constructors or destructors (";
inline constexpr char ConstructorsHint[] =
    "), which no start code runs in a flat image: call the set-up from the entry";
inline constexpr char ElfGroupMemberText[] =
    "the target is in a member of a section group (COMDAT: C++ templates and inline statics, "
    "GCC's target_clones resolvers), which ld -r keeps apart from .flat; merge the objects with "
    "ld -m elf_i386 -r -d --force-group-allocation -T flat-elf.ld";
// A relative call or jump to a fixed address, in either format.
inline constexpr char FixedAddressText[] =
    "a relative call or jump to a fixed address, which moves with the image and names no "
    "symbol to define: reach the address through a register or a pointer (mov eax, 0x1234; "
    "call eax)";
inline constexpr char ElfIfuncText[] =
    "the target is an IFUNC (STT_GNU_IFUNC), which a linker calls through a table that the "
    "loader fills with what its resolver returns, and the image has no such table; call the "
    "implementation you mean directly, not through the ifunc attribute";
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

// An object too large to read: its size and the limit (a stream's size is not known), what .flat
// takes of it where its header says, and what to do, in both companions.
inline constexpr char TooLargeBytes[] = " bytes";
inline constexpr char TooLargeFlat[] = " (.flat ";
inline constexpr char TooLargeFlatOf[] = " of them)";
inline constexpr char TooLargeLimit[] = "more than the 2,000,000 bytes peltrax reads";
inline constexpr char TooLargeHint[] =
    "a merge with flat.ld or flat-elf.ld makes zeroed data (.bss, COMMON) bytes of the file, so a "
    "large static array makes it too large; take such a buffer from the loader (a pointer it "
    "hands the entry) instead, and leave out what the image does not need, such as debugging "
    "information (strip --strip-debug)";
static_assert(ObjectImageSize == 2000000, "the texts name the limit");

// The texts of the x86-64 target where its tools and its table differ from the i386 one's: its
// table lists 64-bit fields, its scripts are flat64.ld and flat-elf64.ld, its ELF linker's
// emulation elf_x86_64, and its ELF relocations SHT_RELA records.
inline constexpr char CoffNarrowAbsoluteText64[] =
    "-bit absolute address: the table lists 64-bit fields, and a 32-bit field cannot hold an "
    "address above 4 GiB; reach the target RIP-relative (NASM: default rel; GCC: -fpie) or by "
    "a 64-bit address (dq label, mov rax, label; GCC: -mcmodel=large)";
inline constexpr char CoffNotAbsoluteText64[] =
    "only 64-bit absolute addresses can be placed; refer to the label by a 64-bit address (dq "
    "label, mov rax, label)";
inline constexpr char CoffOtherSectionText64[] =
    "the target is in another section, which the image does not hold; put it into .flat (NASM: "
    "section .flat; GNU as: .section .flat; C: merge the sections with the linker script "
    "flat64.ld, then peltrax-fold)";
inline constexpr char CoffSiblingText64[] =
    ", a sibling object: link the objects together first (ld -r -T flat64.ld), then peltrax-fold";
inline constexpr char CoffCommonText64[] =
    "a common symbol (.comm; C with -fcommon), which the linker allocates: merge with ld -r -T "
    "flat64.ld, which allocates it inside .flat, or define it there (int counter = 0; or compile "
    "with -fno-common)";
inline constexpr char ElfNotRelocatableText64[] = "an ELF64 x86-64 file of e_type ";
inline constexpr char ElfNoFlatText64[] =
    "no section is named .flat: put the code into .flat (NASM: section .flat; GNU as: .section "
    ".flat; C: merge the sections with the ELF linker script flat-elf64.ld)";
inline constexpr char ElfGroupText64[] =
    ".flat is a member of a section group (SHF_GROUP), which peltrax-fold does not read; merge "
    "it with ld -m elf_x86_64 -r -d --force-group-allocation -T flat-elf64.ld";
inline constexpr char ElfRelaText64[] = "the relocations of .flat are in an SHT_REL section, ";
inline constexpr char ElfRelaHint64[] =
    ", which x86-64 objects do not use and peltrax-fold does not read";
inline constexpr char ElfManyText64[] = "more than one SHT_RELA section relocates .flat (";
inline constexpr char ElfManyHint64[] =
    " too), which peltrax-fold does not read; merge them with ld -m elf_x86_64 -r";
inline constexpr char ElfUndefinedText64[] =
    "the symbol is undefined in the object; reach outside code through a table of pointers "
    "that the loader fills, or link the object that defines it with ld -m elf_x86_64 -r first";
inline constexpr char ElfOtherSectionText64[] =
    "the target is in another section, which the image does not hold; merge the sections into "
    ".flat with the ELF linker script flat-elf64.ld (ld -m elf_x86_64 -r -d "
    "--force-group-allocation -T flat-elf64.ld), or put it into .flat (NASM: section .flat; GNU "
    "as: .section .flat)";
inline constexpr char ElfCommonText64[] =
    "a common symbol has no place yet; merge with flat-elf64.ld and GNU ld's -d (ld -m "
    "elf_x86_64 -r -d --force-group-allocation -T flat-elf64.ld), which makes common symbols "
    "data of .flat, or compile with -fno-common";
inline constexpr char ElfPicText64[] =
    "a GOT or PLT relocation: code reaches the symbol through a table the image does not have; "
    "for a symbol of the blob, compile with -fpie and hidden visibility (-fvisibility=hidden), "
    "which reach it RIP-relative; reach outside code through a table of pointers that the "
    "loader fills";
inline constexpr char ElfNarrowText64[] =
    "an absolute field of 32 bits or fewer, which cannot hold an address above 4 GiB, where the "
    "table lists 64-bit fields; reach the target RIP-relative (NASM: default rel; GCC and clang: "
    "-fpie) or by a 64-bit address (dq label, mov rax, label; -mcmodel=large)";
inline constexpr char ElfGroupMemberText64[] =
    "the target is in a member of a section group (COMDAT: C++ templates and inline statics, "
    "GCC's target_clones resolvers), which ld -r keeps apart from .flat; merge the objects with "
    "ld -m elf_x86_64 -r -d --force-group-allocation -T flat-elf64.ld";

// The texts of each target that differ, in the order of TargetId.
struct TargetTexts {
    const char* converter;  // the program that converts its COFF objects
    const char* elfObject;  // what its ELF objects are
    const char* coffNarrowAbsolute;
    const char* coffNotAbsolute;
    const char* coffOtherSection;
    const char* coffSibling;
    const char* coffCommon;
    const char* elfNotRelocatable;
    const char* elfNoFlat;
    const char* elfGroup;
    const char* elfRela;
    const char* elfRelaHint;
    const char* elfMany;
    const char* elfManyHint;
    const char* elfUndefined;
    const char* elfOtherSection;
    const char* elfCommon;
    const char* elfPic;
    const char* elfNarrow;
    const char* elfGroupMember;
};
inline constexpr TargetTexts TextsOfTargets[] = {
    {"peltrax",           "ELF32 i386",          CoffNarrowAbsoluteText,
     CoffNotAbsoluteText, CoffOtherSectionText,  CoffSiblingText,
     CoffCommonText,      ElfNotRelocatableText, ElfNoFlatText,
     ElfGroupText,        ElfRelaText,           ElfRelaHint,
     ElfManyText,         ElfManyHint,           ElfUndefinedText,
     ElfOtherSectionText, ElfCommonText,         ElfPicText,
     ElfNarrowText,       ElfGroupMemberText},
    {"peltrax64",           "ELF64 x86-64",          CoffNarrowAbsoluteText64,
     CoffNotAbsoluteText64, CoffOtherSectionText64,  CoffSiblingText64,
     CoffCommonText64,      ElfNotRelocatableText64, ElfNoFlatText64,
     ElfGroupText64,        ElfRelaText64,           ElfRelaHint64,
     ElfManyText64,         ElfManyHint64,           ElfUndefinedText64,
     ElfOtherSectionText64, ElfCommonText64,         ElfPicText64,
     ElfNarrowText64,       ElfGroupMemberText64},
};
static_assert(sizeof TextsOfTargets / sizeof TextsOfTargets[0] == TargetCount);

// The texts of a target; the i386 ones for an index past the table.
inline constexpr const TargetTexts& TextsOf(const Target& target) {
    return TextsOfTargets[target.id < TargetCount ? target.id : TargetIdI386];
}
