# SPDX-License-Identifier: MIT
# What a GNU as user writes first: the data in sections of its own, and calls into other objects.
    .section .flat,"xr"
    .globl _entry
_entry:
    movl counter, %eax          # counter is in .data, another section
    incl %eax
    movl %eax, counter
    pushl $message              # message is in .rdata, another section
    call _print_line            # a relative call to an external symbol
    addl $4, %esp
    movl _screen, %edi          # an absolute reference to external data
    movl $table, %eax           # a label of .flat: this one is taken
    ret
    .p2align 2
table:
    .long _entry, _entry
    .ascii "2CUT"

    .data
counter:
    .long 0

    .section .rdata,"dr"
message:
    .asciz "hello"
