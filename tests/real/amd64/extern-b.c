/* SPDX-License-Identifier: MIT */
/* The data extern-a.c reaches. */
int counter = 3;
const char* names[] = {"ab", "cd"};
