#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed objects are what the committed command makes from the committed sources, with
# the producers' versions they were made with (producers.txt). Under other versions a compiler
# may well make other bytes, which is no fault of the objects: the comparison is then skipped,
# and says so (status 77, which the suite shows as skipped).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
recorded=$repo/tests/real/producers.txt
if ! current=$(bash "$repo/scripts/make-fixtures.sh" --versions 2>&1); then
    echo "a producer is missing: $current"
    exit 1
fi
if [ "$current" != "$(cat "$recorded")" ]; then
    echo "the producers are not the versions the objects were made with; not compared:"
    diff "$recorded" <(printf '%s\n' "$current") || true
    echo "(bash scripts/make-fixtures.sh remakes them; then record the versions with"
    echo " bash scripts/make-fixtures.sh --versions > tests/real/producers.txt)"
    exit 77
fi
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
