#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's first steps, from a NASM source to a placed image: its block run as it stands, in
# a copy of the files it names, with the program on PATH.
#   walkthrough.sh PELTRAX REPO
set -euo pipefail
peltrax=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commands=$(awk '$0 == "<!-- walkthrough-nasm -->" { found = 1; next }
    found && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on { print }' "$repo/README.md")
grep -q '^peltrax blob.obj blob.bin blob.rel' <<<"$commands" ||
    { echo "the README has no NASM walkthrough block"; exit 1; }
mkdir -p "$work/examples" "$work/bin"
cp "$repo/examples/blob.asm" "$repo/examples/place.c" "$work/examples/"
cp -r "$repo/loader" "$work/"
ln -s "$peltrax" "$work/bin/peltrax"
cd "$work"
PATH=$work/bin:$PATH bash -euo pipefail -c "$commands" >"$work/out" 2>&1 ||
    { echo "the walkthrough failed:"; cat "$work/out"; exit 1; }
grep -q '^0000000a: 2800 1000 ' "$work/out" ||
    { echo "xxd showed otherwise:"; cat "$work/out"; exit 1; }
# The jump table's address in `jmp [jump_table + eax*4]` (the field at 0x0A), and the table's
# first entry (at 0x28, the address of `first`, 0x0E).
[ "$(xxd -s 0x0a -l 4 -p placed.bin)" = "28001000" ]
[ "$(xxd -s 0x28 -l 4 -p placed.bin)" = "0e001000" ]
echo "placed at 0x00100000: the jump through 0x00100028, whose first entry is 0x0010000e"
