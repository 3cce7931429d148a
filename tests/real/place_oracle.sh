#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# peltrax-place on real objects, against GNU ld and against the placer of peltrax_place.h: each
# object is converted (folded first where it needs it), and its image placed by peltrax-place at
# several bases up to the highest page below 4 GiB must be byte for byte what GNU ld links of the
# object there (ld --oformat binary -Ttext=BASE) and what the header's placer writes; with --64,
# the AMD64 blob at bases above 4 GiB and in the higher half likewise. Where a field's sum passes
# the top, the note must count exactly the fields that wrap, counted here from the image and the
# table; an image that reaches past 4 GiB, which ld refuses to link, is placed as the header's
# placer places it.
#   place_oracle.sh PLACE ORACLE_TOOLS PELTRAX PELTRAX64 FOLD FIXTURES REPO COMMAND...
#   (PLACE: examples/place.c built; ORACLE_TOOLS: its place64; COMMAND: peltrax-place, after its
#   runner if any)
set -euo pipefail
for tool in ld nasm i686-w64-mingw32-ld i686-w64-mingw32-objcopy; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: not compared"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
done
place=$1 tools=$2 peltrax=$3 peltrax64=$4 fold=$5 fixtures=$6 repo=$7
shift 7
command=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAIL: $*"
    exit 1
}

# The fields of a table whose sum with the base passes 2^WIDTH (32 or 64), each field read from
# the image: their count.
wrapping() {
    local image=$1 table=$2 base=$3 width=$4 count=0 offset value
    local bytes=$((width / 8))
    while read -r offset; do
        [ "$offset" = ffffffff ] && continue
        value=$(od -A n -t x"$bytes" -j $((16#$offset)) -N "$bytes" "$image" | tr -d ' ')
        if [ "$width" -eq 32 ]; then
            (((16#$value + base) >> 32 != 0)) && count=$((count + 1))
        else
            # Unsigned 64-bit, in the shell's signed arithmetic: the sum wraps exactly when it is
            # below the base, compared with the sign bits flipped.
            local flip=$((1 << 63))
            ((((16#$value + base) ^ flip) < (base ^ flip))) && count=$((count + 1))
        fi
    done < <("$tools" table "$table")
    echo "$count"
}

# Places IMAGE with TABLE at BASE by peltrax-place (FLAGS before the operands) into placed.bin,
# checks it against the header's placer (header.bin), and checks its note against the count of
# wrapping fields.
placed_by_both() {
    local image=$1 table=$2 base=$3 width=$4 what=$5 status=0 wraps
    shift 5
    rm -f placed.bin header.bin
    "${command[@]}" "$@" "$image" "$table" "$base" placed.bin >note 2>err || status=$?
    [ "$status" -eq 0 ] && [ ! -s err ] || fail "$what at $base: status $status, $(cat note err)"
    if [ "$width" -eq 32 ]; then
        "$place" "$image" "$table" "$base" header.bin
    else
        "$tools" place64 "$image" "$table" "$base" header.bin
    fi
    cmp placed.bin header.bin || fail "$what at $base: not what the header's placer writes"
    wraps=$(wrapping "$image" "$table" "$base" "$width")
    if [ "$wraps" -eq 0 ]; then
        [ ! -s note ] || fail "$what at $base: a note, with no field past the top: $(cat note)"
    else
        grep -q "^$image: note: fields past .* at $(printf '0x%x' "$base"): $wraps, placed modulo 2^$width as the processor adds; " note ||
            fail "$what at $base: $wraps fields wrap, but the note says: $(cat note)"
    fi
}

# GNU ld links .flat alone at the base as the text of a flat binary: ELF's ld for NASM's COFF
# and ELF objects, MinGW's for the C objects of the COFF path, whose relative references to the
# merged sections only a PE link resolves as the compiler meant.
linked_at() {
    local object=$1 base=$2 linker=$3
    if [ "$linker" = mingw ]; then
        printf 'SECTIONS {\n  .flat %s : { *(.flat) }\n  /DISCARD/ : { *(*) }\n}\n' "$base" >link.ld
        i686-w64-mingw32-ld --image-base=0 -e 0 -T link.ld -o linked.exe "$object"
        i686-w64-mingw32-objcopy -O binary -j .flat linked.exe linked.bin
    else
        printf 'SECTIONS {\n  .text : { *(.flat) }\n  /DISCARD/ : { *(*) }\n}\n' >link.ld
        ld -m elf_i386 --oformat binary -e 0 -Ttext="$base" -T link.ld -o linked.bin "$object"
    fi
}

# The bases: low, the usual one, high, and the highest page below 4 GiB.
bases="0x00001000 0x00400000 0x7fff0000 0xfffff000"
noted=0
check32() {
    local object=$1 linker=$2 needs_fold=$3 input=$1 size base
    if [ "$needs_fold" = yes ]; then
        "$fold" "$object" folded.obj >/dev/null || fail "$object: not folded"
        input=folded.obj
    fi
    "$peltrax" "$input" image.bin table.rel || fail "$object: not converted"
    [ -s table.rel ] || fail "$object: no table: nothing would be placed"
    size=$(stat -c %s image.bin)
    for base in $bases; do
        placed_by_both image.bin table.rel "$base" 32 "$object"
        [ -s note ] && noted=$((noted + 1))
        if (( base + size <= 0x100000000 )); then
            linked_at "$object" "$base" "$linker"
            cmp placed.bin <(head -c "$size" linked.bin) ||
                fail "$object at $base: not what GNU ld links there"
        fi
    done
    # The image placed so high that it reaches past 4 GiB, its last 4 bytes above the top: ld
    # links no such layout, and the header's placer is the measure.
    base=$(( 0x100000000 - size + 4 ))
    placed_by_both image.bin table.rel "$base" 32 "$object"
    [ -s note ] && noted=$((noted + 1))
    echo "ok $object: $(( $(stat -c %s table.rel) / 4 - 1 )) fields, placed as GNU ld links at $bases and as the header places them; $noted notes so far"
}

check32 "$repo/examples/blob.obj" elf no
check32 "$fixtures/nasm/small.obj" elf no
check32 "$fixtures/elf/c-gcc-O2.o" elf yes
check32 "$fixtures/elf/c-clang.o" elf yes
check32 "$fixtures/c/gcc-O2.obj" mingw yes
check32 "$fixtures/c/clang-msvc.obj" mingw yes

# The AMD64 blob, as peltrax64 converts it, with --64: above 4 GiB and in the higher half too.
"$peltrax64" "$fixtures/amd64/small.obj" image.bin table.rel
nasm -f elf64 -o small.o "$fixtures/amd64/small.asm"
size=$(stat -c %s image.bin)
for base in 0x1000 0x400000 0xfffff000 0x7fff00000000 0xffffffff80000000; do
    placed_by_both image.bin table.rel "$base" 64 "amd64/small.obj" --64
    ld -m elf_x86_64 --oformat binary --section-start=.flat="$base" -e entry -o linked.bin small.o
    cmp placed.bin <(head -c "$size" linked.bin) || fail "amd64/small.obj at $base: not what GNU ld links there"
done
# A note was asked of some of these placings, and each said what the count here says.
[ "$noted" -gt 0 ] || fail "no field wrapped at any base: the note went untested"
echo "ok amd64/small.obj: placed with --64 as GNU ld links it up to the higher half"
