/* SPDX-License-Identifier: MIT */
/* A blob that sets its state up in a constructor: no start code runs it in a flat image, and the
   entry returns 0 where 42 was meant. */
static int state;

__attribute__((constructor)) static void SetUp(void) {
    state = 42;
}

int Entry(void) {
    return state;
}
