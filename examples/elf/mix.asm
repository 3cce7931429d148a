; SPDX-License-Identifier: MIT
; uint32_t mix(uint32_t value), cdecl, for wide.c: the value times 3, plus 1.
bits 32
section .flat progbits alloc exec write align=4
global mix
mix:    mov     eax, [esp + 4]
        lea     eax, [eax + eax * 2 + 1]
        ret

; ELF objects say whether they need an executable stack by this empty section; GNU ld warns of
; an object without it ("missing .note.GNU-stack section implies executable stack") when it
; merges it with objects that have it, as the C compiler's do.
section .note.GNU-stack noalloc noexec nowrite progbits
