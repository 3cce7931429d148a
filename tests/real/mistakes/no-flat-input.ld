/* A script for C that names the compiler's sections but no input .flat: ld puts input .flat
 * sections after what the script places, the marker included. */
OUTPUT_FORMAT(pe-i386)
SECTIONS
{
  .flat :
  {
    *(.text.entry)
    *(.text .text.*)
    *(.rdata .rdata.*)
    *(.data .data.*)
    *(.bss .bss.*)
    . = ALIGN(4);
    LONG(0x54554332)
  }
}
