/* Merges the sections that ELF compilers and assemblers make into one section .flat, for
 * peltrax, as recipes/flat.ld does for COFF objects:
 *
 *   ld -m elf_i386 -r -d --force-group-allocation -T flat-elf.ld -o blob.o entry.o steps.o data.o
 *   ld.lld -m elf_i386 -r -T flat-elf.ld -o blob.o entry.o steps.o data.o
 *   peltrax-fold blob.o blob.obj && peltrax blob.obj blob.bin blob.rel
 *
 * The entry comes first, at the image's start: put it in the section .text.entry (GCC, clang:
 * __attribute__((section(".text.entry")))). Then the input .flat sections (assembly written for
 * peltrax), code, constant data, data and zeroed data, so that all of it is in the image (a
 * loader that places the image gives no zeroed data of its own), common symbols (C's -fcommon,
 * .comm, NASM's common) made data too where the linker allocates them, and then the cut marker
 * "2CUT", at a multiple of 4, where peltrax cuts the image. GNU ld allocates common symbols in a
 * relocatable link when given -d; lld refuses a script that says FORCE_COMMON_ALLOCATION, which
 * is why this one does not, and allocates none (compile with -fno-common, GCC's and clang's
 * default). The lld of Debian 12 (lld 14) has no --force-group-allocation either, and leaves a
 * section group (C++ inline functions and templates) a group. Unwind tables, notes and the like
 * are dropped: nothing in an image reads them. DWARF's sections (-g) stay beside .flat, outside
 * the image, so that peltrax-check and peltrax-fold name the source line of each place they tell
 * of. A section of another name stays beside .flat, and peltrax-fold names each reference to it. */
OUTPUT_FORMAT(elf32-i386)
SECTIONS
{
  .flat :
  {
    *(.text.entry)
    *(.flat)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    LONG(0x54554332)
  }
  /DISCARD/ :
  {
    *(.eh_frame .note .note.* .comment .llvm_addrsig)
  }
}
