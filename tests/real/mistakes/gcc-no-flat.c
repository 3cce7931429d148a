/* SPDX-License-Identifier: MIT */
/* C compiled as it is, not merged: the compiler's code goes to .text, its constants to .rdata
 * and its data to .data, none of them .flat. */
static const char greeting[] = "hello";
int calls;

int entry(int i) {
    ++calls;
    return greeting[i & 3] + calls;
}
