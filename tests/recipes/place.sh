#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# examples/place.c takes an address in C notation from 0 to 0xFFFFFFFF and refuses anything
# else with a message and status 2, writing no file: boundary pairs at the top of the range,
# and text that strtoul alone would have taken for a number.
#   place.sh PLACE DATA_DIR       (DATA_DIR: blob.bin and blob.rel)
set -euo pipefail
place=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {
    local address=$1 status=$2 field=${3:-}
    rm -f "$work/placed.bin"
    local got=0
    "$place" "$data/blob.bin" "$data/blob.rel" "$address" "$work/placed.bin" \
        >"$work/out" 2>"$work/err" || got=$?
    if [ "$got" -ne "$status" ]; then
        echo "\"$address\": status $got, expected $status"; failed=1; return
    fi
    if [ "$status" -eq 0 ]; then
        # The jump table's field (at 0x0A) holds 0x28 plus the address, modulo 2^32.
        [ "$(xxd -s 0x0a -l 4 -p "$work/placed.bin")" = "$field" ] ||
            { echo "\"$address\": field $(xxd -s 0x0a -l 4 -p "$work/placed.bin")"; failed=1; }
    else
        grep -Fxq "place: not an address from 0 to 0xFFFFFFFF: \"$address\"" "$work/err" ||
            { echo "\"$address\": says $(cat "$work/err")"; failed=1; }
        [ ! -e "$work/placed.bin" ] || { echo "\"$address\": wrote a file"; failed=1; }
    fi
}
check 0x00100000 0 28001000
check 0 0 28000000
check 1048576 0 28001000
check 04000000 0 28001000
check 0xFFFFFFD8 0 00000000
check 0xFFFFFFFF 0 27000000
check 4294967295 0 27000000
check 0x100000000 2
check 4294967296 2
check 0x1FFFFFFFF 2
check junk 2
check "" 2
check 0x 2
check 0x10zz 2
check "0x100000 " 2
check " 0x100000" 2
check -1 2
check +16 2
check 08 2
check 99999999999999999999999 2
[ "$failed" -eq 0 ]
echo "place: 7 addresses taken, 13 refused"
