; SPDX-License-Identifier: MIT
; Absolute references the ways real blobs make them, for NASM's ELF32 objects (nasm -f elf32).
bits 32
section .flat progbits alloc exec write align=4

; int entry(int op, int value)
entry:
        mov     eax, [esp + 4]
        mov     edx, [esp + 8]
        cmp     eax, 3
        ja      .unknown
        jmp     [operations + eax * 4]  ; a jump table
.unknown:
        mov     eax, [loader_header - 8] ; the loader's header, just before the image
        ret

op_get: mov     eax, [counter]          ; a data reference as a displacement
        ret
op_set: mov     [counter], edx
        ret
op_add: add     [counter], edx
        mov     eax, counter            ; a data pointer as an immediate
        ret
op_say: push    greeting                ; push imm32
        call    say                     ; relative: no relocation
        add     esp, 4
        ret

say:    mov     eax, [esp + 4]
        ret

align 4
operations:
        dd      op_get, op_set, op_add, op_say
pointers:
        dd      greeting, counter, operations + 8
counter:
        dd      0
greeting:
        db      "hello from a flat image", 0
loader_header equ entry

; Everything after the aligned marker stays out of the image: a debugging helper that only a
; debugger calls, with relative references alone.
align 4
        db      "2CUT"
debug_helper:
        call    entry
        jmp     debug_helper
