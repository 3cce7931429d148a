/* SPDX-License-Identifier: MIT */
/* A function chosen by a resolver (GCC's ifunc attribute): a linker calls it through a table the
   loader fills with what the resolver returns, which a flat image does not have. */
static int Fast(int value) {
    return value * 2;
}

static int (*Resolve(void))(int) {
    return Fast;
}

int Twice(int value) __attribute__((ifunc("Resolve")));

int Entry(int value) {
    return Twice(value) + 1;
}
