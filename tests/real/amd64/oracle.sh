#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The 64-bit path against GNU ld, which already knows the answer. The NASM blob assembled for
# win64 (small.obj) converts as it stands; every other object of this folder that peltrax-fold
# takes (NASM -f elf64, GNU as --64, GCC -fpie and -mcmodel=large, clang, MinGW's GCC) is folded
# first. Each image, placed by peltrax_place64 at four bases (one above 4 GiB, one in the higher
# half), must be what GNU ld links of the original object there (ld -m elf_x86_64 for ELF,
# MinGW's ld for COFF), up to the cut; folding the folded object again changes nothing. The
# example host's 64-bit blob (examples/amd64/steps.asm), assembled here for win64, converts as it
# stands too. The refused objects give the lines of NAME.expected with status 2, and a file
# already standing at the output's name stays as it was.
#   oracle.sh ORACLE_TOOLS FOLD COMMAND...
#   (FOLD: peltrax-fold; COMMAND: peltrax64, after its runner if any, which runs the fold too)
set -euo pipefail
for tool in nasm ld x86_64-w64-mingw32-ld x86_64-w64-mingw32-objcopy; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: not compared"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
done
tools=$1 fold=$2
shift 2
runner=("${@:1:$#-1}")
peltrax64=("$@")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bases="0x1000 0x400000 0x7fff00000000 0xffffffff80000000"

fail() {
    echo "FAIL: $*"
    exit 1
}

# GNU ld links .flat alone at the base: ELF objects as the text of a flat binary, COFF ones as a
# PE image whose .flat objcopy gives.
linked_at() {
    local object=$1 base=$2 out=$3
    case $object in
        *.o)
            printf 'SECTIONS {\n  .text : { *(.flat) }\n  /DISCARD/ : { *(*) }\n}\n' >"$work/link.ld"
            ld -m elf_x86_64 --oformat binary -e 0 -Ttext="$base" -T "$work/link.ld" -o "$out" \
                "$object"
            ;;
        *)
            printf 'SECTIONS {\n  .flat %s : { *(.flat) }\n  /DISCARD/ : { *(*) }\n}\n' "$base" \
                >"$work/link.ld"
            x86_64-w64-mingw32-ld --image-base=0 -e 0 -T "$work/link.ld" -o "$work/linked.exe" \
                "$object"
            x86_64-w64-mingw32-objcopy -O binary -j .flat "$work/linked.exe" "$out"
            ;;
    esac
}

run_fold() {
    cp "$1" "$work/in.o"
    set +e
    (cd "$work" && "${runner[@]}" "$fold" in.o folded.obj >"$work/fold.out" 2>"$work/fold.err")
    fold_status=$?
    set -e
    [ ! -s "$work/fold.err" ] || fail "$1: the fold wrote to stderr: $(cat "$work/fold.err")"
}

# Converts $1 and places its image at each base against ld's link of the object $2.
placed_as_linked() {
    local coff=$1 object=$2
    cp "$coff" "$work/conv.obj"
    rm -f "$work/image.bin" "$work/table.rel"
    (cd "$work" && "${peltrax64[@]}" conv.obj image.bin table.rel >"$work/stdout" 2>&1) ||
        fail "$object: peltrax64 refused it: $(cat "$work/stdout")"
    [ -s "$work/table.rel" ] || fail "$object: no table: nothing is placed"
    for base in $bases; do
        "$tools" place64 "$work/image.bin" "$work/table.rel" "$base" "$work/placed.bin"
        linked_at "$object" "$base" "$work/linked.bin"
        cmp "$work/placed.bin" <(head -c "$(stat -c %s "$work/image.bin")" "$work/linked.bin") ||
            fail "$object: placed at $base, not what ld links there"
    done
}

placed_as_linked "$here/small.obj" "$here/small.obj"
echo "ok small.obj: converted by peltrax64 and placed at $bases as GNU ld links it"
# The example host's 64-bit blob, every form of absolute address a 64-bit blob has (a jump
# table, pointers in data, 64-bit immediates, a label plus an addend), as NASM assembles it here.
nasm -f win64 -o "$work/steps.obj" "$here/../../../examples/amd64/steps.asm"
placed_as_linked "$work/steps.obj" "$work/steps.obj"
echo "ok examples/amd64/steps.asm: converted by peltrax64 and placed at $bases as MinGW's ld links it"

count=0
for object in "$here"/nasm-small.o "$here"/gas-small.o "$here"/gas-merged.o "$here"/c-*.o \
    "$here"/c-*.obj; do
    run_fold "$object"
    [ "$fold_status" -eq 0 ] || fail "$object: the fold gave status $fold_status: $(cat "$work/fold.out")"
    cp "$work/folded.obj" "$work/folded.keep"
    placed_as_linked "$work/folded.keep" "$object"
    cp "$work/folded.keep" "$work/again.o"
    (cd "$work" && "${runner[@]}" "$fold" again.o again.obj >"$work/again.out") ||
        fail "$object: folding the folded object was refused: $(cat "$work/again.out")"
    cmp "$work/again.obj" "$work/folded.keep" || fail "$object: folding the folded object changed it"
    echo "ok $(basename "$object"): $(sed 's/^in.o: //; s/: folded.obj$//' "$work/fold.out"); placed as ld links"
    count=$((count + 1))
done
[ "$count" -ge 10 ] || fail "only $count objects folded"

# A GOT load of data of the blob, which the fold relaxes as GNU ld relaxes it in a
# position-independent link (mov from the GOT made a lea): placed as ld -pie links it.
for object in "$here"/pie-clang-extern.o; do
    run_fold "$object"
    [ "$fold_status" -eq 0 ] || fail "$object: the fold gave status $fold_status: $(cat "$work/fold.out")"
    cp "$work/folded.obj" "$work/relaxed.obj"
    cp "$work/relaxed.obj" "$work/conv.obj"
    (cd "$work" && "${peltrax64[@]}" conv.obj image.bin table.rel >"$work/stdout" 2>&1) ||
        fail "$object: peltrax64 refused it: $(cat "$work/stdout")"
    for base in $bases; do
        "$tools" place64 "$work/image.bin" "$work/table.rel" "$base" "$work/placed.bin"
        ld -m elf_x86_64 -pie --no-dynamic-linker -e 0 --section-start=.flat="$base" \
            -o "$work/linked.elf" "$object" 2>/dev/null
        objcopy -O binary -j .flat "$work/linked.elf" "$work/linked.bin"
        cmp "$work/placed.bin" <(head -c "$(stat -c %s "$work/image.bin")" "$work/linked.bin") ||
            fail "$object: placed at $base, not what ld -pie links there"
    done
    echo "ok $(basename "$object"): its GOT loads relaxed, placed as ld -pie links it"
done

# A RELA record carries its addend, and a linker writes the field over whatever bytes it holds:
# the merged object with bytes of its own in every relocated field is placed as ld links it.
cp "$here/gas-merged.o" "$work/junk.o"
# The section's file offset: the third field after its name ("[ 1]" splits in two, "[10]" not).
data=$(( 0x$(readelf -SW "$work/junk.o" |
    awk '{ for (i = 1; i <= NF; ++i) if ($i == ".flat") print $(i + 3) }') ))
while read -r offset type; do
    size=8
    [ "$type" = R_X86_64_PC32 ] && size=4
    head -c "$size" /dev/zero | tr '\0' '\245' |
        dd of="$work/junk.o" bs=1 seek=$(( data + 0x$offset )) conv=notrunc status=none
done < <(readelf -rW "$work/junk.o" | awk '$3 ~ /^R_X86_64_/ { print $1, $3 }')
run_fold "$work/junk.o"
[ "$fold_status" -eq 0 ] || fail "junk.o: the fold gave status $fold_status: $(cat "$work/fold.out")"
cp "$work/folded.obj" "$work/junk.obj"
placed_as_linked "$work/junk.obj" "$work/junk.o"
echo "ok gas-merged.o with bytes in its fields: placed as ld links it, the fields written over"

for name in refused-abs32.o refused-got.o refused-got-g.o refused-apart.o refused-win64.obj; do
    printf 'an earlier output\n' >"$work/folded.obj"
    cp "$work/folded.obj" "$work/earlier"
    run_fold "$here/$name"
    [ "$fold_status" -eq 2 ] || fail "$name: the fold gave status $fold_status"
    sed 's/^in\.o/'"$name"'/' "$work/fold.out" | diff -u "$here/${name%.*}.expected" - ||
        fail "$name: the fold's lines differ"
    cmp "$work/folded.obj" "$work/earlier" || fail "$name: the earlier output was changed"
    echo "ok $name: refused, $(grep -c '(.flat+' "$work/fold.out") relocations named, the earlier output kept"
done
