# SPDX-License-Identifier: MIT
# An uninitialized .flat from GNU as: the "b" flag gives the section a size and no bytes in the
# file, which the converter refuses as holding no data.
        .section .flat,"bw"
        .p2align 2
buffer:
        .space 64
