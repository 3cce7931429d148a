/* Merges the sections that C compilers make into one section .flat, for peltrax:
 *
 *   i686-w64-mingw32-ld -r -T flat.ld -o blob.obj entry.o steps.o data.o
 *   peltrax-fold blob.obj blob.obj && peltrax blob.obj blob.bin blob.rel
 *
 * The entry comes first, at the image's start: put it in the section .text.entry (GCC, clang:
 * __attribute__((section(".text.entry")))). Then the input sections already named .flat
 * (assembly written for peltrax, earlier merges), which ld would otherwise put after the marker;
 * then code, constant data, data and zeroed data, so that all of it is in the image (a loader
 * that places the image gives no zeroed data of its own), and then the cut marker "2CUT", at a
 * multiple of 4, where peltrax cuts the image. Common symbols (.comm, C's -fcommon) are
 * allocated there too. Unwind tables and the like are dropped: nothing in an image reads them.
 * DWARF's sections (-g) stay beside .flat, outside the image, so that peltrax-check and
 * peltrax-fold name the source line of each place they tell of. A section of another name stays
 * beside .flat, and peltrax-fold names each reference to it. */
OUTPUT_FORMAT(pe-i386)
FORCE_COMMON_ALLOCATION
SECTIONS
{
  .flat :
  {
    *(.text.entry)
    *(.flat)
    *(.text .text.* .text$*)
    *(.rdata .rdata.* .rdata$* .rodata .rodata.*)
    *(.data .data.* .data$*)
    *(.bss .bss.* .bss$*)
    *(COMMON)
    . = ALIGN(4);
    LONG(0x54554332)
  }
  /DISCARD/ :
  {
    *(.eh_frame .pdata .xdata .drectve .comment .note* .llvm_addrsig)
  }
}
