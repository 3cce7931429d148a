; SPDX-License-Identifier: MIT
; An image whose section asks for 16-byte alignment, for data that aligned SSE instructions read
; and write in place: placed at an address that is not a multiple of 16, movaps faults. The host
; (host_api.h) must be told the alignment, 16, which `objdump -h` shows as 2**4.
;
; int32_t entry(const struct host_api *api, int32_t step), steps 0 and 1, then -1.
bits 32
section .flat code align=16

%define API_PRINT_NUMBER 4

entry:
        push    ebx
        push    esi
        mov     ebx, [esp + 12]         ; the host's table of functions
        mov     eax, [esp + 16]         ; the step
        cmp     eax, 1
        ja      .end
        je      .double
        ; Step 0: sum = first + second, four 32-bit lanes at once.
        movaps  xmm0, [first]
        paddd   xmm0, [second]          ; a 16-byte memory operand: aligned too
        movaps  [sum], xmm0             ; an aligned store into the image
        jmp     .print
        ; Step 1: the sum doubled in place.
.double:
        movaps  xmm1, [sum]
        paddd   xmm1, xmm1
        movaps  [sum], xmm1
.print: xor     esi, esi
.lane:  push    dword [sum + esi * 4]
        call    [ebx + API_PRINT_NUMBER]
        add     esp, 4
        inc     esi
        cmp     esi, 4
        jb      .lane
        ; Where the sum lies, modulo 16: 0 when the image was placed as its section asks.
        mov     eax, sum
        and     eax, 15
        push    eax
        call    [ebx + API_PRINT_NUMBER]
        add     esp, 4
        mov     eax, 4
        jmp     .finish
.end:   mov     eax, -1
.finish:
        pop     esi
        pop     ebx
        ret

align 16, db 0
first:  dd      1, 2, 3, 4
second: dd      10, 20, 30, 40
sum:    dd      0, 0, 0, 0

align 4, db 0
        db      "2CUT"
        db      "built from tests/placed/aligned.asm", 0
