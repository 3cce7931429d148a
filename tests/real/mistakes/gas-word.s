# SPDX-License-Identifier: MIT
# 16-bit absolute references, as real-mode code and tables of 16-bit offsets have them: GNU as
# writes each with its type 0x10, which the format does not name.
    .section .flat,"xr"
    .globl _entry
_entry:
    movw $table, %ax
    movl $table, %eax
    ret
    .p2align 2
table:
    .word _entry, table
    .p2align 2
    .ascii "2CUT"
