# SPDX-License-Identifier: MIT
# The blob of small.asm in GNU as's syntax for x86-64: 64-bit absolute addresses as immediates and
# as pointers in data (R_X86_64_64), and a RIP-relative reference (R_X86_64_PC32, which GNU as
# resolves itself inside .flat).
    .section .flat, "awx"
    .globl entry
entry:
    movabs $table, %rax
    movabs $message_ptr, %rcx
    lea message(%rip), %rdx
    ret
    .balign 8
table:
    .quad entry, table, message
message_ptr:
    .quad message
message:
    .asciz "hello"
    .balign 4
end:
    .ascii "2CUT"
