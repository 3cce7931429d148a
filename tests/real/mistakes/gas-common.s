# SPDX-License-Identifier: MIT
# A counter declared with .comm: a common symbol, which only a linker allocates; and a weak
# symbol (.weak), whose definition a link would pick.
    .section .flat,"xr"
    .weak _hook
    .globl _entry
_entry:
    call _hook
    incl _counter
    movl _counter, %eax
    ret
    .comm _counter, 4
    .p2align 2
    .ascii "2CUT"
