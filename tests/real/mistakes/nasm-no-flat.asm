; SPDX-License-Identifier: MIT
; NASM's default sections: the code in .text, its data in .data, and no section named .flat.
section .text
global entry
entry:
    mov eax, [counter]
    inc eax
    mov [counter], eax
    ret
section .data
counter: dd 0
