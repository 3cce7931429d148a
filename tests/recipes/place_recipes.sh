#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The recipes' fixed-address output, under Make, the CMake recipe with each generator given and
# Meson's step: with an address, the placed image beside the image and table is what the header's
# placer makes of them; a change of the address places it again; an address peltrax-place refuses
# fails the build with its line and one that names the output, and leaves the placed image as it
# was; with the 64-bit option, or with PELTRAX64 (CMake), peltrax64's image is placed in the
# higher half.
#   place_recipes.sh PELTRAX PELTRAX64 PELTRAX_PLACE PLACE ORACLE_TOOLS REPO [GENERATOR...]
#   (PLACE: examples/place.c built; ORACLE_TOOLS: its place64)
set -euo pipefail
peltrax=$1 peltrax64=$2 program=$3 place=$4 tools=$5 repo=$6
shift 6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# What the header's placer makes of the blob at each address, and of the AMD64 blob.
mkdir "$work/hand"
cp "$repo/examples/blob.obj" "$work/hand/"
(cd "$work/hand" && "$peltrax" blob.obj blob.bin blob.rel &&
    "$place" blob.bin blob.rel 0x100000 at-1m.bin && "$place" blob.bin blob.rel 0x200000 at-2m.bin &&
    "$peltrax64" "$repo/tests/real/amd64/small.obj" small.bin small.rel &&
    "$tools" place64 small.bin small.rel 0xffffffff80000000 small.placed.bin)
cmp -s "$work/hand/at-1m.bin" "$work/hand/at-2m.bin" && fail "the two addresses place alike"
refusal="peltrax-place: a 32-bit image lies below 4 GiB (--64 places a 64-bit one), not at '0x100000000'"

# Make.
mkdir "$work/make"
cp "$repo/examples/blob.obj" "$work/make/"
cp "$repo/tests/real/amd64/small.obj" "$work/make/"
cat >"$work/make/Makefile" <<MAKE
include $repo/recipes/peltrax.mk
all: blob.placed.bin
MAKE
cd "$work/make"
run_make() { make -s PELTRAX="$peltrax" PELTRAX_PLACE="$program" "$@"; }
run_make PELTRAX_PLACE_ADDRESS=0x100000 >log 2>&1 || fail "make: $(cat log)"
cmp blob.placed.bin "$work/hand/at-1m.bin" || fail "make: not what the header places at 0x100000"
# The same address again places nothing: the stamp's rule runs, and leaves its time as it was.
again=$(make PELTRAX="$peltrax" PELTRAX_PLACE="$program" PELTRAX_PLACE_ADDRESS=0x100000)
case $again in *peltrax-place*) fail "make: not up to date: $again" ;; esac
run_make PELTRAX_PLACE_ADDRESS=2097152 >log 2>&1 || fail "make, a new address: $(cat log)"
cmp blob.placed.bin "$work/hand/at-2m.bin" || fail "make: a new address did not place it again"
if run_make PELTRAX_PLACE_ADDRESS=0x100000000 >log 2>&1; then
    fail "make placed a 32-bit image past 4 GiB"
fi
grep -qxF "$refusal" log && grep -qx 'blob.placed.bin: not placed (peltrax-place status 2)' log ||
    fail "make: the refusal is not told: $(cat log)"
cmp blob.placed.bin "$work/hand/at-2m.bin" || fail "make: a refusal changed the placed image"
run_make PELTRAX_PLACE_ADDRESS=0x100000 >log 2>&1 || fail "make, after a refusal: $(cat log)"
cmp blob.placed.bin "$work/hand/at-1m.bin" || fail "make: not placed again after a refusal"
rm blob.placed.bin
if run_make >log 2>&1; then
    fail "make placed with no address"
fi
grep -qx 'blob.placed.bin: no address to place at: set PELTRAX_PLACE_ADDRESS' log ||
    fail "make, no address: $(cat log)"
make -s PELTRAX="$peltrax64" PELTRAX_PLACE="$program" PELTRAX_PLACE_FLAGS=--64 \
    PELTRAX_PLACE_ADDRESS=0xffffffff80000000 small.placed.bin >log 2>&1 || fail "make, --64: $(cat log)"
cmp small.placed.bin "$work/hand/small.placed.bin" || fail "make, --64: not what the header places"
# The address set in the makefile after the include, as after any variable a makefile sets.
mkdir "$work/make-after"
cp "$repo/examples/blob.obj" "$work/make-after/"
cat >"$work/make-after/Makefile" <<MAKE
include $repo/recipes/peltrax.mk
PELTRAX_PLACE_ADDRESS = 0x100000
all: blob.placed.bin
MAKE
(cd "$work/make-after" && make -s PELTRAX="$peltrax" PELTRAX_PLACE="$program" >log 2>&1) ||
    fail "make, the address after the include: $(cat "$work/make-after/log")"
cmp "$work/make-after/blob.placed.bin" "$work/hand/at-1m.bin" ||
    fail "make, the address after the include: not what the header places at 0x100000"
echo "ok make: placed as the header places, again for a new address; a refusal kept the image"

# CMake, under each generator given: the address of the variable, then of the keyword.
for generator in "$@"; do
    project=$work/cmake-${generator// /-}
    mkdir -p "$project/src"
    cp "$repo/examples/blob.obj" "$repo/tests/real/amd64/small.obj" "$project/src/"
    cat >"$project/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(place_recipe NONE)
list(APPEND CMAKE_MODULE_PATH "$repo/recipes")
include(Peltrax)
if(WIDE)
    peltrax_convert(small_image small.obj PLACE_ADDRESS 0xffffffff80000000 PLACE_64
        PLACED high/small.bin)
elseif(CONVERTER64)
    # PELTRAX64 converts with peltrax64 and places as PLACE_64 does.
    peltrax_convert(small_image small.obj PELTRAX64 PLACE_ADDRESS 0xffffffff80000000
        PLACED high/small.bin)
else()
    peltrax_convert(blob_image blob.obj)
endif()
CMAKE
    build=$project/build
    configure() { cmake -S "$project/src" -B "$build" "$@" >/dev/null; }
    configure -G "$generator" -DPELTRAX_EXECUTABLE="$peltrax" -DPELTRAX_PLACE_EXECUTABLE="$program" \
        -DPELTRAX_PLACE_ADDRESS=0x100000
    cmake --build "$build" >"$project/log" 2>&1 || fail "cmake ($generator): $(cat "$project/log")"
    cmp "$build/blob.placed.bin" "$work/hand/at-1m.bin" ||
        fail "cmake ($generator): not what the header places at 0x100000"
    configure -DPELTRAX_PLACE_ADDRESS=0x200000
    cmake --build "$build" >"$project/log" 2>&1 || fail "cmake ($generator): $(cat "$project/log")"
    cmp "$build/blob.placed.bin" "$work/hand/at-2m.bin" ||
        fail "cmake ($generator): a new address did not place it again"
    configure -DPELTRAX_PLACE_ADDRESS=0x100000000
    if cmake --build "$build" >"$project/log" 2>&1; then
        fail "cmake ($generator) placed a 32-bit image past 4 GiB"
    fi
    grep -qxF "$refusal" "$project/log" &&
        grep -qx "$build/blob.placed.bin: not placed (peltrax-place status 2)" "$project/log" ||
        fail "cmake ($generator): the refusal is not told: $(cat "$project/log")"
    cmp "$build/blob.placed.bin" "$work/hand/at-2m.bin" ||
        fail "cmake ($generator): a refusal changed the placed image"
    wide=$project/wide
    cmake -S "$project/src" -B "$wide" -G "$generator" -DPELTRAX_EXECUTABLE="$peltrax64" \
        -DPELTRAX_PLACE_EXECUTABLE="$program" -DWIDE=ON >/dev/null
    cmake --build "$wide" >"$project/log" 2>&1 || fail "cmake ($generator), 64: $(cat "$project/log")"
    cmp "$wide/high/small.bin" "$work/hand/small.placed.bin" ||
        fail "cmake ($generator), PLACE_64: not what the header places"
    # PELTRAX64 beside a PELTRAX_EXECUTABLE that names the 32-bit converter.
    wide=$project/converter64
    cmake -S "$project/src" -B "$wide" -G "$generator" -DPELTRAX_EXECUTABLE="$peltrax" \
        -DPELTRAX64_EXECUTABLE="$peltrax64" -DPELTRAX_PLACE_EXECUTABLE="$program" \
        -DCONVERTER64=ON >/dev/null
    cmake --build "$wide" >"$project/log" 2>&1 ||
        fail "cmake ($generator), PELTRAX64: $(cat "$project/log")"
    cmp "$wide/high/small.bin" "$work/hand/small.placed.bin" ||
        fail "cmake ($generator), PELTRAX64: not what the header places"
    echo "ok cmake ($generator): placed as the header places, again for a new address; a refusal kept the image; PLACE_64, PELTRAX64 and PLACED"
done

# Meson: the step with --place, its address a project option.
if command -v meson >/dev/null; then
    project=$work/meson
    mkdir -p "$project/src"
    cp "$repo/examples/blob.obj" "$project/src/"
    cat >"$project/src/meson.build" <<MESON
project('place_recipe')
python = import('python').find_installation()
step = files('$repo/recipes/peltrax-meson.py')
custom_target('blob_image', input: 'blob.obj',
  output: ['blob.bin', 'blob.rel', 'blob.placed.bin'],
  command: [python, step, '--place', '$program', get_option('address'), '$peltrax', '@INPUT@',
            '@OUTPUT0@', '@OUTPUT1@'],
  build_by_default: true)
MESON
    echo "option('address', type: 'string', value: '0x100000')" >"$project/src/meson_options.txt"
    build=$project/build
    meson setup "$build" "$project/src" >"$project/log" 2>&1 || fail "meson: $(cat "$project/log")"
    meson compile -C "$build" >"$project/log" 2>&1 || fail "meson: $(cat "$project/log")"
    cmp "$build/blob.placed.bin" "$work/hand/at-1m.bin" || fail "meson: not what the header places"
    meson configure "$build" -Daddress=0x200000 >/dev/null
    meson compile -C "$build" >"$project/log" 2>&1 || fail "meson: $(cat "$project/log")"
    cmp "$build/blob.placed.bin" "$work/hand/at-2m.bin" || fail "meson: a new address did not place it again"
    meson configure "$build" -Daddress=0x100000000 >/dev/null
    if meson compile -C "$build" >"$project/log" 2>&1; then
        fail "meson placed a 32-bit image past 4 GiB"
    fi
    grep -qF "$refusal" "$project/log" &&
        grep -q 'blob.obj: not placed (peltrax-place status 2); outputs removed' "$project/log" ||
        fail "meson: the refusal is not told: $(cat "$project/log")"
    cmp "$build/blob.placed.bin" "$work/hand/at-2m.bin" || fail "meson: a refusal changed the placed image"
    [ ! -e "$build/blob.bin" ] || fail "meson: the image stays after a refusal, and would be taken for up to date"
    echo "ok meson: placed as the header places, again for a new address; a refusal kept the image"
elif [ "${CI:-}" = true ]; then
    fail "CI: meson is not installed"
fi
