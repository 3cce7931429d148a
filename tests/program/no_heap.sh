#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A successful run allocates nothing on the heap: none of the tool's code, and none of the C
# library's on its behalf.
#   no_heap.sh peltrax-linked-dynamically example.obj
#   no_heap.sh --report peltrax-check-linked-dynamically OBJECT...   (a report of each object)
#   no_heap.sh --fold peltrax-fold-linked-dynamically object.obj     (the object folded)
#   no_heap.sh --place peltrax-place-linked-dynamically image table  (placed high: the note too)
set -eu
mode=convert
case $1 in
    --report) mode=report; shift ;;
    --fold) mode=fold; shift ;;
    --place) mode=place; shift ;;
esac
if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed (apt-get install valgrind)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
# valgrind counts allocations only where the allocator is a shared library's; make sure it is.
# (ldd cannot tell: glibc's cannot read a program linked against musl.)
readelf -d "$1" | grep -q 'NEEDED.*libc\.so' ||
    { echo "$1 is not linked dynamically: nothing would be counted"; exit 1; }
# valgrind replaces the allocator by the library's name, which it knows for glibc's only; the
# synonym has it replaced wherever it stands, in musl's libc.so too.
synonyms=--soname-synonyms=somalloc=*
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $mode in
    report)
        # Whatever the objects' verdicts: the status says nothing of the heap, valgrind's log does.
        program=$1
        shift
        valgrind "$synonyms" --error-exitcode=99 --log-file="$work/log" "$program" --symbols "$@" \
            >"$work/stdout" || [ $? -ne 99 ]
        [ "$(grep -c ': converts\|: refused' "$work/stdout")" -eq $# ]
        ;;
    fold)
        valgrind "$synonyms" --error-exitcode=99 --log-file="$work/log" "$1" "$2" "$work/out.obj" \
            >"$work/stdout"
        ;;
    place)
        valgrind "$synonyms" --error-exitcode=99 --log-file="$work/log" "$1" "$2" "$3" 0xffffffd8 \
            "$work/placed.bin" >"$work/stdout"
        ;;
    convert)
        valgrind "$synonyms" --error-exitcode=99 --log-file="$work/log" "$1" "$2" "$work/out.bin" \
            "$work/out.rel" >"$work/stdout"
        ;;
esac
grep -E "total heap usage|ERROR SUMMARY" "$work/log"
grep -q "total heap usage: 0 allocs, 0 frees, 0 bytes allocated" "$work/log"
case $mode in
    fold) [ -s "$work/out.obj" ] && grep -q "folded" "$work/stdout" ;;
    place) cmp -s "$work/placed.bin" "$2" && exit 1; grep -q ": note: " "$work/stdout" ;;
    convert) [ -s "$work/out.bin" ] && [ -s "$work/out.rel" ] && [ ! -s "$work/stdout" ] ;;
esac
