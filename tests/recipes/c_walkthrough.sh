#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The C walkthrough (doc/c.md) and the 64-bit one (doc/amd64.md), each block run as it stands, in
# a copy of the files it names and nothing of the suite's build but the programs: the blob
# compiled, merged, folded and converted, and the example host built by the block itself and run
# under Wine (with MinGW), or built for Linux (the ELF path, with elf: GNU ld and lld; 32-bit for
# i386 blobs, x86-64 for 64-bit ones), which must print at each address the block names what the
# assembly blob prints (tests/placed/tables.expected). The ELF path's further blob
# (examples/elf) must print wide.expected, with no warning of either linker, from objects that
# call what doc/c.md says they call. BLOCK names the blocks to run, by their markers; without
# one, the i386 blocks of the kind are run.
# With cmake-install or deb, the ELF blocks run as doc/c.md says to run them from an install: in
# a copy of the installed examples (cmake --install into a prefix of the test's own, or the
# Debian package unpacked), with the installed programs, the installed linker scripts for
# ../../recipes/ and the placer header's installed folder for ../../loader.
#   c_walkthrough.sh REPO NATIVE_BUILD WINE_RUNNER [BLOCK...]
#   c_walkthrough.sh REPO NATIVE_BUILD elf [BLOCK...]
#   c_walkthrough.sh REPO NATIVE_BUILD cmake-install|deb [BLOCK...]
set -euo pipefail
repo=$1 native=$2 runner=$3
shift 3
blocks=(gcc clang)
installed=
case $runner in
    cmake-install | deb) installed=$runner runner=elf ;;
esac
[ "$runner" != elf ] || blocks=(gcc-elf clang-elf clang-lld gcc-elf-more clang-lld-more)
[ $# -eq 0 ] || blocks=("$@")
# What the objects of a block call outside themselves, which the block's link must give.
declare -A needs=([gcc-elf-more]="__udivdi3 mix" [clang-lld-more]="__udivdi3 memcpy memset mix")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
examples=$repo/examples
if [ "$installed" = cmake-install ]; then
    prefix=$work/prefix
    cmake --install "$native" --prefix "$prefix" >/dev/null
elif [ "$installed" = deb ]; then
    cpack -G DEB --config "$native/CPackConfig.cmake" -B "$work/packages" >/dev/null
    dpkg -x "$work"/packages/peltrax_*.deb "$work/root"
    prefix=$work/root/usr
fi
[ -z "$installed" ] || examples=$prefix/share/doc/peltrax/examples

fail() {
    echo "FAIL: $*"
    exit 1
}

# The shell block after the marker line, in either page.
block() {
    awk -v marker="<!-- walkthrough-c: $1 -->" '$0 == marker { found = 1; next }
        found && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on { print }' \
        "$repo/doc/c.md" "$repo/doc/amd64.md"
}

# The line the fold prints of the block's object: none for NASM's, which needs no fold.
fold_line() {
    case $1 in
        amd64-nasm) ;;
        amd64-*elf* | amd64-*lld*) echo '^blob.o: folded an ELF64 .* object into COFF: .* relocations into .*: blob.obj$' ;;
        *elf* | *lld*) echo '^blob.o: folded an ELF32 i386 object into COFF: .* relocations into .*: blob.obj$' ;;
        *) echo '^blob.obj: folded .* relocations into .*: blob.obj$' ;;
    esac
}

for name in "${blocks[@]}"; do
    commands=$(block "$name")
    [ -n "$commands" ] || fail "doc/c.md has no walkthrough block $name"
    tree=$work/$name
    bin=$work/$name-bin
    mkdir -p "$tree/examples" "$tree/recipes" "$tree/build" "$bin"
    cp -r "$examples/c" "$examples/elf" "$examples/host" "$examples/amd64" "$tree/examples/"
    cp "$repo/.gitignore" "$tree/"
    if [ -n "$installed" ]; then
        # Installed: no export of the build's folder, the install's scripts and header folder.
        commands=$(grep -v '^export PATH=' <<<"$commands" |
            sed "s|\.\./\.\./recipes/|$prefix/share/peltrax/|g; s|\.\./\.\./loader|$prefix/include/peltrax|g")
        ! grep -q -E 'recipes/|loader|build/native' <<<"$commands" ||
            fail "$name: names the repository's files: $commands"
        PATH=$prefix/bin:$PATH
    else
        cp -r "$repo/loader" "$tree/"
        cp "$repo"/recipes/*.ld "$tree/recipes/"
        ln -s "$native" "$tree/build/native"
    fi
    git -C "$tree" init -q && git -C "$tree" add -A
    # The block's wine is the suite's runner (its own prefix), with the PATH it was given.
    printf '#!/bin/sh\nPATH="%s" exec "%s" "$@"\n' "$PATH" "$runner" >"$bin/wine"
    chmod +x "$bin/wine"
    (cd "$tree" && PATH=$bin:$PATH bash -euo pipefail -c "$commands") >"$work/$name.out" 2>&1 ||
        fail "$name: the walkthrough failed: $(cat "$work/$name.out")"
    # The repository's .gitignore ignores everything the block leaves.
    untracked=$(git -C "$tree" status --porcelain --untracked-files=all | grep '^??' || true)
    [ -z "$untracked" ] || fail "$name: leaves files that .gitignore does not ignore: $untracked"
    fold_line=$(fold_line "$name")
    if [ -n "$fold_line" ]; then
        grep -q "$fold_line" "$work/$name.out" ||
            fail "$name: no fold line: $(cat "$work/$name.out")"
    fi
    ! grep -i 'warning' "$work/$name.out" || fail "$name: a tool warned"
    # The host's last run names the addresses, after the image, the table and the alignment.
    read -r -a host_line <<<"$(grep -E '^(\./host|wine) ' <<<"$commands" | tail -n 1 | sed 's/ *#.*//')"
    addresses=$((${#host_line[@]} - 4))
    [ "${host_line[0]}" != wine ] || addresses=$((addresses - 1))
    runs=$(grep -c '^== ' "$work/$name.out")
    [ "$runs" -eq "$addresses" ] || fail "$name: $runs runs, not $addresses"
    expected=$repo/tests/placed/tables.expected
    case $name in
        *-more)
            expected=$repo/tests/recipes/wide.expected
            undefined=$(nm "$tree/examples/elf/"{wide,data}.o)
            for symbol in ${needs[$name]}; do
                grep -q " U $symbol\$" <<<"$undefined" ||
                    fail "$name: the objects call no $symbol, which doc/c.md says they need"
            done
            ;;
    esac
    for run in $(seq "$runs"); do
        awk -v run="$run" '/^== / { n++; next } n == run && !/^blob\.o(bj)?: |^ *[0-9]+ \.flat|^ +CONTENTS/' \
            "$work/$name.out" | diff -u "$expected" - ||
            fail "$name: run $run printed otherwise"
    done
    echo "ok $name: $(grep -E '^blob\.o(bj)?: folded' "$work/$name.out" || echo "no fold"); ran at $runs addresses as $(basename "$expected") says"
done
