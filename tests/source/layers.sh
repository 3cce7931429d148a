#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The dependency rule of doc/design.md: a folder includes only the folders below it, a program
# folder no other program's, and nothing under platform/ includes a file under src/.
#   layers.sh REPOSITORY
set -euo pipefail
repo=$1
# The layer of each folder of src/; the programs share the top one.
declare -A layer=([object]=1 [flat]=1 [coff]=2 [elf]=2 [dwarf]=2 [target]=3 [analysis]=4
    [common]=5 [diagnose]=6 [convert]=7 [check]=7 [fold]=7 [place]=7)
failed=0
while IFS= read -r file; do
    relative=${file#"$repo"/}
    if [[ $relative == platform/* ]]; then
        own=0
        folder=platform
    else
        folder=${relative#src/}
        folder=${folder%%/*}
        own=${layer[$folder]:-}
        if [ -z "$own" ]; then
            echo "$relative: src/$folder is not a folder of doc/design.md"
            failed=1
            continue
        fi
    fi
    while IFS= read -r included; do
        target=${included%%/*}
        [ "$target" = "$included" ] && continue  # a platform or generated header, no folder
        theirs=${layer[$target]:-}
        if [ -z "$theirs" ]; then
            continue  # not a folder of src/ (a system header such as sys/stat.h)
        fi
        if [ "$own" -eq 0 ] || [ "$theirs" -gt "$own" ] ||
            { [ "$theirs" -eq "$own" ] && [ "$target" != "$folder" ] && [ "$own" -eq 7 ]; }; then
            echo "$relative includes $included: $folder may not include $target"
            failed=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$repo/src" "$repo/platform" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
# Within platform/: the system-call layer (platform/linux) stands below the POSIX layer and
# gives C library functions, so it includes only system headers and its own, by their bare
# names; no other folder includes it, by whatever path (the folders' include paths hold
# platform/, so "linux/calls.h" would reach it too).
while IFS= read -r file; do
    relative=${file#"$repo"/}
    while IFS= read -r included; do
        if [[ $relative == platform/linux/* ]]; then
            if [[ $included == */* ]] || [ ! -f "$repo/platform/linux/$included" ]; then
                echo "$relative includes $included: platform/linux includes only its own headers"
                failed=1
            fi
        elif [[ $included == linux/* || $included == */linux/* ]] ||
            { [[ $included != */* ]] && [ -f "$repo/platform/linux/$included" ] &&
                [ ! -f "$(dirname "$file")/$included" ]; }; then
            echo "$relative includes $included: only platform/linux includes its headers"
            failed=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$repo/src" "$repo/platform" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "$failed" -eq 0 ]; then
    echo "every include keeps the dependency rule"
fi
exit "$failed"
