; SPDX-License-Identifier: MIT
; A small position-independent-by-table blob: code that reaches its own data through absolute
; 32-bit addresses. Whoever places the image adds its address to every field the table lists.
;
;   nasm --reproducible -f win32 -o examples/blob.obj examples/blob.asm
;   build/native/peltrax examples/blob.obj blob.bin blob.rel

bits 32
section .flat code align=4

; int blob_entry(int which): returns a pointer to one of four greetings.
blob_entry:
        mov     eax, [esp + 4]
        and     eax, 3
        jmp     [jump_table + eax * 4]  ; a jump table of absolute addresses
first:  mov     eax, greeting_a         ; data pointers as immediates
        ret
second: mov     eax, greeting_b
        ret
third:  push    greeting_c              ; push imm32
        pop     eax
        ret
fourth: mov     eax, [greeting_pointer] ; a pointer stored in the data
        ret

align 4
jump_table:
        dd      first, second, third, fourth
greeting_pointer:
        dd      greeting_d
greeting_a: db  "hello", 0
greeting_b: db  "bonjour", 0
greeting_c: db  "hallo", 0
greeting_d: db  "ciao", 0

; Everything from the aligned marker on stays out of the image: notes for the build only.
align 4
        db      "2CUT"
        db      "built from examples/blob.asm", 0
