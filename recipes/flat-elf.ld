/* Merges the sections that ELF compilers and assemblers make into one section .flat, for
 * peltrax, as recipes/flat.ld does for COFF objects:
 *
 *   ld -m elf_i386 -r --force-group-allocation -T flat-elf.ld -o blob.o entry.o steps.o data.o
 *   peltrax-fold blob.o blob.obj && peltrax blob.obj blob.bin blob.rel
 *
 * The entry comes first, at the image's start: put it in the section .text.entry (GCC, clang:
 * __attribute__((section(".text.entry")))). Then the input .flat sections (assembly written for
 * peltrax), code, constant data, data and zeroed data, so that all of it is in the image (a
 * loader that places the image gives no zeroed data of its own), common symbols made data too,
 * and then the cut marker "2CUT", at a multiple of 4, where peltrax cuts the image. Unwind
 * tables, notes, debugging information and the like are dropped: nothing in an image reads them.
 * A section of another name stays beside .flat, and peltrax-fold names each reference to it. */
OUTPUT_FORMAT(elf32-i386)
FORCE_COMMON_ALLOCATION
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
    *(.eh_frame .note .note.* .comment .debug* .llvm_addrsig)
  }
}
