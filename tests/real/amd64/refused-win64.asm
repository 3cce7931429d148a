; SPDX-License-Identifier: MIT
; What no load-address fix-up serves in a 64-bit COFF object, as NASM writes it for win64
; without "default rel": an address in a 32-bit immediate and a 32-bit absolute displacement
; (IMAGE_REL_AMD64_ADDR32, which cannot hold an address above 4 GiB), and a call to a function
; outside the object. peltrax-check and peltrax-fold name each, with what to change.
    section .flat exec
    extern print_line
    global entry
entry:
    mov eax, message
    mov rcx, [counter]
    call print_line
    ret
counter:
    dq 0
message:
    db "hello", 0
    align 4
    db "2CUT"
