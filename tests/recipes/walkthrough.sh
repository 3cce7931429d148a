#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's first steps, from a NASM source to a placed image: its block run as it stands, in
# a copy of the files it names, with the program on PATH; the repository's .gitignore ignores
# everything the block leaves.
#   walkthrough.sh PELTRAX REPO
set -euo pipefail
peltrax=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commands=$(awk '$0 == "<!-- walkthrough-nasm -->" { found = 1; next }
    found && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on { print }' "$repo/README.md")
grep -q '^peltrax blob.obj blob.bin blob.rel' <<<"$commands" ||
    { echo "the README has no NASM walkthrough block"; exit 1; }
tree=$work/tree
mkdir -p "$tree/examples" "$work/bin"
cp "$repo/examples/blob.asm" "$repo/examples/place.c" "$tree/examples/"
cp -r "$repo/loader" "$repo/.gitignore" "$tree/"
git -C "$tree" init -q && git -C "$tree" add -A
ln -s "$peltrax" "$work/bin/peltrax"
cd "$tree"
PATH=$work/bin:$PATH bash -euo pipefail -c "$commands" >"$work/out" 2>&1 ||
    { echo "the walkthrough failed:"; cat "$work/out"; exit 1; }
grep -q '^0000000a: 2800 1000 ' "$work/out" ||
    { echo "xxd showed otherwise:"; cat "$work/out"; exit 1; }
untracked=$(git status --porcelain --untracked-files=all | grep '^??' || true)
[ -z "$untracked" ] || { echo "the walkthrough leaves files that .gitignore does not ignore:"; echo "$untracked"; exit 1; }
# The jump table's address in `jmp [jump_table + eax*4]` (the field at 0x0A), and the table's
# first entry (at 0x28, the address of `first`, 0x0E).
[ "$(xxd -s 0x0a -l 4 -p placed.bin)" = "28001000" ]
[ "$(xxd -s 0x28 -l 4 -p placed.bin)" = "0e001000" ]
echo "placed at 0x00100000: the jump through 0x00100028, whose first entry is 0x0010000e"
