; SPDX-License-Identifier: MIT
; An uninitialized .flat: NASM's bss flag gives the section a size and no bytes in the file,
; which the converter refuses as holding no data.
section .flat bss align=4
buffer: resb 64
