# SPDX-License-Identifier: MIT
# A call and a jump to fixed addresses, as boot code reaches a firmware routine or video memory:
# GNU as writes each as a relative reference against the symbol index -1, which names no symbol.
    .section .flat,"xr"
    .globl _entry
_entry:
    call 0x1234
    jmp 0xb8000
    .p2align 2
    .ascii "2CUT"
