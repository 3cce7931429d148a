# SPDX-License-Identifier: MIT
# Thousands of relocations: 3000 loads from a table and the table of 3000 pointers.
        .section .flat,"xr"
        .p2align 2

        .set    i, 0
        .rept   3000
        movl    cells + i * 4, %eax
        .set    i, i + 1
        .endr
        ret

        .p2align 2
cells:
        .set    i, 0
        .rept   3000
        .long   cells + ((i * 7) % 3000) * 4
        .set    i, i + 1
        .endr
        .ascii  "2CUT"
