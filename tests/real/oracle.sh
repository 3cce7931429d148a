#!/usr/bin/env bash
# Checks the tool on objects that real assemblers made, against tools that already know the
# answer: MinGW's objcopy (the section's bytes), objdump (its relocations) and GNU ld (the
# section linked at an address, which the code image placed there with its table must equal).
#   oracle.sh ORACLE_TOOLS PLACE FIXTURES COMMAND...
#   (PLACE: examples/place.c built; COMMAND: the program, after its runner if any)
set -euo pipefail
tools=$1 place=$2 fixtures=$3
shift 3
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

    # The highest base at which the section still fits below 4 GiB: there the fields that hold
    # an offset before the image's start (entry - 8) wrap around.
    size=$(stat -c %s "$work/section.bin")
    high=$(printf '0x%08x' $(( (0x100000000 - size) & ~0xFFF )))
    for base in 0x00001000 0x00400000 0x7fff0000 "$high"; do
        linked_at "$object" "$base" "$work/linked.bin"
        head -c "$(stat -c %s "$work/out.bin")" "$work/linked.bin" >"$work/linked.cut"
        "$place" "$work/out.bin" "$work/out.rel" "$base" "$work/placed.bin"
        cmp "$work/placed.bin" "$work/linked.cut" || fail "$object at $base: placed image differs from GNU ld's"
    done
    echo "ok $object: $(( $(stat -c %s "$work/out.rel") / 4 - 1 )) fields, placed as ld links at 4 bases"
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
