#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark's floor (bench/floor.c) does the converter's work and nothing else: on each of the
# benchmark's inputs its code image and table are peltrax's, byte for byte, and so is its status.
# Not a timing: the benchmark measures them, this only says they do the same work.
#   floor_matches.sh bench_make_input bench_floor peltrax
set -eu
make_input=$1 floor=$2 peltrax=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for input in "3072 50" "204800 6000" "2000000 65534" "2000000 9000" "4096 0"; do
    set -- $input
    "$make_input" "$work/in.obj" "$1" "$2"
    status=0
    "$floor" "$work/in.obj" "$work/floor.bin" "$work/floor.rel" || status=$?
    expected=0
    "$peltrax" "$work/in.obj" "$work/out.bin" "$work/out.rel" >/dev/null || expected=$?
    if [ "$status" != "$expected" ] || ! cmp "$work/floor.bin" "$work/out.bin" ||
        ! cmp "$work/floor.rel" "$work/out.rel"; then
        echo "the floor and peltrax differ on $1 bytes with $2 relocations"
        exit 1
    fi
    echo "same: $1 bytes, $2 relocations, status $status"
done
