#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The 64-bit linker scripts on the C blob (examples/c): compiled with debugging information, the
# merge keeps it beside .flat, and the image and table are those of the blob compiled without
# it: none of it reaches the image. Compiled with unwind tables (.eh_frame; MinGW's .pdata and
# .xdata) and CET's notes, the merge drops them. flat64.ld for MinGW's GCC for x86-64,
# flat-elf64.ld for GCC's ELF objects. (MinGW's GCC lays out frames otherwise for unwind tables,
# so only the ELF blob is compared with them.)
#   scripts64.sh REPO PELTRAX_FOLD PELTRAX64
set -euo pipefail
repo=$1 fold=$2 peltrax64=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$repo"/examples/c/*.c "$repo"/examples/c/blob.h "$repo/examples/host/host_api.h" .
flags=(-O2 -ffreestanding -fno-stack-protector -fno-tree-loop-distribute-patterns -I .)

fail() {
    echo "FAIL: $*"
    exit 1
}

# NAME KIND COMPILER...: compiled, merged with the kind's script, folded and converted into
# NAME.bin and NAME.rel; the merged object's section names in NAME.sections.
blob() {
    local name=$1 kind=$2
    shift 2
    mkdir "$name"
    (cd "$name" && "$@" -c ../entry.c ../steps.c ../data.c)
    if [ "$kind" = elf ]; then
        ld -m elf_x86_64 -r -d --force-group-allocation -T "$repo/recipes/flat-elf64.ld" \
            -o "$name.merged" "$name"/{entry,steps,data}.o
        readelf -SW "$name.merged" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p' >"$name.sections"
    else
        x86_64-w64-mingw32-ld -r -T "$repo/recipes/flat64.ld" -o "$name.merged" \
            "$name"/{entry,steps,data}.o
        x86_64-w64-mingw32-objdump -h "$name.merged" | awk '$1 ~ /^[0-9]+$/ { print $2 }' \
            >"$name.sections"
    fi
    "$fold" "$name.merged" "$name.obj" >/dev/null
    "$peltrax64" "$name.obj" "$name.bin" "$name.rel"
}
blob elf elf gcc -fpie -fno-asynchronous-unwind-tables -fcf-protection=none "${flags[@]}"
blob elf-g elf gcc -fpie -g -fasynchronous-unwind-tables -fcf-protection=none "${flags[@]}"
blob elf-cet elf gcc -fpie -fcf-protection=full "${flags[@]}"
blob coff coff x86_64-w64-mingw32-gcc -mcmodel=small -fno-asynchronous-unwind-tables \
    -mno-stack-arg-probe "${flags[@]}"
blob coff-g coff x86_64-w64-mingw32-gcc -mcmodel=small -g -fno-asynchronous-unwind-tables \
    -mno-stack-arg-probe "${flags[@]}"
blob coff-unwind coff x86_64-w64-mingw32-gcc -mcmodel=small -fasynchronous-unwind-tables \
    -mno-stack-arg-probe "${flags[@]}"

# The inputs hold what the scripts drop, so that dropping it is seen.
readelf -SW elf-g/steps.o | grep -q ' \.eh_frame ' || fail "GCC made no .eh_frame"
readelf -SW elf-cet/steps.o | grep -q ' \.note\.gnu\.property ' || fail "GCC made no CET note"
x86_64-w64-mingw32-objdump -h coff-unwind/steps.o | grep -q ' \.pdata' ||
    fail "MinGW made no .pdata"

for name in elf-g elf-cet coff-unwind; do
    dropped=$(grep -E '^\.(eh_frame|note|pdata|xdata)' "$name.sections" || true)
    [ -z "$dropped" ] || fail "$name: the merge kept $(echo $dropped)"
done
for name in elf-g coff-g; do
    for section in .debug_info .debug_line; do
        grep -qx -- "$section" "$name.sections" || fail "$name: the merge dropped $section"
    done
    plain=${name%-g}
    cmp "$name.bin" "$plain.bin" && cmp "$name.rel" "$plain.rel" ||
        fail "$name: not the image and table of the blob built without debugging information"
done
echo "flat64.ld and flat-elf64.ld keep DWARF beside .flat, drop the unwind tables and CET's notes, and leave the image as it is without them"
