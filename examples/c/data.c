/* SPDX-License-Identifier: MIT */
/* The blob's data: pointers to string literals and to nodes, a pointer into a text, and a table
 * of the blob's own functions; and memcpy and memset, which a freestanding compiler may call. */
#include "blob.h"

const char* const names[] = {"one", "two", "three", 0};

static const struct node node_c = {0, "node c", 300};
static const struct node node_b = {&node_c, "node b", 20};
static const struct node node_a = {&node_b, "node a", 1};
const struct node* const list_head = &node_a;

const char prefixed[] = "skipped:the text after the prefix";
const char* const past_prefix = prefixed + 8;

int32_t HOST_CALL square(int32_t x) {
    return x * x;
}

static int32_t HOST_CALL negate(int32_t x) {
    return -x;
}

int32_t(HOST_CALL* const callbacks[2])(int32_t) = {square, negate};

void* memcpy(void* to, const void* from, size_t size) {
    unsigned char* t = to;
    const unsigned char* f = from;
    while (size-- != 0) {
        *t++ = *f++;
    }
    return to;
}

void* memset(void* to, int value, size_t size) {
    unsigned char* t = to;
    while (size-- != 0) {
        *t++ = (unsigned char)value;
    }
    return to;
}
