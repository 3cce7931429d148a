#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# peltrax64 against GNU ld: the NASM blob of this folder, assembled for win64 (the committed
# small.obj) and converted by peltrax64, then placed by peltrax_place64 at four bases (one above
# 4 GiB, one in the higher half), is the same bytes as GNU ld links of the same source assembled
# for elf64 with .flat at each base, up to the cut.
#   oracle.sh ORACLE_TOOLS PELTRAX64...   (PELTRAX64: the program, after its runner if any)
set -euo pipefail
for tool in nasm ld; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: not compared"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
done
tools=$1
shift
peltrax64=("$@")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/small.obj" small.obj
"${peltrax64[@]}" small.obj image.bin table.rel
[ -s table.rel ] || { echo "no table: nothing is placed"; exit 1; }
nasm -f elf64 -o small.o "$here/small.asm"
for base in 0x1000 0x400000 0x7fff00000000 0xffffffff80000000; do
    "$tools" place64 image.bin table.rel "$base" placed.bin
    ld -m elf_x86_64 --oformat binary --section-start=.flat="$base" -e entry -o linked.bin small.o
    cmp placed.bin <(head -c "$(stat -c %s image.bin)" linked.bin) ||
        { echo "placed at $base, not what ld links there"; exit 1; }
done
echo "small.obj: converted by peltrax64 and placed at 4 bases up to the higher half, as GNU ld links it"
