#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed 64-bit objects are what make.sh makes from the committed sources, with the
# producers' versions they were made with (producers.txt). Under other versions a compiler may
# well make other bytes, which is no fault of the objects: the comparison is then skipped, and
# says so (status 77, which the suite shows as skipped).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! current=$(bash "$here/make.sh" --versions 2>&1); then
    echo "a producer is missing: $current"
    exit 1
fi
if [ "$current" != "$(cat "$here/producers.txt")" ]; then
    echo "the producers are not the versions the 64-bit objects were made with; not compared:"
    diff "$here/producers.txt" <(printf '%s\n' "$current") || true
    echo "(bash tests/real/amd64/make.sh remakes them; then record the versions with"
    echo " bash tests/real/amd64/make.sh --versions > tests/real/amd64/producers.txt)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/make.sh" "$work"
count=0
for object in "$here"/*.o "$here"/*.obj; do
    cmp "$object" "$work/tests/real/amd64/$(basename "$object")"
    count=$((count + 1))
done
[ "$count" -ge 16 ] || { echo "only $count objects"; exit 1; }
echo "$count 64-bit objects remade byte for byte"
