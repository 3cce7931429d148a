# SPDX-License-Identifier: MIT
# The first of two GNU as files, each with code in .flat, merged by ld -r with a script that names
# no input .flat section (no-flat-input.ld): ld puts them after the marker the script places, and
# the image is empty.
    .section .flat,"xr"
    .globl _entry
_entry:
    movl 4(%esp), %eax
    incl %eax
    ret
