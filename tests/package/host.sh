#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The example host as users build it from the shipped sources: for 32-bit Linux (32), compiled
# as C and as C++ (host_api.h and peltrax_place.h are C++ too), it runs the tests' image at the
# addresses it is given, exactly there, and an address below the first one that a region can
# start at is refused with a message and status 2, never run elsewhere or crashed on. Below
# 64 KiB, the host once rounded the region's start down to 0, which mmap takes for "anywhere".
# For x86-64 Linux (64) the same, with the 64-bit NASM blob (examples/amd64) converted by
# peltrax64, above 4 GiB too; built by MinGW for x86-64 and run under Wine (wine64), the same
# again with VirtualAlloc's regions of 64 KiB.
#   host.sh REPO 32 PELTRAX
#   host.sh REPO 64 PELTRAX64
#   host.sh REPO wine64 PELTRAX64 WINE_RUNNER
set -euo pipefail
repo=$1 kind=$2 converter=$3 runner=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

alignment=4
if [ "$kind" = 32 ]; then
    "$converter" "$repo/tests/placed/tables.obj" "$work/image.bin" "$work/image.rel"
else
    nasm -f win64 -o "$work/image.obj" "$repo/examples/amd64/steps.asm"
    "$converter" "$work/image.obj" "$work/image.bin" "$work/image.rel"
    alignment=16
fi
page=$(getconf PAGESIZE)
[ "$kind" != wine64 ] || page=0x10000

# status: 0 the image ran exactly at the address; 2 the address was refused with a message that
# names it.
check() {
    local host=$1 address=$2 expected=$3
    local status=0
    $run "$work/$host" "$work/image.bin" "$work/image.rel" "$alignment" "$address" \
        >"$work/out" 2>"$work/err" || status=$?
    if [ "$status" -eq 0 ]; then
        local header
        header=$(head -n 1 "$work/out")
        [ "$header" = "$(printf '== %s at 0x%08x' "$address" "$address")" ] ||
            { echo "$host $address: ran as \"$header\""; failed=1; return; }
        tail -n +2 "$work/out" | diff -u "$repo/tests/placed/tables.expected" - ||
            { echo "$host $address: printed otherwise"; failed=1; return; }
    elif [ "$status" -eq 2 ]; then
        grep -q "^host: .*$address" "$work/err" ||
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

case $kind in
    32) compilers=("gcc -x c -m32" "g++ -x c++ -m32") ;;
    64) compilers=("gcc -x c" "g++ -x c++") ;;
    wine64) compilers=("x86_64-w64-mingw32-gcc -x c") ;;
esac
run=$runner
for compiler in "${compilers[@]}"; do
    host=host-$(cut -d' ' -f3 <<<"$compiler")
    [ "$kind" != wine64 ] || host=$host.exe
    $compiler -O2 -Wall -Werror -I "$repo/loader" -I "$repo/examples/host" \
        -o "$work/$host" "$repo/examples/host/host.c" ||
        { echo "the host does not build with $compiler"; exit 1; }
    # Below the first region no image runs; the first page and the rest of the lowest 64 KiB
    # the system may or may not give (vm.mmap_min_addr), but the host must run there or say so;
    # above 64 KiB the image runs, at an address that is no multiple of 64 KiB too.
    check "$host" 0 refused
    check "$host" "$(printf '0x%x' $((page - 4)))" refused
    if [ "$kind" = 32 ]; then
        check "$host" "$(printf '0x%x' "$page")" either
        check "$host" 0x8000 either
        check "$host" 0xfffc either
        check "$host" 0x20000 runs
        check "$host" 0x20044 runs
        # A 32-bit host has no address above 4 GiB to give.
        check "$host" 0x100000000 refused
    else
        # Above 4 GiB, and near the top of the user's half, the 64-bit image runs; in the
        # kernel's half no region can be had.
        check "$host" 0x20002040 runs
        check "$host" 0x100002040 runs
        check "$host" 0x7ff000002040 runs
        check "$host" 0xffffffff80000000 refused
    fi
done
[ "$failed" -eq 0 ]
echo "the example host ($kind) builds with ${compilers[*]}, runs the image where it is asked, refuses below $(printf '0x%x' "$page")"
