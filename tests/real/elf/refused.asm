; SPDX-License-Identifier: MIT
; What no load-address fix-up serves in an ELF object that NASM makes (nasm -f elf32): a call to
; a routine of another object, data in a section of its own, left unmerged, and a 16-bit field.
bits 32
section .flat progbits alloc exec write align=4
extern print_line           ; a routine of another object
global entry
entry:
    mov eax, [counter]      ; counter is in .data, another section
    push eax
    call print_line         ; a relative call to an undefined symbol
    add esp, 4
    mov eax, table          ; a label of .flat: this one is folded
    ret
    align 4
table: dd entry, entry
    dw table                ; a 16-bit field
    align 4
    db "2CUT"

section .data progbits alloc noexec write align=4
counter: dd 0
