#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed objects are what the committed command makes from the committed sources.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$repo/scripts/make-fixtures.sh" "$work"
cd "$work"
count=0
for object in examples/*.obj tests/real/*/*.obj tests/placed/*.obj; do
    cmp "$object" "$repo/$object"
    count=$((count + 1))
done
echo "$count objects remade byte for byte"
