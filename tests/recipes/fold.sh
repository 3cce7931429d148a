#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The recipes' fold option, on the C blob merged into .flat (tests/real/c, and the ELF objects
# of tests/real/elf, with Meson's step too): with it, Make and
# CMake fold the object first and convert the folded one, to what peltrax-fold and peltrax make
# by hand; without it the conversion fails; a refused object fails with the fold's lines and
# leaves no output.
#   fold.sh PELTRAX PELTRAX_FOLD REPO [GENERATOR...]
set -euo pipefail
peltrax=$1 fold=$2 repo=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# What the fold and the converter make by hand.
mkdir "$work/hand"
cp "$repo/tests/real/c/gcc-O2.obj" "$work/hand/blob.obj"
(cd "$work/hand" && "$fold" blob.obj folded.obj >/dev/null && "$peltrax" folded.obj blob.bin blob.rel)
refusal_line="refused.obj:(.flat+0x25): in function '_report': IMAGE_REL_I386_REL32 against '_puts' (external)"

# Make.
mkdir "$work/make"
cp "$repo/tests/real/c/gcc-O2.obj" "$work/make/blob.obj"
cp "$repo/tests/real/c/refused.obj" "$work/make/"
cat >"$work/make/Makefile" <<MAKE
PELTRAX_FOLD_FIRST = yes
include $repo/recipes/peltrax.mk
all: blob.bin blob.rel
MAKE
cd "$work/make"
make -s PELTRAX="$peltrax" PELTRAX_FOLD="$fold" >log 2>&1 || fail "make: $(cat log)"
cmp blob.bin "$work/hand/blob.bin" && cmp blob.rel "$work/hand/blob.rel" ||
    fail "make: the outputs differ from those made by hand"
[ "$(make PELTRAX="$peltrax" PELTRAX_FOLD="$fold")" = "make: Nothing to be done for 'all'." ] ||
    fail "make: not up to date"
if make -s PELTRAX="$peltrax" PELTRAX_FOLD="$fold" refused.bin >log 2>&1; then
    fail "make folded a refused object"
fi
grep -qF "$refusal_line" log && grep -qx 'refused.obj: not folded (peltrax-fold status 2)' log ||
    fail "make: the fold's lines are missing: $(cat log)"
[ ! -e refused.bin ] && [ ! -e refused.rel ] && [ ! -e refused.folded.obj ] ||
    fail "make: outputs left after a refusal"
rm -f blob.bin blob.rel
if make -s PELTRAX="$peltrax" PELTRAX_FOLD_FIRST= >log 2>&1; then
    fail "make converted the C object without folding it"
fi
grep -q 'No relocations found' log || fail "make without the fold: $(cat log)"
echo "ok make: folded and converted as by hand; a refusal names the relocations; unfolded, refused"

# CMake, under each generator given.
for generator in "$@"; do
    project=$work/cmake-${generator// /-}
    mkdir -p "$project/src"
    cp "$repo/tests/real/c/gcc-O2.obj" "$project/src/blob.obj"
    cp "$repo/tests/real/c/refused.obj" "$project/src/"
    cat >"$project/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(fold_recipe NONE)
list(APPEND CMAKE_MODULE_PATH "$repo/recipes")
include(Peltrax)
peltrax_convert(blob_image blob.obj FOLD)
if(WITH_REFUSED)
    peltrax_convert(refused_image refused.obj FOLD)
endif()
CMAKE
    cmake -S "$project/src" -B "$project/build" -G "$generator" -DPELTRAX_EXECUTABLE="$peltrax" \
        -DPELTRAX_FOLD_EXECUTABLE="$fold" >/dev/null
    cmake --build "$project/build" >"$project/log" 2>&1 || fail "cmake ($generator): $(cat "$project/log")"
    cmp "$project/build/blob.bin" "$work/hand/blob.bin" &&
        cmp "$project/build/blob.rel" "$work/hand/blob.rel" ||
        fail "cmake ($generator): the outputs differ from those made by hand"
    cmake -S "$project/src" -B "$project/build" -DWITH_REFUSED=ON >/dev/null
    if cmake --build "$project/build" >"$project/log" 2>&1; then
        fail "cmake ($generator) folded a refused object"
    fi
    grep -qF "$refusal_line" "$project/log" && grep -q 'not folded (peltrax-fold status 2); outputs removed' "$project/log" ||
        fail "cmake ($generator): the fold's lines are missing: $(cat "$project/log")"
    [ ! -e "$project/build/refused.bin" ] && [ ! -e "$project/build/refused.rel" ] ||
        fail "cmake ($generator): outputs left after a refusal"
    echo "ok cmake ($generator): folded and converted as by hand; a refusal names the relocations"
done

# ELF objects (the C blob through the ELF path, tests/real/elf), under each recipe's fold option:
# folded into the COFF object and converted as by hand; the PIC object refused with its lines.
mkdir "$work/elf-hand"
cp "$repo/tests/real/elf/c-gcc-O2.o" "$work/elf-hand/blob.o"
(cd "$work/elf-hand" && "$fold" blob.o folded.obj >/dev/null && "$peltrax" folded.obj blob.bin blob.rel)
elf_refusal="pic.o:(.flat+0x7): in function 'entry': R_386_GOTPC against '_GLOBAL_OFFSET_TABLE_' (undefined)"
same_as_hand() {
    cmp "$1/blob.bin" "$work/elf-hand/blob.bin" && cmp "$1/blob.rel" "$work/elf-hand/blob.rel" ||
        fail "$2: the ELF object's outputs differ from those made by hand"
}

mkdir "$work/elf-make"
cp "$repo/tests/real/elf/c-gcc-O2.o" "$work/elf-make/blob.o"
cp "$repo/tests/real/elf/pic.o" "$work/elf-make/"
cp "$work/make/Makefile" "$work/elf-make/"
cd "$work/elf-make"
make -s PELTRAX="$peltrax" PELTRAX_FOLD="$fold" >log 2>&1 || fail "make, ELF: $(cat log)"
same_as_hand . "make"
if make -s PELTRAX="$peltrax" PELTRAX_FOLD="$fold" pic.bin >log 2>&1; then
    fail "make folded the PIC object"
fi
grep -qF "$elf_refusal" log && grep -qx 'pic.o: not folded (peltrax-fold status 2)' log ||
    fail "make, ELF: the fold's lines are missing: $(cat log)"
[ ! -e pic.bin ] && [ ! -e pic.folded.obj ] || fail "make, ELF: outputs left after a refusal"
echo "ok make, ELF: folded into COFF and converted as by hand; the PIC object refused"

for generator in "$@"; do
    project=$work/elf-cmake-${generator// /-}
    mkdir -p "$project/src"
    cp "$repo/tests/real/elf/c-gcc-O2.o" "$project/src/blob.o"
    cp "$repo/tests/real/elf/pic.o" "$project/src/"
    sed 's/blob\.obj/blob.o/; s/refused\.obj/pic.o/' "$work/cmake-${generator// /-}/src/CMakeLists.txt" \
        >"$project/src/CMakeLists.txt"
    cmake -S "$project/src" -B "$project/build" -G "$generator" -DPELTRAX_EXECUTABLE="$peltrax" \
        -DPELTRAX_FOLD_EXECUTABLE="$fold" >/dev/null
    cmake --build "$project/build" >"$project/log" 2>&1 || fail "cmake ($generator), ELF: $(cat "$project/log")"
    same_as_hand "$project/build" "cmake ($generator)"
    cmake -S "$project/src" -B "$project/build" -DWITH_REFUSED=ON >/dev/null
    if cmake --build "$project/build" >"$project/log" 2>&1; then
        fail "cmake ($generator) folded the PIC object"
    fi
    grep -qF "$elf_refusal" "$project/log" || fail "cmake ($generator), ELF: $(cat "$project/log")"
    echo "ok cmake ($generator), ELF: folded into COFF and converted as by hand; the PIC object refused"
done

# Meson: the step with --fold.
if command -v meson >/dev/null; then
    project=$work/elf-meson
    mkdir -p "$project/src"
    cp "$repo/tests/real/elf/c-gcc-O2.o" "$project/src/blob.o"
    cp "$repo/tests/real/elf/pic.o" "$project/src/"
    cat >"$project/src/meson.build" <<MESON
project('fold_recipe')
python = import('python').find_installation()
step = files('$repo/recipes/peltrax-meson.py')
custom_target('blob_image', input: 'blob.o', output: ['blob.bin', 'blob.rel'],
  command: [python, step, '--fold', '$fold', '$peltrax', '@INPUT@', '@OUTPUT0@', '@OUTPUT1@'],
  build_by_default: true)
if get_option('refused')
  custom_target('pic_image', input: 'pic.o', output: ['pic.bin', 'pic.rel'],
    command: [python, step, '--fold', '$fold', '$peltrax', '@INPUT@', '@OUTPUT0@', '@OUTPUT1@'],
    build_by_default: true)
endif
MESON
    echo "option('refused', type: 'boolean', value: false)" >"$project/src/meson_options.txt"
    meson setup "$project/build" "$project/src" >"$project/log" 2>&1 || fail "meson: $(cat "$project/log")"
    meson compile -C "$project/build" >"$project/log" 2>&1 || fail "meson, ELF: $(cat "$project/log")"
    same_as_hand "$project/build" "meson"
    meson configure "$project/build" -Drefused=true >/dev/null
    if meson compile -C "$project/build" >"$project/log" 2>&1; then
        fail "meson folded the PIC object"
    fi
    grep -qF "$elf_refusal" "$project/log" && grep -q 'pic.o: not folded (peltrax-fold status 2); outputs removed' "$project/log" ||
        fail "meson, ELF: the fold's lines are missing: $(cat "$project/log")"
    [ ! -e "$project/build/pic.bin" ] && [ ! -e "$project/build/pic.rel" ] ||
        fail "meson, ELF: outputs left after a refusal"
    echo "ok meson, ELF: folded into COFF and converted as by hand; the PIC object refused"
elif [ "${CI:-}" = true ]; then
    fail "CI: meson is not installed"
fi
