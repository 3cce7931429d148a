# SPDX-License-Identifier: MIT
# A function in a section group (COMDAT), as C++ templates and inline statics, and GCC's
# target_clones resolver, come: ld -r keeps a group's members apart from .flat, unless told to
# allocate them (--force-group-allocation).
        .section .flat,"ax",@progbits
        .p2align 2
        .globl  entry
        .type   entry, @function
entry:
        call    helper
        addl    $1, %eax
        ret

        .section .text.helper,"axG",@progbits,helper,comdat
        .globl  helper
        .type   helper, @function
helper:
        movl    $41, %eax
        ret
