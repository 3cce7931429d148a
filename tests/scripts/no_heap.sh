#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A successful run allocates nothing on the heap: none of the tool's code, and none of the C
# library's on its behalf. Usage: no_heap.sh peltrax-linked-dynamically example.obj, or for the
# fold: no_heap.sh peltrax-fold-linked-dynamically object.obj fold
set -eu
if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed (apt-get install valgrind)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
# valgrind counts allocations only where the allocator is a shared library's; make sure it is.
ldd "$1" | grep -q 'libc\.so' || { echo "$1 is not linked dynamically: nothing would be counted"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "${3:-}" = fold ]; then
    valgrind --error-exitcode=99 --log-file="$work/log" "$1" "$2" "$work/out.obj" >"$work/stdout"
else
    valgrind --error-exitcode=99 --log-file="$work/log" "$1" "$2" "$work/out.bin" "$work/out.rel" >"$work/stdout"
fi
grep -E "total heap usage|ERROR SUMMARY" "$work/log"
grep -q "total heap usage: 0 allocs, 0 frees, 0 bytes allocated" "$work/log"
if [ "${3:-}" = fold ]; then
    [ -s "$work/out.obj" ] && grep -q "folded" "$work/stdout"
else
    [ -s "$work/out.bin" ] && [ -s "$work/out.rel" ] && [ ! -s "$work/stdout" ]
fi
