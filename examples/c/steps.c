/* SPDX-License-Identifier: MIT */
/* The blob's steps: a switch (which compilers make into a jump table), writable zeroed data kept
 * from call to call, a buffer written in place, and calls through the host's table. */
#include "blob.h"

static int32_t calls;     /* zeroed data: counts every call */
static char backward[16]; /* zeroed data: written by step 2 */
static const char forward[] = "placed";

static int32_t print_names(const struct host_api* api) {
    int32_t count = 0;
    for (const char* const* name = names; *name != 0; ++name) {
        api->print(*name);
        ++count;
    }
    return count;
}

static int32_t walk_list(const struct host_api* api) {
    int32_t sum = 0;
    for (const struct node* node = list_head; node != 0; node = node->next) {
        api->print(node->name);
        sum += node->value;
    }
    api->print_number(sum);
    return sum;
}

static int32_t write_backward(const struct host_api* api) {
    char word[sizeof forward];
    /* A copy the compiler may make a call to memcpy, and a clear to memset. */
    memcpy(word, forward, sizeof word);
    memset(backward, 0, sizeof backward);
    const int32_t length = (int32_t)sizeof forward - 1;
    for (int32_t i = 0; i < length; ++i) {
        backward[i] = word[length - 1 - i];
    }
    api->print(backward);
    return length;
}

static int32_t skip_prefix(const struct host_api* api) {
    api->print(past_prefix);
    const int32_t distance = (int32_t)(past_prefix - prefixed);
    api->print_number(distance);
    return distance;
}

static int32_t call_back(const struct host_api* api) {
    const int32_t squared = api->call(square, 7);
    api->print_number(squared);
    api->print_number(api->call(callbacks[1], squared));
    return squared;
}

int32_t HOST_CALL run_step(const struct host_api* api, int32_t step) {
    ++calls;
    switch (step) {
    case 0:
        return print_names(api);
    case 1:
        return walk_list(api);
    case 2:
        return write_backward(api);
    case 3:
        return skip_prefix(api);
    case 4:
        return call_back(api);
    case 5:
        api->print_number(calls);
        return calls;
    default:
        return -1;
    }
}
