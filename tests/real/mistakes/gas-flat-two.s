# SPDX-License-Identifier: MIT
# The second file of gas-flat-one.s's object.
    .section .flat,"xr"
    .globl _twice
_twice:
    movl 4(%esp), %eax
    addl %eax, %eax
    ret
