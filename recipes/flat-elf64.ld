/* Merges the sections that x86-64 ELF compilers and assemblers make into one section .flat, for
 * peltrax64, as recipes/flat-elf.ld does for i386 objects:
 *
 *   ld -m elf_x86_64 -r -d --force-group-allocation -T flat-elf64.ld -o blob.o entry.o steps.o data.o
 *   ld.lld -m elf_x86_64 -r -T flat-elf64.ld -o blob.o entry.o steps.o data.o
 *   peltrax-fold blob.o blob.obj && peltrax64 blob.obj blob.bin blob.rel
 *
 * The entry comes first, at the image's start: put it in the section .text.entry (GCC, clang:
 * __attribute__((section(".text.entry")))). Then the input .flat sections (assembly written for
 * peltrax64), code, constant data, data (the .data.rel.ro sections of position-independent code
 * among them) and zeroed data (with the large sections of -mcmodel=medium: .lrodata, .ldata,
 * .lbss), so that all of it is in the image (a loader that places the image
 * gives no zeroed data of its own), common symbols (C's -fcommon, .comm, NASM's common) made
 * data too where the linker allocates them, and then the cut marker "2CUT", at a multiple of 4,
 * where peltrax64 cuts the image. GNU ld allocates common symbols in a relocatable link when
 * given -d; lld refuses a script that says FORCE_COMMON_ALLOCATION, which is why this one does
 * not, and allocates none (compile with -fno-common, GCC's and clang's default). Unwind tables
 * (.eh_frame), notes (.note.gnu.property, which -fcf-protection makes, among them) and the like
 * are dropped: nothing in an image reads them. Debugging information stays, in sections of its
 * own beside .flat, so that peltrax-check can name the source line of each reference it reports;
 * the image holds none of it. A section of another name stays beside .flat, and peltrax-fold
 * names each reference to it. */
OUTPUT_FORMAT(elf64-x86-64)
SECTIONS
{
  .flat :
  {
    *(.text.entry)
    *(.flat)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.lrodata .lrodata.*)
    *(.data .data.*)
    *(.ldata .ldata.*)
    *(.bss .bss.*)
    *(.lbss .lbss.*)
    *(COMMON)
    . = ALIGN(4);
    LONG(0x54554332)
  }
  /DISCARD/ :
  {
    *(.eh_frame .note .note.* .note.gnu.property .comment .llvm_addrsig)
  }
}
