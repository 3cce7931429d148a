#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the committed ELF objects of this folder from their sources, with the ELF producers users
# feed peltrax-fold: NASM (-f elf32), GNU as (--32), the system's GCC (-m32) and clang for
# i386-unknown-none-elf, and GNU ld -m elf_i386 -r --force-group-allocation with
# recipes/flat-elf.ld for the C blob (examples/c), as the walkthrough merges it. The objects go here, or below the folder given, in the same layout.
#   bash tests/real/elf/make.sh [output-root]
#   bash tests/real/elf/make.sh --versions    the producers' versions, one line each
set -euo pipefail
cd "$(dirname "$0")/../../.."

# Every producer this script runs, with its version: the committed objects are what these
# versions make, and producers.txt records them (regenerate.sh compares the objects only under
# the same versions). A producer added below is added here too.
producer_versions() {
    nasm -v
    as --version | head -1
    ld --version | head -1
    gcc --version | head -1
    clang --version | head -1
}
if [ "${1:-}" = --versions ]; then
    producer_versions
    exit 0
fi
root=${1:-.}
out=$root/tests/real/elf
mkdir -p "$out"
here=tests/real/elf
# Names are given relative to the repository, so that the file names objects record are the same
# wherever it is.
nasm --reproducible -f elf32 -o "$out/nasm-small.o" "$here/small.asm"
as --32 -o "$out/gas-small.o" "$here/small.s"
nasm --reproducible -f elf32 -o "$out/refused.o" "$here/refused.asm"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The C blob, compiled by each compiler with the README walkthrough's flags and merged into .flat
# with the shipped ELF linker script.
c_blob() {
    local name=$1
    shift
    for file in entry steps data; do
        "$@" -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector -fno-ident \
            -I examples/c -I examples/host -c -o "$work/$file.o" "examples/c/$file.c"
    done
    ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/$name.o" \
        "$work/entry.o" "$work/steps.o" "$work/data.o"
}
gcc_flags=(-m32 -fno-pic -mincoming-stack-boundary=2 -fno-tree-loop-distribute-patterns)
c_blob c-gcc-O0 gcc -O0 "${gcc_flags[@]}"
c_blob c-gcc-O2 gcc -O2 "${gcc_flags[@]}"
c_blob c-clang clang --target=i386-unknown-none-elf -O2 -mstack-alignment=4
# The same with DWARF's line tables (-g), which flat-elf.ld keeps beside .flat: the checker names
# the source line of each place. The folder's name is mapped to ".", so that the objects are the
# same bytes in every checkout.
debug_flags=(-g "-fdebug-prefix-map=$PWD=.")
c_blob c-gcc-O0-g gcc -O0 "${gcc_flags[@]}" "${debug_flags[@]}"
c_blob c-gcc-O2-g gcc -O2 "${gcc_flags[@]}" "${debug_flags[@]}"
c_blob c-clang-g clang --target=i386-unknown-none-elf -O2 -mstack-alignment=4 "${debug_flags[@]}"
# And the line tables of DWARF 4 and 3, of the forms before version 5's, for the reader's test
# against readelf.
c_blob c-gcc-O2-dwarf4-g gcc -O2 "${gcc_flags[@]}" "${debug_flags[@]}" -gdwarf-4
c_blob c-clang-dwarf3-g clang --target=i386-unknown-none-elf -O2 -mstack-alignment=4 \
    "${debug_flags[@]}" -gdwarf-3
# Position-independent code, merged the same: what no fix-up serves.
gcc -m32 -fpic -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
    -fno-ident -c -o "$work/pic.o" "$here/pic.c"
ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/pic.o" "$work/pic.o"
# The same with -g: each line of the fold's refusal names its source line.
gcc -m32 -fpic -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
    -fno-ident "${debug_flags[@]}" -c -o "$work/pic-g.o" "$here/pic.c"
ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/pic-g.o" \
    "$work/pic-g.o"
# An x86-64 object with line tables, for the line table reader's test (tests/real/lines.sh): its
# DW_LNE_set_address fields are 8 bytes, relocated by SHT_RELA records.
gcc -m64 -fno-pic -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
    -fno-ident "${debug_flags[@]}" -c -o "$out/lines-x86-64.o" "$here/lines.c"
# Objects whose image would be silently wrong, merged the same: GCC's -flto makes bytecode, no
# machine code (its section names carry a hash of the seed, fixed here so that the object is
# remade byte for byte); an ifunc is called through a table the image does not have. And clang's
# -flto makes LLVM bitcode, no object file at all.
gcc -m32 -fno-pic -O2 -flto -frandom-seed=lto -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
    -fno-ident -c -o "$work/lto.o" "$here/lto.c"
ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/lto.o" "$work/lto.o"
# With -ffat-lto-objects the machine code stands beside the bytecode: that object folds.
gcc -m32 -fno-pic -O2 -flto -ffat-lto-objects -frandom-seed=lto -ffreestanding \
    -fno-asynchronous-unwind-tables -fno-stack-protector -fno-ident -c -o "$work/lto-fat.o" \
    "$here/lto.c"
ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/lto-fat.o" \
    "$work/lto-fat.o"
gcc -m32 -fno-pic -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
    -fno-ident -c -o "$work/ifunc.o" "$here/ifunc.c"
ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/ifunc.o" "$work/ifunc.o"
clang --target=i386-unknown-none-elf -O2 -flto -c -o "$out/bitcode.o" "$here/lto.c"
# Constructors, which flat-elf.ld leaves outside .flat and nothing runs.
gcc -m32 -fno-pic -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
    -fno-ident -c -o "$work/constructor.o" "$here/constructor.c"
ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/constructor.o" \
    "$work/constructor.o"
# A function in a section group: merged without --force-group-allocation it stays apart from
# .flat (group.o, refused), with it inside (grouped.o, folded).
as --32 -o "$work/group.o" "$here/group.s"
ld -m elf_i386 -r -T recipes/flat-elf.ld -o "$out/group.o" "$work/group.o"
ld -m elf_i386 -r --force-group-allocation -T recipes/flat-elf.ld -o "$out/grouped.o" \
    "$work/group.o"
