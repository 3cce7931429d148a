/* SPDX-License-Identifier: MIT */
/* A blob compiled with -flto: GCC's object holds bytecode for the link-time optimizer, and no
   machine code. */
int counter;

int Entry(int value) {
    counter += value;
    return counter * 3;
}
