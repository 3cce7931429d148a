#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the committed objects from their sources, with the producers users feed the tool: NASM,
# GNU as for MinGW and LLVM's assembler (which assembles the GNU as sources of tests/real), and
# for the mistakes of tests/real/mistakes also MinGW's GCC, clang for both Windows targets and
# GNU ld -r. The objects go beside their sources, or below the folder given, in the same layout.
#   bash scripts/make-fixtures.sh [output-root]
#   bash scripts/make-fixtures.sh --versions    the producers' versions, one line each
set -euo pipefail
cd "$(dirname "$0")/.."

# Every producer this script runs, with its version: the committed objects are what these
# versions make, and tests/real/producers.txt records them (tests/real/regenerate.sh compares
# the objects only under the same versions). A producer added below is added here too.
producer_versions() {
    nasm -v
    i686-w64-mingw32-as --version | head -1
    i686-w64-mingw32-gcc --version | head -1
    i686-w64-mingw32-g++ --version | head -1
    i686-w64-mingw32-ld --version | head -1
    clang --version | head -1
}
if [ "${1:-}" = --versions ]; then
    producer_versions
    exit 0
fi
root=${1:-.}
mkdir -p "$root/examples" "$root/tests/placed" "$root/tests/real/c" "$root/tests/real/nasm" \
    "$root/tests/real/gas" "$root/tests/real/llvm" "$root/tests/real/uninitialized" \
    "$root/tests/real/mistakes" "$root/tests/real/amd64"
# Names are given relative to the repository, so that the file names objects record are the same
# wherever it is; --reproducible and -mno-incremental-linker-compatible leave NASM's and LLVM's
# time stamps out (GNU as writes none).
nasm_object() {
    nasm --reproducible -f win32 -o "$2" "$1"
}
nasm_object examples/blob.asm "$root/examples/blob.obj"
for source in tests/real/nasm/*.asm; do
    nasm_object "$source" "$root/tests/real/nasm/$(basename "$source" .asm).obj"
done
for source in tests/real/gas/*.s; do
    name=$(basename "$source" .s)
    i686-w64-mingw32-as -o "$root/tests/real/gas/$name.obj" "$source"
    clang -target i686-pc-windows-msvc -mno-incremental-linker-compatible -c \
        -o "$root/tests/real/llvm/$name.obj" "$source"
done
# A 64-bit blob for peltrax64 (tests/real/amd64/oracle.sh assembles it for elf64 too).
nasm --reproducible -f win64 -o "$root/tests/real/amd64/small.obj" tests/real/amd64/small.asm
# Uninitialized .flat sections, which the converter refuses as holding no data.
nasm_object tests/real/uninitialized/bss.asm "$root/tests/real/uninitialized/bss-nasm.obj"
i686-w64-mingw32-as -o "$root/tests/real/uninitialized/bss-gas.obj" tests/real/uninitialized/bss.s
# The images that the Windows host places and runs (tests/placed).
for source in tests/placed/*.asm; do
    nasm_object "$source" "$root/tests/placed/$(basename "$source" .asm).obj"
done

# The mistakes: each source shows one or more things the converter refuses (the sources say which).
mistakes=tests/real/mistakes
out=$root/$mistakes
for name in nasm-sections nasm-after-cut nasm-overflow; do
    nasm_object "$mistakes/$name.asm" "$out/$name.obj"
done
i686-w64-mingw32-as -o "$out/gas-sections.obj" "$mistakes/gas-sections.s"
# Freestanding, as the README advises, and with the stack protector that many distributions turn
# on by default; -fno-ident and -mno-incremental-linker-compatible leave out the compiler's
# version and a time stamp.
cflags=(-O2 -ffreestanding -fno-asynchronous-unwind-tables)
i686-w64-mingw32-gcc "${cflags[@]}" -fstack-protector-strong -fno-ident -c \
    -o "$out/gcc-helpers.obj" "$mistakes/helpers.c"
clang -target i686-pc-windows-msvc "${cflags[@]}" -fstack-protector-strong \
    -mno-incremental-linker-compatible -c -o "$out/clang-msvc-helpers.obj" "$mistakes/helpers.c"
clang -target i686-w64-windows-gnu "${cflags[@]}" -fstack-protector-strong -c \
    -o "$out/clang-gnu-helpers.obj" "$mistakes/helpers.c"
# Two C files merged into .flat by ld -r; their own objects are only a step on the way.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i686-w64-mingw32-gcc "${cflags[@]}" -fno-ident -c -o "$work/main.o" "$mistakes/ld-r-main.c"
i686-w64-mingw32-gcc "${cflags[@]}" -fno-ident -c -o "$work/scale.o" "$mistakes/ld-r-scale.c"
i686-w64-mingw32-ld -r --oformat pe-i386 -T "$mistakes/ld-r.ld" -o "$out/ld-r.obj" \
    "$work/main.o" "$work/scale.o"
# The first things users meet: no .flat, a misplaced marker, an empty image, common and weak
# symbols, 16-bit fields, DLL imports, clang's floating-point constants, a sibling's symbol.
nasm_object "$mistakes/nasm-no-flat.asm" "$out/nasm-no-flat.obj"
nasm_object "$mistakes/nasm-misaligned-cut.asm" "$out/nasm-misaligned-cut.obj"
for name in gas-common gas-word gas-fixed-address; do
    i686-w64-mingw32-as -o "$out/$name.obj" "$mistakes/$name.s"
done
i686-w64-mingw32-as -o "$work/flat-one.o" "$mistakes/gas-flat-one.s"
i686-w64-mingw32-as -o "$work/flat-two.o" "$mistakes/gas-flat-two.s"
i686-w64-mingw32-ld -r -T "$mistakes/no-flat-input.ld" -o "$out/ld-r-empty.obj" \
    "$work/flat-one.o" "$work/flat-two.o"
i686-w64-mingw32-gcc "${cflags[@]}" -fno-ident -c -o "$out/gcc-no-flat.obj" \
    "$mistakes/gcc-no-flat.c"
i686-w64-mingw32-gcc "${cflags[@]}" -fcommon -fno-ident -c -o "$out/gcc-common.obj" \
    "$mistakes/gcc-common.c"
i686-w64-mingw32-gcc "${cflags[@]}" -fno-ident -c -o "$out/gcc-import.obj" \
    "$mistakes/gcc-import.c"
for name in sibling-main sibling-scale; do
    i686-w64-mingw32-gcc "${cflags[@]}" -fno-ident -c -o "$out/$name.obj" "$mistakes/$name.c"
done
clang -target i686-pc-windows-msvc "${cflags[@]}" -mno-incremental-linker-compatible -c \
    -o "$out/clang-msvc-float.obj" "$mistakes/float.c"
i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$out/clang-msvc-float-merged.obj" \
    "$out/clang-msvc-float.obj"
# Images that would be wrong without a word, merged as users merge them: constructors that no
# start code runs, from MinGW's GCC (.ctors) and clang for MSVC targets (.CRT$XCU); and GCC's
# -flto, whose objects hold bytecode and no machine code (the seed names its sections the same in
# every run).
i686-w64-mingw32-gcc "${cflags[@]}" -fno-ident -c -o "$work/constructor.o" \
    "$mistakes/constructor.c"
i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$out/gcc-constructor.obj" "$work/constructor.o"
clang -target i686-pc-windows-msvc "${cflags[@]}" -mno-incremental-linker-compatible -c \
    -o "$work/constructor.obj" "$mistakes/constructor.c"
i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$out/clang-msvc-constructor.obj" \
    "$work/constructor.obj"
i686-w64-mingw32-gcc "${cflags[@]}" -flto -frandom-seed=lto -fno-ident -c -o "$work/lto.o" \
    "$mistakes/lto.c"
i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$out/gcc-lto.obj" "$work/lto.o"
# With -ffat-lto-objects the machine code stands beside the bytecode: that object folds.
i686-w64-mingw32-gcc "${cflags[@]}" -flto -ffat-lto-objects -frandom-seed=lto -fno-ident -c \
    -o "$work/lto-fat.o" "$mistakes/lto.c"
i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$out/gcc-lto-fat.obj" "$work/lto-fat.o"
# What blocks first: the C blob merged with a file that calls a library and divides in 64 bits,
# not folded: most of its refused references are the fold's, two are no fix-up's.
blocking=()
for file in entry steps data; do
    i686-w64-mingw32-gcc -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
        -fno-ident -I examples/c -I examples/host -c -o "$work/blob-$file.o" "examples/c/$file.c"
    blocking+=("$work/blob-$file.o")
done
i686-w64-mingw32-gcc -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-ident -c \
    -o "$work/refused.o" tests/real/c/refused.c
i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$out/ld-r-blocking.obj" "${blocking[@]}" \
    "$work/refused.o"

# The C blob (examples/c), compiled by each C compiler and merged into .flat with the shipped
# linker script: what users hand to peltrax-fold. The flags are the README walkthrough's.
extra=()
c_blob() {
    local name=$1
    shift
    local work
    work=$(mktemp -d)
    for file in entry steps data; do
        "$@" -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector \
            -I examples/c -I examples/host -c -o "$work/$file.o" "examples/c/$file.c"
    done
    i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$root/tests/real/c/$name.obj" \
        "$work/entry.o" "$work/steps.o" "$work/data.o" "${extra[@]}"
    rm -rf "$work"
}
gcc_flags=(-mno-stack-arg-probe -fno-tree-loop-distribute-patterns -fno-ident)
c_blob gcc-O0 i686-w64-mingw32-gcc -O0 "${gcc_flags[@]}"
c_blob gcc-O2 i686-w64-mingw32-gcc -O2 "${gcc_flags[@]}"
clang_flags=(-O2 -mno-incremental-linker-compatible -mstack-probe-size=2147483647)
c_blob clang-msvc clang -target i686-pc-windows-msvc "${clang_flags[@]}" -Xclang -fwritable-strings
c_blob clang-gnu clang -target i686-w64-windows-gnu "${clang_flags[@]}"
# The same with DWARF's line tables (-g), which flat.ld keeps beside .flat: the checker names the
# source line of each place. The folder's name is mapped to ".", so that the objects are the same
# bytes in every checkout.
debug_flags=(-g "-fdebug-prefix-map=$PWD=.")
c_blob gcc-O0-g i686-w64-mingw32-gcc -O0 "${gcc_flags[@]}" "${debug_flags[@]}"
c_blob gcc-O2-g i686-w64-mingw32-gcc -O2 "${gcc_flags[@]}" "${debug_flags[@]}"
c_blob clang-gnu-g clang -target i686-w64-windows-gnu "${clang_flags[@]}" "${debug_flags[@]}"
# And the line table of DWARF 2, the oldest form the reader takes, for its test against objdump.
c_blob gcc-O2-dwarf2-g i686-w64-mingw32-gcc -O2 "${gcc_flags[@]}" "${debug_flags[@]}" -gdwarf-2
# Assembly and C in one image: NASM's .flat merged with the blob, before the marker.
nasm_object tests/real/c/mixed.asm "$work/mixed-asm.o"
extra=("$work/mixed-asm.o")
c_blob mixed i686-w64-mingw32-gcc -O2 "${gcc_flags[@]}"
# C++ through the COFF path: a template and an inline static in COMDAT sections of their own,
# which MinGW's ld -r merges into .flat with flat.ld and no option.
i686-w64-mingw32-g++ -O0 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables \
    -fno-stack-protector -fno-ident -c -o "$work/template.o" tests/real/c/template.cpp
i686-w64-mingw32-ld -r -T recipes/flat.ld -o "$root/tests/real/c/gpp-template.obj" \
    "$work/template.o"
# What no fix-up serves, as GCC makes it when nothing merges its sections (tests/real/c).
i686-w64-mingw32-gcc -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-ident -c \
    -o "$root/tests/real/c/refused.obj" tests/real/c/refused.c
# The same with -g: each line of the fold's refusal names its source line.
i686-w64-mingw32-gcc -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-ident \
    "${debug_flags[@]}" -c -o "$root/tests/real/c/refused-g.obj" tests/real/c/refused.c
