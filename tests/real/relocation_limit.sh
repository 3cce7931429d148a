#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The relocation limit for assemblers' objects: a .flat section of 65,534 relocations converts;
# at 65,535, NASM and GNU as write the overflow form (the section's overflow flag set, the count
# 0xFFFF, the real count in a first record of another kind), which the tool refuses with
# "No relocations found.".
#   relocation_limit.sh COMMAND...   (the program, after its runner if any)
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAIL: $*"
    exit 1
}

# Where the .flat section's header starts: the objects have no optional header, so the section
# table follows the 20-byte file header, 40 bytes a section.
flat_header() {
    local sections i
    sections=$(od -An -tu2 -j 2 -N 2 "$1" | tr -d ' ')
    for ((i = 0; i < sections; i++)); do
        if [ "$(od -An -c -j $((20 + 40 * i)) -N 8 "$1" | tr -d ' ')" = '.flat\0\0\0' ]; then
            echo $((20 + 40 * i))
            return
        fi
    done
    fail "$1: no .flat section"
}
# The section's 16-bit relocation count, and its IMAGE_SCN_LNK_NRELOC_OVFL flag (0x01000000).
count_of() { od -An -tu2 -j $(($(flat_header "$1") + 32)) -N 2 "$1" | tr -d ' '; }
overflow_flag() { echo $(( $(od -An -tu4 -j $(($(flat_header "$1") + 36)) -N 4 "$1") >> 24 & 1 )); }

for n in 65534 65535; do
    printf 'bits 32\nsection .flat code align=4\nstart:\n%%rep %d\n        dd start\n%%endrep\n        db "2CUT"\n' \
        "$n" >"nasm-$n.asm"
    nasm -f win32 -o "nasm-$n.obj" "nasm-$n.asm"
    printf '.section .flat,"xr"\nstart:\n.rept %d\n.long start\n.endr\n.ascii "2CUT"\n' "$n" >"gas-$n.s"
    i686-w64-mingw32-as -o "gas-$n.obj" "gas-$n.s"
    for producer in nasm gas; do
        object=$producer-$n.obj
        rm -f out.bin out.rel
        set +e
        "$@" "$object" out.bin out.rel >stdout 2>stderr
        status=$?
        set -e
        [ ! -s stderr ] || fail "$object: something on standard error"
        if [ "$n" -eq 65534 ]; then
            [ "$(count_of "$object")" -eq 65534 ] && [ "$(overflow_flag "$object")" -eq 0 ] ||
                fail "$object: not the plain form"
            [ "$status" -eq 0 ] && [ ! -s stdout ] || fail "$object: status $status, $(cat stdout)"
            [ "$(stat -c %s out.rel)" -eq $(( (n + 1) * 4 )) ] || fail "$object: table size"
        else
            [ "$(count_of "$object")" -eq 65535 ] && [ "$(overflow_flag "$object")" -eq 1 ] ||
                fail "$object: not the overflow form"
            [ "$status" -eq 2 ] && [ "$(cat stdout)" = $'No relocations found.\r' ] ||
                fail "$object: status $status, $(cat stdout)"
            [ ! -s out.rel ] || fail "$object: a table was written"
        fi
    done
done
echo "NASM and GNU as: 65,534 relocations convert; 65,535, in the overflow form, are refused"
