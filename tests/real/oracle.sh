#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the tool on objects that real assemblers made, against tools that already know the
# answer: MinGW's objcopy (the section's bytes), objdump (its relocations) and GNU ld (the
# section linked at an address, which the code image placed there with its table must equal).
# Objects the converter refuses for their label references and relative ones (LLVM's, and C
# merged into .flat with recipes/flat.ld) are folded first: the folded object, converted and
# placed, must equal what GNU ld links of the original, at every base.
#   oracle.sh ORACLE_TOOLS PLACE FIXTURES FOLD COMMAND...
#   (PLACE: examples/place.c built; FOLD: peltrax-fold; COMMAND: the converter, after its runner
#   if any, which runs the fold too)
set -euo pipefail
tools=$1 place=$2 fixtures=$3 fold=$4
shift 4
runner=("${@:1:$#-1}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The section's raw bytes, and its relocations as objdump shows them: "offset type value".
section_bytes() { i686-w64-mingw32-objcopy -O binary -j .flat "$1" "$2"; }
relocations() {
    i686-w64-mingw32-objdump -r -j .flat "$1" |
        awk '/^RELOCATION RECORDS/ { on = 1; next } on && $1 ~ /^[0-9a-f]+$/ { print $1, $2, $3 }'
}

# GNU ld links the section alone at the base; objcopy gives its bytes.
linked_at() {
    local object=$1 base=$2 out=$3
    printf 'SECTIONS {\n  .flat %s : { *(.flat) }\n  /DISCARD/ : { *(*) }\n}\n' "$base" >"$work/link.ld"
    i686-w64-mingw32-ld --image-base=0 -e 0 -T "$work/link.ld" -o "$work/linked.exe" "$object"
    i686-w64-mingw32-objcopy -O binary -j .flat "$work/linked.exe" "$out"
}

# Runs the fold on a copy of the object in the work folder: folded.obj; sets fold_status and
# leaves its output in fold.out.
fold() {
    cp "$1" "$work/in.obj"
    rm -f "$work/folded.obj"
    set +e
    (cd "$work" && "${runner[@]}" "$fold" in.obj folded.obj >"$work/fold.out" 2>"$work/fold.err")
    fold_status=$?
    set -e
    [ ! -s "$work/fold.err" ] || fail "$1: the fold wrote to stderr: $(cat "$work/fold.err")"
}

# The bases: low, the usual one, high, and the highest at which the section still fits below
# 4 GiB, where fields that hold an offset before the image's start (entry - 8) wrap around.
bases_for() {
    local size
    size=$(stat -c %s "$1")
    echo 0x00001000 0x00400000 0x7fff0000 "$(printf '0x%08x' $(( (0x100000000 - size) & ~0xFFF )))"
}

# The last conversion's image, placed with its table at BASE, must be what GNU ld links of the
# section of ORIGINAL there (cut as the image is); linked.bin keeps ld's link.
placed_as_linked() {
    local original=$1 base=$2 what=$3
    linked_at "$original" "$base" "$work/linked.bin"
    head -c "$(stat -c %s "$work/out.bin")" "$work/linked.bin" >"$work/linked.cut"
    "$place" "$work/out.bin" "$work/out.rel" "$base" "$work/placed.bin"
    cmp "$work/placed.bin" "$work/linked.cut" ||
        fail "$what, at $base: placed image differs from GNU ld's link of the original"
}

# Runs the command (the rest of the arguments) on a copy of the object in the work folder.
convert() {
    local object=$1
    shift
    cp "$object" "$work/in.obj"
    rm -f "$work/out.bin" "$work/out.rel"
    set +e
    (cd "$work" && "$@" in.obj out.bin out.rel >"$work/stdout" 2>"$work/stderr")
    status=$?
    set -e
    [ ! -s "$work/stderr" ] || fail "$object: the program wrote to stderr"
}

for object in "$fixtures"/nasm/*.obj "$fixtures"/gas/*.obj; do
    convert "$object" "$@"
    [ "$status" -eq 0 ] && [ ! -s "$work/stdout" ] || fail "$object: status $status, $(cat "$work/stdout")"

    section_bytes "$object" "$work/section.bin"
    "$tools" cut "$work/section.bin" "$work/expected.bin"
    cmp "$work/out.bin" "$work/expected.bin" || fail "$object: the code image is not the section cut at its marker"

    relocations "$object" >"$work/relocations"
    [ -z "$(awk '$2 != "dir32" || $3 != ".flat"' "$work/relocations")" ] ||
        fail "$object: objdump shows relocations of another kind"
    { awk '{ print $1 }' "$work/relocations"; echo ffffffff; } >"$work/expected.table"
    "$tools" table "$work/out.rel" >"$work/table"
    cmp "$work/table" "$work/expected.table" || fail "$object: the table is not objdump's list of relocations"

    for base in $(bases_for "$work/section.bin"); do
        placed_as_linked "$object" "$base" "$object"
    done
    echo "ok $object: $(( $(stat -c %s "$work/out.rel") / 4 - 1 )) fields, placed as ld links at 4 bases"

    # An object the converter takes comes out of the fold the same bytes.
    fold "$object"
    [ "$fold_status" -eq 0 ] && grep -q '^in.obj: nothing to fold: ' "$work/fold.out" ||
        fail "$object: the fold gave status $fold_status: $(cat "$work/fold.out")"
    cmp "$object" "$work/folded.obj" || fail "$object: the fold changed an object the converter takes"
done

# LLVM's assembler makes its references to labels, not to the section: the tool refuses them,
# having written the code image whole.
for object in "$fixtures"/llvm/*.obj; do
    convert "$object" "$@"
    [ "$status" -eq 2 ] && [ "$(cat "$work/stdout")" = $'No relocations found.\r' ] ||
        fail "$object: status $status, $(cat "$work/stdout")"
    section_bytes "$object" "$work/section.bin"
    "$tools" cut "$work/section.bin" "$work/expected.bin"
    cmp "$work/out.bin" "$work/expected.bin" || fail "$object: the code image is not complete"
    [ ! -s "$work/out.rel" ] || fail "$object: the table is not empty"
    [ -n "$(relocations "$object" | awk '$3 != ".flat"')" ] || fail "$object: LLVM now refers to the section"
    echo "ok $object: refused, the code image complete"
done

# An uninitialized .flat has a size and no bytes in the file (objdump shows no CONTENTS): the
# tool refuses it as holding no data, and both outputs stay empty.
for object in "$fixtures"/uninitialized/*.obj; do
    i686-w64-mingw32-objdump -h "$object" | grep -A1 ' \.flat ' | grep -q CONTENTS &&
        fail "$object: the assembler now gives the section contents"
    convert "$object" "$@"
    [ "$status" -eq 2 ] && [ "$(cat "$work/stdout")" = $'Source file\'s .flat section holds no data.\r' ] ||
        fail "$object: status $status, $(cat "$work/stdout")"
    [ ! -s "$work/out.bin" ] && [ ! -s "$work/out.rel" ] || fail "$object: an output is not empty"
    echo "ok $object: refused as holding no data, both outputs empty"
done
# Folded, LLVM's objects and the C objects convert, and their placed images are what ld links of
# the original objects; ld links the folded object the same, and folding it again changes
# nothing.
for object in "$fixtures"/llvm/*.obj "$fixtures"/c/*.obj; do
    [[ $(basename "$object") == refused*.obj ]] && continue
    convert "$object" "$@"
    [ "$status" -eq 2 ] && [ "$(cat "$work/stdout")" = $'No relocations found.\r' ] ||
        fail "$object: the converter took it unfolded: status $status, $(cat "$work/stdout")"
    fold "$object"
    [ "$fold_status" -eq 0 ] && grep -q '^in.obj: folded ' "$work/fold.out" ||
        fail "$object: the fold gave status $fold_status: $(cat "$work/fold.out")"
    cp "$work/folded.obj" "$work/folded.keep"
    folded=$(sed 's/^in.obj: //; s/: folded.obj$//' "$work/fold.out")
    convert "$work/folded.keep" "$@"
    [ "$status" -eq 0 ] && [ ! -s "$work/stdout" ] ||
        fail "$object folded: status $status, $(cat "$work/stdout")"
    [ -z "$(relocations "$work/folded.keep" | awk '$2 != "dir32"')" ] ||
        fail "$object folded: objdump shows relocations of another kind"
    section_bytes "$object" "$work/section.bin"
    for base in $(bases_for "$work/section.bin"); do
        placed_as_linked "$object" "$base" "$object folded"
        linked_at "$work/folded.keep" "$base" "$work/refolded.bin"
        cmp "$work/refolded.bin" "$work/linked.bin" ||
            fail "$object folded, at $base: ld links the folded object otherwise"
    done
    fold "$work/folded.keep"
    cmp "$work/folded.obj" "$work/folded.keep" || fail "$object: folding the folded object changed it"
    grep -q '^in.obj: nothing to fold: ' "$work/fold.out" || fail "$object: folded twice: $(cat "$work/fold.out")"
    echo "ok $object: $folded; placed as ld links at 4 bases"
done

# What no fix-up serves is refused, each relocation named with what to change (and, made with
# -g, with its source line), and no output is written.
for name in refused refused-g; do
    object=$fixtures/c/$name.obj
    fold "$object"
    [ "$fold_status" -eq 2 ] && [ ! -e "$work/folded.obj" ] ||
        fail "$object: the fold gave status $fold_status"
    diff -u "$fixtures/c/$name.expected" "$work/fold.out" || fail "$object: the fold's lines differ"
    echo "ok $object: refused, $(grep -c '(.flat+' "$work/fold.out") relocations named"
done

# The overflow form of the relocation count, as GNU ld -r writes it for more than 65,534
# relocations: 40,000 calls to a function of another file, which become relative references
# inside .flat, and 30,000 pointers. Made here, as the object takes a megabyte. Folded, 30,000
# remain in a plain count: converted and placed, the image is what ld links of the original.
{ echo '.section .flat,"xr"'; echo 'entry:'; for ((i = 0; i < 40000; i++)); do echo 'call far'; done; } >"$work/calls.s"
{ echo '.section .flat,"xr"'; echo '.globl far'; echo 'far: ret'; echo '.p2align 2'; echo 'label:'
  for ((i = 0; i < 30000; i++)); do echo '.long label + 4'; done; echo '.ascii "2CUT"'; } >"$work/pointers.s"
i686-w64-mingw32-as -o "$work/calls.o" "$work/calls.s"
i686-w64-mingw32-as -o "$work/pointers.o" "$work/pointers.s"
i686-w64-mingw32-ld -r -o "$work/overflow.obj" "$work/calls.o" "$work/pointers.o"
[ "$(od -A n -t u2 -j $((20 + 40 + 32)) -N 2 "$work/overflow.obj" | tr -d ' ')" = 65535 ] ||
    fail "ld -r did not write the overflow form"
cp "$work/overflow.obj" "$work/overflow.keep"
fold "$work/overflow.keep"
[ "$fold_status" -eq 0 ] && grep -q "^in.obj: folded 70000 relocations into 30000 (40000 relative ones resolved, .*, the count's overflow form made plain: folded.obj$" "$work/fold.out" ||
    fail "overflow form: the fold gave status $fold_status: $(cat "$work/fold.out")"
cp "$work/folded.obj" "$work/overflow.folded"
convert "$work/overflow.folded" "$@"
[ "$status" -eq 0 ] && [ ! -s "$work/stdout" ] || fail "overflow form folded: status $status, $(cat "$work/stdout")"
[ "$(( $(stat -c %s "$work/out.rel") / 4 - 1 ))" -eq 30000 ] || fail "overflow form folded: not 30,000 fields"
section_bytes "$work/overflow.keep" "$work/section.bin"
for base in $(bases_for "$work/section.bin"); do
    placed_as_linked "$work/overflow.keep" "$base" "overflow form folded"
done
echo "ok overflow form of ld -r: 70,000 relocations folded into a plain 30,000; placed as ld links at 4 bases"
