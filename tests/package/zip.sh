#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows zip holds a Windows user's whole kit and nothing else: every program, the manual
# pages as plain text, the placer header, the recipes, the CMake package, the examples, the
# licence and the README, each as in the sources.
#   zip.sh WINDOWS_BUILD_DIR REPO VERSION "PROGRAM..." "PAGE..."
set -euo pipefail
build=$1 repo=$2 version=$3
read -r -a programs <<<"$4"
read -r -a pages <<<"$5"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
zip=$(ls "$work"/peltrax-*.zip)
top=peltrax-$version-windows-i686
[ "$(basename "$zip")" = "$top.zip" ] || { echo "the zip is named $(basename "$zip")"; exit 1; }

# What the zip holds, each file once.
same=(README.md include/peltrax_place.h recipes/peltrax.mk recipes/Peltrax.cmake
    recipes/peltrax-meson.py recipes/flat.ld examples/place.c examples/blob.asm examples/blob.obj
    examples/c/blob.h examples/c/entry.c examples/c/steps.c examples/c/data.c
    examples/c/host_api.h)
expected=("${same[@]}" LICENSE.txt lib/cmake/Peltrax/PeltraxConfig.cmake
    lib/cmake/Peltrax/PeltraxConfigVersion.cmake lib/cmake/Peltrax/PeltraxTargets.cmake
    lib/cmake/Peltrax/PeltraxTargets-release.cmake)
for program in "${programs[@]}"; do
    expected+=("$program.exe")
done
for page in "${pages[@]}"; do
    expected+=("doc/$page.txt")
done
listing=$(cd "$work" && cmake -E tar tf "$zip" | grep -v '/$' | sort)
wanted=$(printf "$top/%s\n" "${expected[@]}" | sort)
[ "$listing" = "$wanted" ] || { echo "the zip holds:"; echo "$listing"; echo "expected:"; echo "$wanted"; exit 1; }

(cd "$work" && cmake -E tar xf "$zip")
kit=$work/$top
cmp "$kit/LICENSE.txt" "$repo/LICENSE"
cmp "$kit/include/peltrax_place.h" "$repo/loader/peltrax_place.h"
for file in README.md recipes/peltrax.mk recipes/Peltrax.cmake recipes/peltrax-meson.py \
    recipes/flat.ld examples/place.c examples/blob.asm examples/blob.obj examples/c/blob.h \
    examples/c/entry.c examples/c/steps.c examples/c/data.c; do
    cmp "$kit/$file" "$repo/$file"
done
cmp "$kit/examples/c/host_api.h" "$repo/tests/placed/host_api.h"
for program in "${programs[@]}"; do
    cmp "$kit/$program.exe" "$build/$program.exe"
done
# Plain text: the page's heading, and no overstriking or escape sequences.
for page in "${pages[@]}"; do
    name=${page%.*} section=${page##*.}
    grep -q "^${name^^}($section)" "$kit/doc/$page.txt" ||
        { echo "doc/$page.txt is not the rendered page"; exit 1; }
    ! LC_ALL=C grep -q $'[\b\033]' "$kit/doc/$page.txt" ||
        { echo "doc/$page.txt holds control characters"; exit 1; }
done
echo "$(basename "$zip"), $(stat -c %s "$zip") bytes: ${#expected[@]} files, as expected"
