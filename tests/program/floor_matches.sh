#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark's floors (bench/floor.c) do the converter's work: on each of the benchmark's
# inputs their code image and table are peltrax's, byte for byte, and so is their status, over
# outputs that do not exist yet and over outputs left by an earlier run. Not a timing: the
# benchmark measures them, this only says they do the same work.
#   floor_matches.sh bench_make_input peltrax FLOOR...
set -eu
make_input=$1 peltrax=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for input in "3072 50" "204800 6000" "2000000 65534" "2000000 9000" "4096 0"; do
    read -r size relocations <<<"$input"
    "$make_input" "$work/in.obj" "$size" "$relocations"
    expected=0
    "$peltrax" "$work/in.obj" "$work/out.bin" "$work/out.rel" >/dev/null || expected=$?
    for floor in "$@"; do
        rm -f "$work/floor.bin" "$work/floor.rel"
        for run in first again; do
            status=0
            "$floor" "$work/in.obj" "$work/floor.bin" "$work/floor.rel" || status=$?
            if [ "$status" != "$expected" ] || ! cmp "$work/floor.bin" "$work/out.bin" ||
                ! cmp "$work/floor.rel" "$work/out.rel"; then
                echo "$(basename "$floor") and peltrax differ on $size bytes with" \
                    "$relocations relocations ($run run)"
                exit 1
            fi
        done
        echo "same: $(basename "$floor"), $size bytes, $relocations relocations, status $status"
    done
done
