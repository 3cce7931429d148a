#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows zip holds a Windows user's whole kit and nothing else, laid out as the install
# prefix is: every program (bin/), the manual pages as plain text, the README and its pages, the
# licence and the examples (share/doc/peltrax/), the placer header (include/), the recipes and
# the linker script (share/peltrax/), the CMake package (lib/cmake/Peltrax/), each as in the
# sources, but for the README and its pages, whose links lead to the zip's own files, and the
# fold's page, which names the linker scripts in the zip's folder.
#   zip.sh WINDOWS_BUILD_DIR REPO VERSION "PROGRAM..." "PAGE..."
set -euo pipefail
build=$1 repo=$2 version=$3
. "$(dirname "$0")/installed.sh"
read -r -a programs <<<"$4"
read -r -a pages <<<"$5"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
zip=$(ls "$work"/peltrax-*.zip)
top=peltrax-$version-windows-i686
[ "$(basename "$zip")" = "$top.zip" ] || { echo "the zip is named $(basename "$zip")"; exit 1; }

# What the zip holds, each file once; SOURCE=PLACE for those that come from the sources.
doc=share/doc/peltrax
same=(loader/peltrax_place.h=include/peltrax/peltrax_place.h
    loader/forward/peltrax_place.h=include/peltrax_place.h)
expected=("$doc/LICENSE.txt" "$doc/README.md")
for recipe in peltrax.mk Peltrax.cmake peltrax-meson.py flat.ld flat-elf.ld flat64.ld \
    flat-elf64.ld; do
    same+=("recipes/$recipe=share/peltrax/$recipe")
done
same+=(schema/peltrax-check.schema.json=share/peltrax/peltrax-check.schema.json)
for example in place.c blob.asm blob.obj c/blob.h c/entry.c c/steps.c c/data.c host/host.c \
    host/host_api.h elf/wide.c elf/mix.asm amd64/steps.asm; do
    same+=("examples/$example=$doc/examples/$example")
done
while IFS= read -r page; do
    same+=("$page=$doc/$page")
done < <(cd "$repo" && ls doc/*.svg)
while IFS= read -r page; do
    expected+=("$doc/$page")
done < <(cd "$repo" && ls doc/*.md)
for pair in "${same[@]}"; do
    expected+=("${pair#*=}")
done
expected+=(lib/cmake/Peltrax/PeltraxConfig.cmake
    lib/cmake/Peltrax/PeltraxConfigVersion.cmake lib/cmake/Peltrax/PeltraxTargets.cmake
    lib/cmake/Peltrax/PeltraxTargets-release.cmake)
for program in "${programs[@]}"; do
    expected+=("bin/$program.exe")
done
for page in "${pages[@]}"; do
    expected+=("$doc/$page.txt")
done
listing=$(cd "$work" && cmake -E tar tf "$zip" | grep -v '/$' | sort)
wanted=$(printf "$top/%s\n" "${expected[@]}" | sort)
[ "$listing" = "$wanted" ] || { echo "the zip holds:"; echo "$listing"; echo "expected:"; echo "$wanted"; exit 1; }

(cd "$work" && cmake -E tar xf "$zip")
kit=$work/$top
cmp "$kit/$doc/LICENSE.txt" "$repo/LICENSE"
for pair in "${same[@]}"; do
    cmp "$kit/${pair#*=}" "$repo/${pair%%=*}"
done
for program in "${programs[@]}"; do
    cmp "$kit/bin/$program.exe" "$build/$program.exe"
done
# Plain text: the page's heading, and no overstriking or escape sequences.
for page in "${pages[@]}"; do
    name=${page%.*} section=${page##*.}
    grep -q "^${name^^}($section)" "$kit/$doc/$page.txt" ||
        { echo "$doc/$page.txt is not the rendered page"; exit 1; }
    ! LC_ALL=C grep -q $'[\b\033]' "$kit/$doc/$page.txt" ||
        { echo "$doc/$page.txt holds control characters"; exit 1; }
done
grep -q -- "-T $top/share/peltrax/flat.ld" "$kit/$doc/peltrax-fold.1.txt" ||
    { echo "peltrax-fold(1) does not name $top/share/peltrax/flat.ld"; exit 1; }
check_page_scripts "$work" "$kit/$doc/peltrax-fold.1.txt"
check_page_scripts "$work" "$kit/$doc/peltrax64.1.txt"
check_links "$kit/$doc"
echo "$(basename "$zip"), $(stat -c %s "$zip") bytes: ${#expected[@]} files, as expected"
