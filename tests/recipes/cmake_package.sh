#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed CMake package: a consumer project finds it with find_package(Peltrax 1.0) in an
# installed prefix, converts with the package's Peltrax::peltrax (PELTRAX_EXECUTABLE stays unset,
# so no peltrax on PATH is looked for), gets each linker script by name (PELTRAX_FLAT_LD and the
# others) and the placer header through Peltrax::place, and the version file takes 1.x from any
# project, a 32-bit one included, and refuses 2.
#   cmake_package.sh BUILD_DIR REPO VERSION GENERATOR
set -euo pipefail
build=$1 repo=$2 version=$3 generator=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/src"
cp "$repo/examples/blob.asm" "$work/src/"
cat >"$work/src/loader.c" <<'C'
#include "peltrax_place.h"
int main(void) { return PELTRAX_PLACED; }
C
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer C)
if(POINTER_SIZE)
    set(CMAKE_SIZEOF_VOID_P ${POINTER_SIZE})
endif()
find_package(Peltrax 1.0 REQUIRED)
set(CMAKE_ASM_NASM_OBJECT_FORMAT win32)
enable_language(ASM_NASM)
add_library(boot OBJECT blob.asm)
peltrax_convert(boot_image boot)
add_executable(loader loader.c)
target_link_libraries(loader PRIVATE Peltrax::place)
file(GENERATE OUTPUT found.txt
    CONTENT "${Peltrax_VERSION} ${Peltrax_DIR} $<TARGET_FILE:Peltrax::peltrax>
${PELTRAX_EXECUTABLE}\n")
file(GENERATE OUTPUT scripts.txt CONTENT "flat.ld=${PELTRAX_FLAT_LD}
flat-elf.ld=${PELTRAX_FLAT_ELF_LD}
flat64.ld=${PELTRAX_FLAT64_LD}
flat-elf64.ld=${PELTRAX_FLAT_ELF64_LD}\n")
CMAKE
cmake -S "$work/src" -B "$work/build" -G "$generator" \
    -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
cmake --build "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
cmp "$work/build/boot.bin" "$repo/tests/data/blob.bin"
cmp "$work/build/boot.rel" "$repo/tests/data/blob.rel"
found=$(tr '\n' ' ' <"$work/build/found.txt")
read -r found_version found_dir found_program found_executable <<<"$found"
[ "$found_version" = "$version" ] || { echo "found version $found_version"; exit 1; }
[[ $found_dir == "$work/prefix/"* ]] || { echo "found the package in $found_dir"; exit 1; }
[ "$found_program" = "$work/prefix/bin/peltrax" ] || { echo "Peltrax::peltrax is $found_program"; exit 1; }
# Every linker script by its variable, where the install put it.
while IFS== read -r script path; do
    [ "$path" = "$work/prefix/share/peltrax/$script" ] && cmp "$path" "$repo/recipes/$script" ||
        { echo "the package names $script as \"$path\""; exit 1; }
done <"$work/build/scripts.txt"
[ -x "$work/build/loader" ] || { echo "no loader built with Peltrax::place"; exit 1; }
[ -z "${found_executable:-}" ] || { echo "PELTRAX_EXECUTABLE was found: $found_executable"; exit 1; }

# A project of 32-bit pointers (a kernel built with -m32) takes the package all the same.
cmake -S "$work/src" -B "$work/build32" -G "$generator" -DPOINTER_SIZE=4 \
    -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
# Version 2 is refused, naming the version found.
sed -i 's/find_package(Peltrax 1.0 REQUIRED)/find_package(Peltrax 2 REQUIRED)/' "$work/src/CMakeLists.txt"
if cmake -S "$work/src" -B "$work/build2" -G "$generator" \
    -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/log" 2>&1; then
    echo "find_package(Peltrax 2) succeeded"; exit 1
fi
grep -q "version: $version" "$work/log" || { cat "$work/log"; exit 1; }
echo "cmake $(cmake --version | head -n 1 | cut -d' ' -f3) with $generator: find_package(Peltrax 1.0) in an installed prefix converts with Peltrax::peltrax $found_version, names the linker scripts, builds with Peltrax::place; 2 refused"
