#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every C++ and C file of the repository is formatted as .clang-format says.
#   format.sh check CLANG_FORMAT REPOSITORY   lists the files that differ, and fails if any does
#   format.sh apply CLANG_FORMAT REPOSITORY   formats them in place
set -euo pipefail
mode=$1 format=$2 repo=$3
cd "$repo"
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
