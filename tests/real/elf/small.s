# SPDX-License-Identifier: MIT
# Absolute references the ways real blobs make them, for GNU as making ELF32 objects (as --32).
        .section .flat,"awx",@progbits
        .p2align 2

# int entry(int op, int value)
entry:
        movl    4(%esp), %eax
        movl    8(%esp), %edx
        cmpl    $3, %eax
        ja      unknown
        jmp     *operations(,%eax,4)    # a jump table
unknown:
        movl    entry - 8, %eax         # the loader's header, just before the image
        ret

op_get: movl    counter, %eax           # a data reference as a displacement
        ret
op_set: movl    %edx, counter
        ret
op_add: addl    %edx, counter
        movl    $counter, %eax          # a data pointer as an immediate
        ret
op_say: pushl   $greeting               # push imm32
        call    say                     # relative: no relocation
        addl    $4, %esp
        ret

say:    movl    4(%esp), %eax
        ret

        .p2align 2
operations:
        .long   op_get, op_set, op_add, op_say
pointers:
        .long   greeting, counter, operations + 8
counter:
        .long   0
greeting:
        .asciz  "hello from a flat image"

# Everything after the aligned marker stays out of the image: a debugging helper that only a
# debugger calls, with relative references alone.
        .p2align 2
        .ascii  "2CUT"
debug_helper:
        call    entry
        jmp     debug_helper
