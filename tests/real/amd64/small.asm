; SPDX-License-Identifier: MIT
; A 64-bit blob as NASM writes one for win64 and for elf64 alike: absolute addresses as 64-bit
; immediates (mov r64, imm64) and as pointers in data, each an ADDR64 (R_X86_64_64) field that
; peltrax64 lists and a loader places anywhere in 64 bits, and a field that points at the image's
; end.
    section .flat exec
    global entry
entry:
    mov rax, table
    mov rcx, message_ptr
    mov rdx, end
    ret
    align 8
table:
    dq entry, table, message
message_ptr:
    dq message
message:
    db "hello", 0
    align 4
end:
    db "2CUT"
