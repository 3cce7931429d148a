#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The C walkthrough (doc/c.md), each block run as it stands, in a copy of the files it names and
# nothing of the suite's build but the programs: the blob compiled, merged, folded and
# converted, and the example host built by the block itself and run under Wine (with MinGW), or
# built for 32-bit Linux (the ELF path, with elf), which must print at each address what the
# assembly blob prints (tests/placed/tables.expected).
#   c_walkthrough.sh REPO NATIVE_BUILD WINE_RUNNER
#   c_walkthrough.sh REPO NATIVE_BUILD elf
set -euo pipefail
repo=$1 native=$2 runner=$3
blocks=(gcc clang)
fold_line='^blob.obj: folded .* relocations into .*: blob.obj$'
if [ "$runner" = elf ]; then
    blocks=(gcc-elf clang-elf)
    fold_line='^blob.o: folded an ELF32 i386 object into COFF: .* relocations into .*: blob.obj$'
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The shell block after the marker line.
block() {
    awk -v marker="<!-- walkthrough-c: $1 -->" '$0 == marker { found = 1; next }
        found && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on { print }' "$repo/doc/c.md"
}

for name in "${blocks[@]}"; do
    commands=$(block "$name")
    [ -n "$commands" ] || fail "doc/c.md has no walkthrough block $name"
    tree=$work/$name
    mkdir -p "$tree/examples" "$tree/recipes" "$tree/build" "$tree/bin"
    cp -r "$repo/examples/c" "$repo/examples/host" "$tree/examples/"
    cp -r "$repo/loader" "$tree/"
    cp "$repo/recipes/flat.ld" "$repo/recipes/flat-elf.ld" "$tree/recipes/"
    ln -s "$native" "$tree/build/native"
    # The block's wine is the suite's runner (its own prefix), with the PATH it was given.
    printf '#!/bin/sh\nPATH="%s" exec "%s" "$@"\n' "$PATH" "$runner" >"$tree/bin/wine"
    chmod +x "$tree/bin/wine"
    (cd "$tree" && PATH=$tree/bin:$PATH bash -euo pipefail -c "$commands") >"$work/$name.out" 2>&1 ||
        fail "$name: the walkthrough failed: $(cat "$work/$name.out")"
    grep -q "$fold_line" "$work/$name.out" ||
        fail "$name: no fold line: $(cat "$work/$name.out")"
    runs=$(grep -c '^== ' "$work/$name.out")
    [ "$runs" -eq 2 ] || fail "$name: $runs runs, not 2"
    for run in 1 2; do
        awk -v run="$run" '/^== / { n++; next } n == run && !/^blob\.o(bj)?: |^ *[0-9]+ \.flat|^ +CONTENTS/' \
            "$work/$name.out" | diff -u "$repo/tests/placed/tables.expected" - ||
            fail "$name: run $run printed otherwise"
    done
    echo "ok $name: $(grep -E '^blob\.o(bj)?: folded' "$work/$name.out"); ran at 2 addresses as the assembly blob does"
done
