#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A native program built over platform/linux holds no C library: it is linked statically, with
# no dynamic loader, defines no allocator and no C library start, and every system call it makes
# is made by one of the functions of platform/linux, named in LAYER (the folder's sources).
#   no_c_library.sh LAYER PROGRAM...
set -eu
layer=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The functions platform/linux defines, from its sources: a C function's definition starts a
# line ("int openat(", "void (*signal(" for the one that returns a handler), and the assembly
# routines are labels in strings ("_start:\n").
sed -n 's/^[a-z_][a-z_0-9 ]*[ *][ *(]*\([a-z_][a-z_0-9]*\)(.*/\1/p; s/^ *"\([A-Za-z_]*\):\\n"$/\1/p' \
    "$layer"/*.cpp | sort -u >"$work/layer"
grep -qx openat "$work/layer" && grep -qx _start "$work/layer" ||
    { echo "no functions found in $layer"; exit 1; }
failed=0
for program in "$@"; do
    name=$(basename "$program")
    if readelf -lW "$program" | grep -q 'INTERP\|DYNAMIC'; then
        echo "$name: linked dynamically"
        failed=1
    fi
    for symbol in malloc free calloc realloc __libc_start_main __init_libc __libc_start_init; do
        if nm "$program" | grep -qw "$symbol"; then
            echo "$name: defines $symbol, a C library's"
            failed=1
        fi
    done
    # The function around each instruction that enters the kernel, in either of its forms.
    objdump -d --no-show-raw-insn "$program" |
        awk '/^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3) }
             /\t(syscall|sysenter|int +\$0x80)/ { print name }' | sort -u >"$work/calls"
    if [ ! -s "$work/calls" ]; then
        echo "$name: makes no system call"
        failed=1
    fi
    while IFS= read -r caller; do
        if ! grep -qx "$caller" "$work/layer"; then
            echo "$name: $caller makes a system call and is not a function of $layer"
            failed=1
        fi
    done <"$work/calls"
    [ "$failed" -eq 0 ] && echo "$name: no C library; system calls by $(wc -l <"$work/calls") functions of $layer"
done
exit "$failed"
