#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The example host as users build it from the shipped sources, for 32-bit Linux: compiled as C
# and as C++ (host_api.h and peltrax_place.h are C++ too), it runs the tests' image at the
# addresses it is given, exactly there, and an address below the first one that a region can
# start at is refused with a message and status 2, never run elsewhere or crashed on. Below
# 64 KiB, the host once rounded the region's start down to 0, which mmap takes for "anywhere".
#   host.sh REPO PELTRAX
set -euo pipefail
repo=$1 peltrax=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

"$peltrax" "$repo/tests/placed/tables.obj" "$work/image.bin" "$work/image.rel"
page=$(getconf PAGESIZE)

# status: 0 the image ran exactly at the address; 2 the address was refused with the message.
check() {
    local host=$1 address=$2 expected=$3
    local status=0
    "$work/$host" "$work/image.bin" "$work/image.rel" 4 "$address" >"$work/out" 2>"$work/err" ||
        status=$?
    if [ "$status" -eq 0 ]; then
        local header
        header=$(head -n 1 "$work/out")
        [ "$header" = "$(printf '== %s at 0x%08x' "$address" "$address")" ] ||
            { echo "$host $address: ran as \"$header\""; failed=1; return; }
        tail -n +2 "$work/out" | diff -u "$repo/tests/placed/tables.expected" - ||
            { echo "$host $address: printed otherwise"; failed=1; return; }
    elif [ "$status" -eq 2 ]; then
        grep -q "^host: cannot have memory at $address" "$work/err" ||
            { echo "$host $address: status 2 with \"$(cat "$work/err")\""; failed=1; return; }
    else
        echo "$host $address: status $status, printing \"$(cat "$work/out" "$work/err")\""
        failed=1; return
    fi
    case $expected in
        runs) [ "$status" -eq 0 ] || { echo "$host $address: refused: $(cat "$work/err")"; failed=1; } ;;
        refused) [ "$status" -eq 2 ] || { echo "$host $address: ran"; failed=1; } ;;
        either) ;;
    esac
}

for language in c c++; do
    host=host-$language
    compiler=gcc
    [ "$language" = c ] || compiler=g++
    "$compiler" -x "$language" -m32 -O2 -Wall -Werror -I "$repo/loader" -I "$repo/examples/host" \
        -o "$work/$host" "$repo/examples/host/host.c" ||
        { echo "the host does not build as $language"; exit 1; }
    # Below the first page no region can start; the first page and the rest of the lowest
    # 64 KiB the system may or may not give (vm.mmap_min_addr), but the host must run there or
    # say so; above 64 KiB the image runs, at an address that is no multiple of 64 KiB too.
    check "$host" 0 refused
    check "$host" "$(printf '0x%x' $((page - 4)))" refused
    check "$host" "$(printf '0x%x' "$page")" either
    check "$host" 0x8000 either
    check "$host" 0xfffc either
    check "$host" 0x20000 runs
    check "$host" 0x20044 runs
done
[ "$failed" -eq 0 ]
echo "the example host builds as C and C++, runs the image where it is asked, refuses below 0x$(printf %x "$page")"
