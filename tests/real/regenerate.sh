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
# The names of an object's sections, in order.
section_names() {
    i686-w64-mingw32-objdump -h "$1" | sed -n 's/^ *[0-9][0-9]* \([^ ]*\) .*/\1/p'
}
for object in examples/*.obj tests/real/*/*.obj tests/placed/*.obj; do
    if [[ $(basename "$object") == gcc-lto*.obj ]]; then
        # GCC's LTO bytecode records the folder it was compiled in, so that the same compiler
        # makes other bytes in another checkout: its sections are compared, by name.
        [ -n "$(section_names "$object")" ] &&
            [ "$(section_names "$object")" = "$(section_names "$repo/$object")" ] ||
            { echo "$object: other sections than the committed object's"; exit 1; }
    else
        cmp "$object" "$repo/$object"
    fi
    count=$((count + 1))
done
echo "$count objects remade byte for byte (gcc-lto.obj and gcc-lto-fat.obj section by section)"
