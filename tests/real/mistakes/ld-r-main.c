/* SPDX-License-Identifier: MIT */
/* Two C files, compiled as they are and merged into .flat by ld -r with ld-r.ld: ld -r keeps each
 * reference to a section it merged against that section's own symbol, whose value is where the
 * section landed in .flat, and keeps the calls from one file into the other. */
extern int scale(int value);

static const char* const names[] = {"zero", "one"};
static int calls;

int entry(int i) {
    ++calls;
    return scale(i) + names[i & 1][0] + calls;
}
