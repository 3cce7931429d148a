#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the fold of real ELF objects against GNU ld, which already knows the answer: each object
# of this folder that peltrax-fold takes is folded, converted and placed at several bases up to
# the highest below 4 GiB, and must equal what ld -m elf_i386 --oformat binary links of the
# original object there; the COFF object asks for .flat's alignment and carries its symbols;
# folding it again changes nothing. The refused objects give the lines of NAME.expected with
# status 2, and a file already standing at the output's name stays byte for byte as it was.
#   oracle.sh PLACE FIXTURES FOLD COMMAND...
#   (PLACE: examples/place.c built; FOLD: peltrax-fold; COMMAND: the converter, after its runner
#   if any, which runs the fold too)
set -euo pipefail
place=$1 fixtures=$2 fold=$3
shift 3
runner=("${@:1:$#-1}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# GNU ld links .flat alone at the base, as the text of a flat binary.
linked_at() {
    local object=$1 base=$2 out=$3
    printf 'SECTIONS {\n  .text : { *(.flat) }\n  /DISCARD/ : { *(*) }\n}\n' >"$work/link.ld"
    ld -m elf_i386 --oformat binary -e 0 -Ttext="$base" -T "$work/link.ld" -o "$out" "$object"
}

# Runs the fold on a copy of the object in the work folder, into folded.obj; sets fold_status and
# leaves its lines in fold.out.
run_fold() {
    cp "$1" "$work/in.o"
    set +e
    (cd "$work" && "${runner[@]}" "$fold" in.o folded.obj >"$work/fold.out" 2>"$work/fold.err")
    fold_status=$?
    set -e
    [ ! -s "$work/fold.err" ] || fail "$1: the fold wrote to stderr: $(cat "$work/fold.err")"
}

convert() {
    cp "$1" "$work/conv.obj"
    shift
    rm -f "$work/out.bin" "$work/out.rel"
    set +e
    (cd "$work" && "$@" conv.obj out.bin out.rel >"$work/stdout" 2>&1)
    status=$?
    set -e
}

# The alignment objdump shows for .flat (2**N), in the ELF object and in the COFF one.
alignment() {
    "$1" -h "$2" | awk '$2 == ".flat" { print $7 }'
}

# The symbols of .flat that nm shows, "value name", sorted, without the section's own.
symbols() {
    "$1" --defined-only "$2" | awk '$3 != ".flat" { print $1, $3 }' | sort
}

count=0
for object in "$fixtures"/nasm-small.o "$fixtures"/gas-small.o "$fixtures"/grouped.o \
    "$fixtures"/c-*.o; do
    rm -f "$work/folded.obj"
    run_fold "$object"
    [ "$fold_status" -eq 0 ] && grep -q '^in.o: folded an ELF32 i386 object into COFF: ' "$work/fold.out" ||
        fail "$object: the fold gave status $fold_status: $(cat "$work/fold.out")"
    cp "$work/folded.obj" "$work/folded.keep"
    convert "$work/folded.keep" "$@"
    [ "$status" -eq 0 ] && [ ! -s "$work/stdout" ] ||
        fail "$object folded: the converter gave status $status: $(cat "$work/stdout")"
    size=$(stat -c %s "$work/out.bin")
    # The highest page at which the whole section still fits below 4 GiB.
    section=$(( 0x$(objdump -h "$object" | awk '$2 == ".flat" { print $3 }') ))
    bases="0x00001000 0x00400000 0x7fff0000 $(printf '0x%08x' $(( (0x100000000 - section) & ~0xFFF )))"
    for base in $bases; do
        linked_at "$object" "$base" "$work/linked.bin"
        head -c "$size" "$work/linked.bin" >"$work/linked.cut"
        "$place" "$work/out.bin" "$work/out.rel" "$base" "$work/placed.bin"
        cmp "$work/placed.bin" "$work/linked.cut" ||
            fail "$object, at $base: the placed image differs from GNU ld's link of the object"
    done
    [ "$(alignment objdump "$object")" = "$(alignment i686-w64-mingw32-objdump "$work/folded.keep")" ] ||
        fail "$object: the COFF object asks for another alignment"
    diff <(symbols nm "$object") <(symbols i686-w64-mingw32-nm "$work/folded.keep") >/dev/null ||
        fail "$object: the COFF object's symbols of .flat differ: $(diff <(symbols nm "$object") <(symbols i686-w64-mingw32-nm "$work/folded.keep"))"
    cp "$work/folded.keep" "$work/again.o"
    (cd "$work" && "${runner[@]}" "$fold" again.o again.obj >"$work/again.out") ||
        fail "$object: folding the folded object was refused: $(cat "$work/again.out")"
    cmp "$work/again.obj" "$work/folded.keep" || fail "$object: folding the folded object changed it"
    grep -q '^again.o: nothing to fold: ' "$work/again.out" || fail "$object: folded twice: $(cat "$work/again.out")"
    echo "ok $object: $(sed 's/^in.o: //; s/: folded.obj$//' "$work/fold.out"); placed as ld links at $bases"
    count=$((count + 1))
done
[ "$count" -ge 5 ] || fail "only $count objects folded"

# What no fix-up serves: each relocation named with what to change, status 2, and the file that
# stands at the output's name kept as it was.
for name in refused pic pic-g lto ifunc bitcode group; do
    printf 'an earlier output\n' >"$work/folded.obj"
    cp "$work/folded.obj" "$work/earlier"
    run_fold "$fixtures/$name.o"
    [ "$fold_status" -eq 2 ] || fail "$name.o: the fold gave status $fold_status"
    sed 's/^in\.o/'"$name"'.o/' "$work/fold.out" | diff -u "$fixtures/$name.expected" - ||
        fail "$name.o: the fold's lines differ"
    cmp "$work/folded.obj" "$work/earlier" || fail "$name.o: the earlier output was changed"
    echo "ok $name.o: refused, $(grep -c '(.flat+' "$work/fold.out") relocations named, the earlier output kept"
done
