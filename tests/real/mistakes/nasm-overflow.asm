; SPDX-License-Identifier: MIT
; 65,535 absolute references: one more than a section's 16-bit relocation count holds with room
; for NASM's count record, so NASM writes the overflow form (the count in the first record).
section .flat code align=4
start:
    times 65535 dd start
    db "2CUT"
