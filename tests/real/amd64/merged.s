# SPDX-License-Identifier: MIT
# Relative fields of 64 and 32 bits and an absolute one, to data in a section of its own that
# ld -r merges into .flat: R_X86_64_PC64, R_X86_64_PC32 and R_X86_64_64 against .flat's own
# symbol, which the fold resolves and retargets.
    .section .text.entry, "ax"
    .globl entry
entry:
    lea here(%rip), %rax
    ret
here:
    .quad far_label - .
    .long far_label - .
    .quad far_label
    .section .rodata
far_label:
    .byte 1,2,3,4
