#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The build-system blocks of doc/builds.md that merge C, run as they stand against an install
# under a prefix (for the Debian package's /usr/share/peltrax/ the prefix's folder): Make's, with
# MinGW's GCC and through the ELF path, each the image the same commands make by hand; CMake's,
# under a MinGW toolchain file that keeps find_package() to its root (and the block without
# NO_CMAKE_FIND_ROOT_PATH refused there), and through the ELF path under both generators; and
# Meson's, through the ELF path; and the 64-bit ones, Make's and CMake's through the ELF path, with
# peltrax64.
#   blocks.sh BUILD_DIR REPO
set -euo pipefail
build=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
recipes=$work/prefix/share/peltrax
export PATH=$work/prefix/bin:$PATH

fail() {
    echo "FAIL: $*"
    exit 1
}
# The block of doc/builds.md marked NAME, with the Debian package's folder made the prefix's.
block() {
    sed -n "/^<!-- recipe-block: $1 -->\$/,/^\`\`\`\$/p" "$repo/doc/builds.md" | sed '1,2d;$d' |
        sed "s|/usr/share/peltrax/|$recipes/|g"
}
# A project folder holding the C blob's sources.
project() {
    mkdir -p "$1"
    cp "$repo"/examples/c/*.c "$repo/examples/c/blob.h" "$repo/examples/host/host_api.h" "$1/"
}
# What the same commands make by hand: compile, merge, fold, convert.
by_hand() {
    local folder=$1 linker=$2 merged=$3 converter=$4
    shift 4
    project "$folder"
    (cd "$folder" && "$@" -c entry.c steps.c data.c && $linker -o "$merged" entry.o steps.o data.o &&
        peltrax-fold "$merged" folded.obj >/dev/null && $converter folded.obj blob.bin blob.rel)
}
coff_flags=(-O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector
    -mno-stack-arg-probe -fno-tree-loop-distribute-patterns)
elf_flags=(-m32 -fno-pic -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector
    -mincoming-stack-boundary=2 -fno-tree-loop-distribute-patterns)
elf64_flags=(-fpie -O2 -ffreestanding -fno-asynchronous-unwind-tables -fno-stack-protector
    -fcf-protection=none -fno-tree-loop-distribute-patterns)
by_hand "$work/hand-coff" "i686-w64-mingw32-ld -r -T $recipes/flat.ld" blob.obj peltrax \
    i686-w64-mingw32-gcc "${coff_flags[@]}"
by_hand "$work/hand-elf" "ld -m elf_i386 -r -d --force-group-allocation -T $recipes/flat-elf.ld" \
    blob.o peltrax gcc "${elf_flags[@]}"
by_hand "$work/hand-elf64" \
    "ld -m elf_x86_64 -r -d --force-group-allocation -T $recipes/flat-elf64.ld" blob.o peltrax64 \
    gcc "${elf64_flags[@]}"
same() {  # folder hand
    cmp "$1/blob.bin" "$2/blob.bin" && cmp "$1/blob.rel" "$2/blob.rel"
}

for name in make-coff make-elf make-elf64; do
    project "$work/$name"
    block "$name" >"$work/$name/Makefile"
    grep -q '^PELTRAX = ' "$work/$name/Makefile" || fail "$name: the block names no PELTRAX"
    # Make's built-in CC would be the build machine's compiler: the block must name its own.
    (cd "$work/$name" && make -s >log 2>&1) || fail "$name: $(cat "$work/$name/log")"
    same "$work/$name" "$work/hand-${name#make-}" || fail "$name: not the image made by hand"
done

# CMake under a toolchain file whose packages are looked for in its root only.
project "$work/cmake/src"
block cmake-merge >"$work/cmake/src/CMakeLists.txt"
cat >"$work/cmake/mingw.cmake" <<'CMAKE'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
CMAKE
configure() {  # build folder
    cmake -S "$work/cmake/src" -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/cmake/mingw.cmake" \
        -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/cmake/log" 2>&1
}
configure "$work/cmake/build" || fail "cmake: $(cat "$work/cmake/log")"
cmake --build "$work/cmake/build" >"$work/cmake/log" 2>&1 || fail "cmake: $(cat "$work/cmake/log")"
same "$work/cmake/build" "$work/hand-coff" || fail "cmake: not the image made by hand"
sed -i 's/ NO_CMAKE_FIND_ROOT_PATH)/)/' "$work/cmake/src/CMakeLists.txt"
if configure "$work/cmake/without"; then
    fail "cmake: the package was found in the toolchain's root alone"
fi
grep -q 'Could not find a package configuration file provided by "Peltrax"' "$work/cmake/log" ||
    fail "cmake without NO_CMAKE_FIND_ROOT_PATH: $(cat "$work/cmake/log")"

# CMake through the ELF path, natively, under both generators, for i386 and x86-64.
for name in elf elf64; do
    project "$work/cmake-$name/src"
    block "cmake-merge-$name" >"$work/cmake-$name/src/CMakeLists.txt"
    for generator in "Unix Makefiles" Ninja; do
        build=$work/cmake-$name/${generator// /-}
        (cmake -S "$work/cmake-$name/src" -B "$build" -G "$generator" \
            -DCMAKE_PREFIX_PATH="$work/prefix" && cmake --build "$build") \
            >"$work/cmake-$name/log" 2>&1 || fail "cmake, $name ($generator): $(cat "$work/cmake-$name/log")"
        same "$build" "$work/hand-$name" || fail "cmake, $name ($generator): not the image made by hand"
    done
done

# Meson, through the ELF path, the programs found by the package's bindir alone.
export PKG_CONFIG_PATH=$work/prefix/share/pkgconfig
project "$work/meson/src"
block meson-merge >"$work/meson/src/meson.build"
(PATH=/usr/bin:/bin meson setup "$work/meson/build" "$work/meson/src" &&
    meson compile -C "$work/meson/build") >"$work/meson/log" 2>&1 ||
    fail "meson: $(cat "$work/meson/log")"
same "$work/meson/build" "$work/hand-elf" || fail "meson: not the image made by hand"
echo "the merge blocks of doc/builds.md (Make for MinGW, ELF and 64-bit ELF, CMake under a MinGW toolchain and for ELF and 64-bit ELF, Meson) make the images the commands make by hand"
