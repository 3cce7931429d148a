#!/usr/bin/env bash
# The CMake function: a project that assembles with NASM and converts with peltrax_convert;
# rebuilds only when the source changes, and removes the outputs of a failed conversion.
#   cmake.sh PELTRAX REPO [GENERATOR]
set -euo pipefail
peltrax=$1 repo=$2 generator=${3:-Unix Makefiles}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cp "$repo/examples/blob.asm" "$work/src/"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(blob NONE)
list(APPEND CMAKE_MODULE_PATH "$repo/recipes")
include(Peltrax)
add_custom_command(OUTPUT blob.obj
    COMMAND nasm --reproducible -f win32 -o blob.obj \${CMAKE_CURRENT_SOURCE_DIR}/blob.asm
    DEPENDS blob.asm VERBATIM)
peltrax_convert(blob_image \${CMAKE_CURRENT_BINARY_DIR}/blob.obj)
CMAKE
cmake -S "$work/src" -B "$work/build" -G "$generator" -DPELTRAX_EXECUTABLE="$peltrax" >/dev/null
cmake --build "$work/build" >/dev/null
cmp "$work/build/blob.bin" "$repo/tests/data/blob.bin"
cmp "$work/build/blob.rel" "$repo/tests/data/blob.rel"
# Built once, nothing runs again; a newer source runs NASM and peltrax again.
again=$(cmake --build "$work/build")
case $again in *"peltrax blob"*) echo "converted again with nothing changed"; exit 1 ;; esac
sleep 1
touch "$work/src/blob.asm"
again=$(cmake --build "$work/build")
case $again in *"peltrax blob"*) ;; *) echo "not converted after a change"; exit 1 ;; esac
# A source without the marker: the conversion fails and removes its outputs.
sed -i 's/"2CUT"/"2CUX"/' "$work/src/blob.asm"
if cmake --build "$work/build" >"$work/log" 2>&1; then
    echo "the build succeeded without a marker"; exit 1
fi
grep -q "Warning no 2CUT found" "$work/log"
[ ! -e "$work/build/blob.bin" ] && [ ! -e "$work/build/blob.rel" ] ||
    { echo "outputs left after a failed conversion"; exit 1; }
echo "cmake $(cmake --version | head -n 1 | cut -d' ' -f3) with $generator: converts, rebuilds on change, removes failed outputs"
