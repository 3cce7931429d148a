#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's walkthrough from a NASM source to a placed image, command by command.
#   walkthrough.sh PELTRAX REPO
set -euo pipefail
peltrax=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/examples/blob.asm" "$work/"
cd "$work"
nasm -f win32 -o blob.obj blob.asm
"$peltrax" blob.obj blob.bin blob.rel
cc -I "$repo/loader" -o place "$repo/examples/place.c"
./place blob.bin blob.rel 0x00100000 placed.bin
# The jump table's address in `jmp [jump_table + eax*4]` (the field at 0x0A), and the table's
# first entry (at 0x28, the address of `first`, 0x0E).
[ "$(xxd -s 0x0a -l 4 -p placed.bin)" = "28001000" ]
[ "$(xxd -s 0x28 -l 4 -p placed.bin)" = "0e001000" ]
echo "placed at 0x00100000: the jump through 0x00100028, whose first entry is 0x0010000e"
