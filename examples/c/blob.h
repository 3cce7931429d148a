/* SPDX-License-Identifier: MIT */
/* What the two files of the C blob share. The blob runs in the host of tests/placed
 * (host_api.h says how it is called), and prints the same as tests/placed/tables.asm. */
#ifndef BLOB_H
#define BLOB_H

#include "host_api.h"

/* Everything the files share is defined inside the image. Said so, clang for MinGW refers to it
 * directly, not through the .refptr entries of its own that it makes for data a DLL might hold
 * (COMDAT sections, whose mark ld -r would give the whole of .flat). */
#pragma GCC visibility push(hidden)

/* One run of the blob: the entry (entry.c) hands every call to it. */
int32_t HOST_CALL run_step(const struct host_api* api, int32_t step);

/* data.c: the blob's data, and functions that the host calls back. */
struct node {
    const struct node* next;
    const char* name;
    int32_t value;
};
extern const char* const names[];          /* string literals, through a table of pointers */
extern const struct node* const list_head; /* a linked list, not in the order of its nodes */
extern const char* const past_prefix;      /* a pointer 8 bytes into a text */
extern const char prefixed[];
extern int32_t(HOST_CALL* const callbacks[2])(int32_t); /* functions the host calls */
int32_t HOST_CALL square(int32_t x);

/* Inside the image, since a freestanding compiler may call them for copies and clears. */
void* memcpy(void* to, const void* from, size_t size);
void* memset(void* to, int value, size_t size);

#pragma GCC visibility pop

#endif
