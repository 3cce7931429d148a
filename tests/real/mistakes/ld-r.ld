/* Merges every section of the C objects into one .flat, as a C user would try first. */
SECTIONS {
    .flat : { *(.text*) *(.rdata*) *(.data*) *(.bss*) }
    /DISCARD/ : { *(*) }
}
