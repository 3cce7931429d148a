; SPDX-License-Identifier: MIT
; An object that converts, but with absolute references after the cut marker: the converter
; lists them, and a placer refuses a table whose fields lie outside the image.
section .flat code align=4
entry:
    mov eax, [pointer]
    jmp eax
    align 4
pointer: dd entry
    db "2CUT"               ; the image ends here
notes:  dd entry, pointer   ; after the marker, left out of the image, but listed
