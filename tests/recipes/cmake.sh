#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CMake function in a project of its own, under one generator, for one way of using it:
#   custom_command  an object made by a custom command (nasm);
#   object_library  objects of object libraries (enable_language(ASM_NASM)), given as
#                   $<TARGET_OBJECTS:lib> and by the library's name; a library of two objects
#                   is refused, with no file written;
#   deep_folder     a build folder of more than 300 characters: an object made there and one
#                   from the source folder.
# Each converts, converts nothing again when nothing changed, converts again after a change of
# the source, and removes both outputs of a conversion that fails.
#   cmake.sh PELTRAX REPO GENERATOR CASE
set -euo pipefail
peltrax=$1 repo=$2 generator=$3 case=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cp "$repo/examples/blob.asm" "$repo/examples/blob.obj" "$work/src/"
build=$work/build
outputs=()   # the code images and tables the build must make: NAME.bin and NAME.rel for each
changing=()  # those of them that a change of blob.asm makes again

head="cmake_minimum_required(VERSION 3.25)
list(APPEND CMAKE_MODULE_PATH \"$repo/recipes\")"
nasm_object="add_custom_command(OUTPUT blob.obj
    COMMAND nasm --reproducible -f win32 -o blob.obj \${CMAKE_CURRENT_SOURCE_DIR}/blob.asm
    DEPENDS blob.asm VERBATIM)
peltrax_convert(blob_image \${CMAKE_CURRENT_BINARY_DIR}/blob.obj)"
case $case in
    custom_command)
        printf '%s\nproject(blob NONE)\ninclude(Peltrax)\n%s\n' "$head" "$nasm_object" \
            >"$work/src/CMakeLists.txt"
        outputs=(blob) changing=(blob)
        ;;
    object_library)
        cat >"$work/src/CMakeLists.txt" <<CMAKE
$head
project(blob NONE)
set(CMAKE_ASM_NASM_OBJECT_FORMAT win32)
enable_language(ASM_NASM)
include(Peltrax)
add_library(boot OBJECT blob.asm)
peltrax_convert(boot_image \$<TARGET_OBJECTS:boot>)
add_library(stage OBJECT blob.asm)
peltrax_convert(stage_image stage CODE images/stage.bin TABLE images/stage.rel)
if(PAIR)
    add_library(pair OBJECT blob.asm pair.asm)
    peltrax_convert(pair_image pair)
endif()
CMAKE
        cp "$repo/examples/blob.asm" "$work/src/pair.asm"
        outputs=(boot images/stage) changing=(boot images/stage)
        ;;
    deep_folder)
        build=$work/$(printf 'd%.0s' {1..200})/$(printf 'e%.0s' {1..100})
        printf '%s\nproject(blob NONE)\ninclude(Peltrax)\n%s\n%s\n' "$head" "$nasm_object" \
            'peltrax_convert(committed_image blob.obj CODE committed.bin TABLE committed.rel)' \
            >"$work/src/CMakeLists.txt"
        outputs=(blob committed) changing=(blob)
        [ ${#build} -gt 300 ] || { echo "the build folder is too short: ${#build}"; exit 1; }
        ;;
    *) echo "no such case: $case"; exit 2 ;;
esac

cmake -S "$work/src" -B "$build" -G "$generator" -DPELTRAX_EXECUTABLE="$peltrax" >/dev/null
cmake --build "$build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
for output in "${outputs[@]}"; do
    cmp "$build/$output.bin" "$repo/tests/data/blob.bin"
    cmp "$build/$output.rel" "$repo/tests/data/blob.rel"
done
# Built once, nothing runs again; a newer source runs the assembler and peltrax again.
again=$(cmake --build "$build")
case $again in *"peltrax "*) echo "converted again with nothing changed: $again"; exit 1 ;; esac
sleep 1
touch "$work/src/blob.asm"
again=$(cmake --build "$build")
for output in "${changing[@]}"; do
    name=$(basename "$output")
    case $again in *"peltrax $name"*) ;; *) echo "$name not converted after a change"; exit 1 ;; esac
done
case $again in *"peltrax committed"*) echo "converted again with its object unchanged"; exit 1 ;; esac

if [ "$case" = object_library ]; then
    # One object library of two objects: peltrax would take the second object for an output.
    cmake "$build" -DPAIR=ON >/dev/null
    if cmake --build "$build" --target pair_image >"$work/log" 2>&1; then
        echo "a library of two objects was converted"; exit 1
    fi
    grep -q "peltrax: 2 objects" "$work/log" || { cat "$work/log"; exit 1; }
    [ ! -e "$build/pair.bin" ] && [ ! -e "$build/pair.rel" ] ||
        { echo "outputs left for a library of two objects"; exit 1; }
    cmake "$build" -DPAIR=OFF >/dev/null
fi

# A source without the marker: each conversion of it fails and removes its outputs (the build
# keeps going, so that every one of them runs).
sed -i 's/"2CUT"/"2CUX"/' "$work/src/blob.asm"
case $generator in Ninja) keep_going=(-k 0) ;; *) keep_going=(-k) ;; esac
if cmake --build "$build" -- "${keep_going[@]}" >"$work/log" 2>&1; then
    echo "the build succeeded without a marker"; exit 1
fi
grep -q "Warning no 2CUT found" "$work/log" || { cat "$work/log"; exit 1; }
for output in "${changing[@]}"; do
    [ ! -e "$build/$output.bin" ] && [ ! -e "$build/$output.rel" ] ||
        { echo "outputs of $output left after a failed conversion"; exit 1; }
done
echo "cmake $(cmake --version | head -n 1 | cut -d' ' -f3) with $generator, $case (${outputs[*]}): converts, rebuilds on change, removes failed outputs"
