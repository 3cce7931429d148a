; SPDX-License-Identifier: MIT
; An image that a host places and runs (host_api.h): it reaches its own code and data only
; through absolute 32-bit addresses, in every way the table must serve, and prints what it finds,
; which is the same wherever it was placed.
;
; int32_t entry(const struct host_api *api, int32_t step), steps 0 to 5, then -1.
bits 32
section .flat code align=4

; The host's table of functions (host_api.h).
%define API_PRINT 0
%define API_PRINT_NUMBER 4
%define API_CALL 8

entry:
        push    ebx
        push    esi
        push    edi
        mov     ebx, [esp + 16]         ; the host's table of functions
        mov     eax, [esp + 20]         ; the step
        inc     dword [calls]           ; writable data, kept from call to call
        cmp     eax, STEP_COUNT
        jae     .end
        jmp     [steps + eax * 4]       ; a jump table
.end:   mov     eax, -1
finish: pop     edi
        pop     esi
        pop     ebx
        ret

; print(text) and print_number(value) through the host's table.
%macro print 1
        push    %1
        call    [ebx + API_PRINT]
        add     esp, 4
%endmacro
%macro print_number 1
        push    %1
        call    [ebx + API_PRINT_NUMBER]
        add     esp, 4
%endmacro

; Step 0: a table of string pointers, printed in order; returns how many.
names_step:
        mov     esi, names
        xor     edi, edi
.next:  mov     eax, [esi]
        test    eax, eax
        jz      .done
        print   eax
        add     esi, 4
        inc     edi
        jmp     .next
.done:  mov     eax, edi
        jmp     finish

; Step 1: a linked list whose nodes point to the next node and to their name; prints each name
; and the sum of the values; returns how many nodes.
list_step:
        mov     esi, [list_head]        ; a pointer stored in the data
        xor     edi, edi
.next:  test    esi, esi
        jz      .done
        print   dword [esi + 4]
        add     edi, [esi + 8]
        mov     esi, [esi]
        jmp     .next
.done:  print_number edi
        mov     eax, edi
        jmp     finish

; Step 2: writes into the image: the word backwards into a buffer of the image, then prints it.
write_step:
        mov     esi, word_forward + word_length - 1
        mov     edi, word_backward
        mov     ecx, word_length
.copy:  mov     al, [esi]
        mov     [edi], al
        dec     esi
        inc     edi
        dec     ecx
        jnz     .copy
        mov     byte [edi], 0
        print   word_backward
        mov     eax, word_length
        jmp     finish

; Step 3: a field that holds a label + 8 points 8 bytes into the text; its distance from the
; label, both placed, is 8, which the step returns.
plus_step:
        print   dword [past_prefix]
        mov     edi, [past_prefix]
        sub     edi, prefixed
        print_number edi
        mov     eax, edi
        jmp     finish

; Step 4: the host calls back into the image through pointers the image hands it: the square
; of 7, then that negated; returns the first (a negative result would end the run).
call_step:
        push    7
        push    square                  ; a function pointer as an immediate
        call    [ebx + API_CALL]
        add     esp, 8
        mov     edi, eax
        print_number edi
        push    edi
        push    dword [callbacks + 4]   ; a table of the image's own functions
        call    [ebx + API_CALL]
        add     esp, 8
        print_number eax
        mov     eax, edi
        jmp     finish

; Step 5: how many calls the writable counter saw (this one is the sixth).
count_step:
        print_number dword [calls]
        mov     eax, [calls]
        jmp     finish

; int32_t square(int32_t x), int32_t negate(int32_t x): called by the host.
square: mov     eax, [esp + 4]
        imul    eax, eax
        ret
negate: mov     eax, [esp + 4]
        neg     eax
        ret

align 4, db 0
steps:
        dd      names_step, list_step, write_step, plus_step, call_step, count_step
STEP_COUNT equ ($ - steps) / 4
callbacks:
        dd      square, negate
names:
        dd      name_one, name_two, name_three, 0
list_head:
        dd      node_a
; The nodes: next node, name, value. Not in the order of the list.
node_c: dd      0, name_c, 300
node_a: dd      node_b, name_a, 1
node_b: dd      node_c, name_b, 20
calls:  dd      0
past_prefix:
        dd      prefixed + 8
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

; What follows the aligned marker stays out of the image.
align 4, db 0
        db      "2CUT"
        db      "built from tests/placed/tables.asm", 0
