; SPDX-License-Identifier: MIT
; A 64-bit image that the example host places and runs (host_api.h says how it is called): the
; steps of the C blob (examples/c) in NASM, printing what it prints. The code reaches its own
; code and data relative to rip (default rel), which NASM resolves in the object itself, so that
; only the absolute addresses are left: 64-bit fields in the data (dq) and 64-bit immediates
; (mov r64, imm64), each an IMAGE_REL_AMD64_ADDR64 that peltrax64 lists and a loader places
; anywhere in 64 bits.
;
;   nasm -f win64 -o blob.obj steps.asm && peltrax64 blob.obj blob.bin blob.rel
;
; int32_t entry(const struct host_api *api, int32_t step), steps 0 to 5, then -1.
bits 64
default rel
section .flat exec align=16

; The host's table of functions (host_api.h).
%define API_PRINT 0
%define API_PRINT_NUMBER 8
%define API_CALL 16

entry:
        push    rbx
        push    rsi
        push    rdi
        sub     rsp, 32                 ; the callees' 32 bytes; rsp is a multiple of 16 again
        mov     rbx, rcx                ; the host's table of functions
        inc     dword [calls]           ; writable data, kept from call to call
        mov     eax, edx                ; the step: the upper half of rdx is not the caller's
        cmp     eax, STEP_COUNT
        jae     .end
        lea     rcx, [steps]
        jmp     [rcx + rax * 8]         ; a jump table of 64-bit addresses
.end:   mov     eax, -1
finish: add     rsp, 32
        pop     rdi
        pop     rsi
        pop     rbx
        ret

; print(text) and print_number(value) through the host's table.
%macro print 1
        mov     rcx, %1
        call    [rbx + API_PRINT]
%endmacro
%macro print_number 1
        mov     ecx, %1
        call    [rbx + API_PRINT_NUMBER]
%endmacro

; Step 0: a table of string pointers, printed in order; returns how many.
names_step:
        lea     rsi, [names]
        xor     edi, edi
.next:  mov     rax, [rsi]
        test    rax, rax
        jz      .done
        print   rax
        add     rsi, 8
        inc     edi
        jmp     .next
.done:  mov     eax, edi
        jmp     finish

; Step 1: a linked list whose nodes point to the next node and to their name; prints each name
; and the sum of the values; returns the sum.
list_step:
        mov     rsi, [list_head]        ; a pointer stored in the data
        xor     edi, edi
.next:  test    rsi, rsi
        jz      .done
        print   [rsi + 8]
        add     edi, [rsi + 16]
        mov     rsi, [rsi]
        jmp     .next
.done:  print_number edi
        mov     eax, edi
        jmp     finish

; Step 2: writes into the image: the word backwards into a buffer of the image, then prints it.
write_step:
        mov     rsi, word_forward + word_length - 1     ; addresses as 64-bit immediates
        mov     rdi, word_backward
        mov     ecx, word_length
.copy:  mov     al, [rsi]
        mov     [rdi], al
        dec     rsi
        inc     rdi
        dec     ecx
        jnz     .copy
        mov     byte [rdi], 0
        print   word_backward
        mov     eax, word_length
        jmp     finish

; Step 3: a field that holds a label + 8 points 8 bytes into the text; its distance from the
; label, both placed, is 8, which the step returns.
plus_step:
        print   [past_prefix]
        mov     rdi, [past_prefix]
        lea     rax, [prefixed]
        sub     rdi, rax
        print_number edi
        mov     eax, edi
        jmp     finish

; Step 4: the host calls back into the image through pointers the image hands it: the square
; of 7, then that negated; returns the first (a negative result would end the run).
call_step:
        mov     rcx, square             ; a function pointer as an immediate
        mov     edx, 7
        call    [rbx + API_CALL]
        mov     edi, eax
        print_number edi
        mov     rcx, [callbacks + 8]    ; a table of the image's own functions
        mov     edx, edi
        call    [rbx + API_CALL]
        print_number eax
        mov     eax, edi
        jmp     finish

; Step 5: how many calls the writable counter saw (this one is the sixth).
count_step:
        print_number [calls]
        mov     eax, [calls]
        jmp     finish

; int32_t square(int32_t x), int32_t negate(int32_t x): called by the host.
square: mov     eax, ecx
        imul    eax, eax
        ret
negate: mov     eax, ecx
        neg     eax
        ret

align 8, db 0
steps:
        dq      names_step, list_step, write_step, plus_step, call_step, count_step
STEP_COUNT equ ($ - steps) / 8
callbacks:
        dq      square, negate
names:
        dq      name_one, name_two, name_three, 0
list_head:
        dq      node_a
; The nodes: next node, name, value. Not in the order of the list.
node_c: dq      0, name_c, 300
node_a: dq      node_b, name_a, 1
node_b: dq      node_c, name_b, 20
past_prefix:
        dq      prefixed + 8
calls:  dd      0
word_length equ 6
word_forward:
        db      "placed"
word_backward:
        times word_length + 1 db 0
name_one:   db  "one", 0
name_two:   db  "two", 0
name_three: db  "three", 0
name_a:     db  "node a", 0
name_b:     db  "node b", 0
name_c:     db  "node c", 0
prefixed:   db  "skipped:the text after the prefix", 0

; The cut marker at a multiple of 4: the image ends before it.
align 4, db 0
        db      "2CUT"
