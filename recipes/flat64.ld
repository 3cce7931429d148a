/* Merges the sections that 64-bit C compilers make into one section .flat, for peltrax64, as
 * recipes/flat.ld does for i386 objects:
 *
 *   x86_64-w64-mingw32-ld -r -T flat64.ld -o blob.obj entry.o steps.o data.o
 *   peltrax-fold blob.obj blob.obj && peltrax64 blob.obj blob.bin blob.rel
 *
 * The entry comes first, at the image's start: put it in the section .text.entry (GCC, clang:
 * __attribute__((section(".text.entry")))). Then the input sections already named .flat
 * (assembly written for peltrax64, earlier merges), which ld would otherwise put after the
 * marker; then code, constant data, data and zeroed data, so that all of it is in the image (a
 * loader that places the image gives no zeroed data of its own), and then the cut marker "2CUT",
 * at a multiple of 4, where peltrax64 cuts the image. Common symbols (.comm, C's -fcommon) are
 * allocated there too. MinGW's GCC for x86-64 reaches data through .refptr stubs in COMDAT
 * sections (.rdata$.refptr.NAME) unless given -mcmodel=small; the stubs are constant data of
 * .flat like any other, and give .flat their COMDAT mark. Unwind tables (.pdata, .xdata, and
 * those GCC names after their code, .pdata.entry) and the like are dropped: nothing in an image
 * reads them. Debugging information stays, in sections of its own beside .flat, so that
 * peltrax-check can name the source line of each reference it reports; the image holds none of
 * it. A section of another name stays beside .flat, and peltrax-fold names each reference to it.
 */
OUTPUT_FORMAT(pe-x86-64)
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
    *(.eh_frame .pdata .pdata.* .pdata$* .xdata .xdata.* .xdata$*)
    *(.drectve .comment .note* .llvm_addrsig)
  }
}
