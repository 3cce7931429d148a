; SPDX-License-Identifier: MIT
; A cut marker right after an odd-sized string, at no multiple of 4: the cut does not take it, and
; the image holds it and the data after it.
section .flat code align=4
global entry
entry:
    mov eax, message
    ret
message: db "hi", 0
    db "2CUT"
    db "left out, as meant"
