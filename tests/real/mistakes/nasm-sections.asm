; SPDX-License-Identifier: MIT
; What a NASM user writes first: the data in sections of its own, and calls into other objects.
section .flat code align=4
extern print_line           ; a routine of another object
extern screen               ; data of another object
global entry
entry:
    mov eax, [counter]      ; counter is in .data, another section
    inc eax
    mov [counter], eax
    push message            ; message is in .rdata, another section
    call print_line         ; a relative call to an external symbol
    add esp, 4
    mov edi, [screen]       ; an absolute reference to external data
    mov eax, table          ; a label of .flat: this one is taken
    ret
    align 4
table: dd entry, entry
    db "2CUT"

section .data data align=4
counter: dd 0

section .rdata rdata align=4
message: db "hello", 0
