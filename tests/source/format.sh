#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every C++ and C file of the repository is formatted as .clang-format says.
#   format.sh check CLANG_FORMAT REPOSITORY   lists the files that differ, and fails if any does
#   format.sh apply CLANG_FORMAT REPOSITORY   formats them in place
set -euo pipefail
mode=$1 format=$2 repo=$3
cd "$repo"
# Another major version of clang-format lays some lines out otherwise: the tree is formatted with
# the one the repository's machines install, and another is not asked to agree.
wanted=14
version=$("$format" --version)
if [[ $version != *"version $wanted."* ]]; then
    echo "clang-format $wanted formats this tree; $version is not compared"
    exit 77
fi
differ=0
while IFS= read -r file; do
    if [ "$mode" = apply ]; then
        "$format" --style=file -i "$file"
    elif ! "$format" --style=file "$file" | cmp -s - "$file"; then
        echo "not formatted as .clang-format says: $file"
        differ=1
    fi
done < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "$differ" -ne 0 ]; then
    exit 1
fi
echo "every file formatted"
