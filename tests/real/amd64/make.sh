#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the committed 64-bit objects of this folder from their sources, with the producers users
# feed peltrax-fold and peltrax64: NASM (-f win64 and -f elf64), GNU as (--64), the system's GCC
# (-fpie, and -fno-pic -mcmodel=large), clang for x86_64-unknown-none-elf, and MinGW's GCC for
# x86-64; the C blob (examples/c) merged with recipes/flat-elf64.ld (ld -m elf_x86_64 -r) or
# recipes/flat64.ld (MinGW's ld -r), as the walkthrough merges it. The objects go here, or below
# the folder given, in the same layout.
#   bash tests/real/amd64/make.sh [output-root]
#   bash tests/real/amd64/make.sh --versions    the producers' versions, one line each
set -euo pipefail
cd "$(dirname "$0")/../../.."

producer_versions() {
    nasm -v
    as --version | head -1
    ld --version | head -1
    gcc --version | head -1
    clang --version | head -1
    x86_64-w64-mingw32-gcc --version | head -1
    x86_64-w64-mingw32-ld --version | head -1
}
if [ "${1:-}" = --versions ]; then
    producer_versions
    exit 0
fi
root=${1:-.}
out=$root/tests/real/amd64
mkdir -p "$out"
here=tests/real/amd64
nasm --reproducible -f win64 -o "$out/small.obj" "$here/small.asm"
nasm --reproducible -f elf64 -o "$out/nasm-small.o" "$here/small.asm"
as --64 -o "$out/gas-small.o" "$here/small.s"
nasm --reproducible -f win64 -o "$out/refused-win64.obj" "$here/refused-win64.asm"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
as --64 -o "$work/merged.o" "$here/merged.s"
ld -m elf_x86_64 -r -d --force-group-allocation -T recipes/flat-elf64.ld -o "$out/gas-merged.o" \
    "$work/merged.o"

# What every 64-bit blob is built with: no hosted library, no unwind tables, no stack protector,
# no CET notes, and no red zone, which an interrupt in a kernel would overwrite.
freestanding=(-ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector -fno-ident
    -fcf-protection=none -mno-red-zone -I examples/c -I examples/host)
elf_blob() {
    local name=$1
    shift
    for file in entry steps data; do
        "$@" "${freestanding[@]}" -c -o "$work/$file.o" "examples/c/$file.c"
    done
    ld -m elf_x86_64 -r -d --force-group-allocation -T recipes/flat-elf64.ld -o "$out/$name.o" \
        "$work/entry.o" "$work/steps.o" "$work/data.o"
}
elf_blob c-gcc-pie-O0 gcc -O0 -fpie
elf_blob c-gcc-pie-O2 gcc -O2 -fpie -fno-tree-loop-distribute-patterns
elf_blob c-gcc-large-O0 gcc -O0 -fno-pic -mcmodel=large
elf_blob c-gcc-large-O2 gcc -O2 -fno-pic -mcmodel=large -fno-tree-loop-distribute-patterns
elf_blob c-clang clang --target=x86_64-unknown-none-elf -O2 -fpie
# MinGW's default code model reaches data through .refptr stubs in COMDAT sections, which
# flat64.ld merges into .flat as constant data (and .flat takes their COMDAT mark):
# -mcmodel=small reaches it RIP-relative.
coff_blob() {
    local name=$1
    shift
    for file in entry steps data; do
        x86_64-w64-mingw32-gcc "$@" "${freestanding[@]}" -c -o "$work/$file.obj" \
            "examples/c/$file.c"
    done
    x86_64-w64-mingw32-ld -r -T recipes/flat64.ld -o "$out/$name.obj" "$work/entry.obj" \
        "$work/steps.obj" "$work/data.obj"
}
coff_blob c-mingw-O0 -O0 -mcmodel=small
coff_blob c-mingw-O2 -O2 -mcmodel=small -fno-tree-loop-distribute-patterns
coff_blob c-mingw-refptr-O2 -O2 -fno-tree-loop-distribute-patterns
# The same with DWARF's line tables (-g), which flat64.ld and flat-elf64.ld keep beside .flat:
# the companions name the source line of each place (tests/real/lines.sh). The folder's name is
# mapped to ".", so that the objects are the same bytes in every checkout.
debug_flags=(-g "-fdebug-prefix-map=$PWD=.")
coff_blob c-mingw-O2-g -O2 -mcmodel=small -fno-tree-loop-distribute-patterns "${debug_flags[@]}"
elf_blob c-gcc-pie-O2-g gcc -O2 -fpie -fno-tree-loop-distribute-patterns "${debug_flags[@]}"
# What no fix-up serves: a library call and 32-bit absolute fields (no -fpie), merged; the GOT
# (-fpic), merged; and the sections left apart (-fpie, not merged).
refused() {
    local name=$1 merge=$2
    shift 2
    gcc -O2 "$@" "${freestanding[@]}" -c -o "$work/$name.o" "$here/refused.c"
    if [ "$merge" = merge ]; then
        ld -m elf_x86_64 -r -d --force-group-allocation -T recipes/flat-elf64.ld \
            -o "$out/$name.o" "$work/$name.o"
    else
        objcopy --rename-section .text=.flat "$work/$name.o" "$out/$name.o"
    fi
}
# Data of the other file, which clang reaches through the GOT, relaxed by the fold once merged.
for file in extern-a extern-b; do
    clang --target=x86_64-unknown-none-elf -O2 -fpie "${freestanding[@]}" -c \
        -o "$work/$file.o" "$here/$file.c"
done
ld -m elf_x86_64 -r -d --force-group-allocation -T recipes/flat-elf64.ld \
    -o "$out/pie-clang-extern.o" "$work/extern-a.o" "$work/extern-b.o"
refused refused-abs32 merge -fno-pic
# -fno-plt calls through the GOT, a load no linker makes a direct call of in an object.
refused refused-got merge -fpic -fno-plt
refused refused-got-g merge -fpic "${debug_flags[@]}"
refused refused-apart apart -fpie
