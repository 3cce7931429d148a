; SPDX-License-Identifier: MIT
; Assembly in .flat beside the C blob, merged with it by recipes/flat.ld: the script puts input
; .flat sections after the entry and before the marker, so this code and its table of absolute
; addresses are in the image.
section .flat code align=4
global _checksum_bytes
_checksum_bytes:            ; int checksum_bytes(const unsigned char *bytes, int count)
    mov edx, [esp + 4]
    mov ecx, [esp + 8]
    xor eax, eax
.next:
    test ecx, ecx
    jz .done
    movzx ebx, byte [edx]
    add eax, ebx
    inc edx
    dec ecx
    jmp .next
.done:
    ret
    align 4
routines: dd _checksum_bytes, routines
