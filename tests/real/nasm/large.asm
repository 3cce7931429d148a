; SPDX-License-Identifier: MIT
; Thousands of relocations: 3000 loads from a table and the table of 3000 pointers.
bits 32
section .flat code align=4

%assign i 0
%rep 3000
        mov     eax, [cells + i * 4]
%assign i i + 1
%endrep
        ret

align 4
cells:
%assign i 0
%rep 3000
        dd      cells + ((i * 7) % 3000) * 4
%assign i i + 1
%endrep
        db      "2CUT"
