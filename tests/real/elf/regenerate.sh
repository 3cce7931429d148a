#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed ELF objects are what make.sh makes from the committed sources, with the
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
    echo "the producers are not the versions the ELF objects were made with; not compared:"
    diff "$here/producers.txt" <(printf '%s\n' "$current") || true
    echo "(bash tests/real/elf/make.sh remakes them; then record the versions with"
    echo " bash tests/real/elf/make.sh --versions > tests/real/elf/producers.txt)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/make.sh" "$work"
count=0
# The names of an object's sections, in order.
section_names() {
    readelf -SW "$1" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p'
}
for object in "$here"/*.o; do
    remade=$work/tests/real/elf/$(basename "$object")
    if [[ $(basename "$object") == lto*.o ]]; then
        # GCC's LTO bytecode records the folder it was compiled in, so that the same compiler
        # makes other bytes in another checkout: its sections are compared, by name.
        [ "$(section_names "$object")" = "$(section_names "$remade")" ] ||
            { echo "$(basename "$object"): other sections than the committed object's"; exit 1; }
    else
        cmp "$object" "$remade"
    fi
    count=$((count + 1))
done
[ "$count" -ge 7 ] || { echo "only $count ELF objects"; exit 1; }
echo "$count ELF objects remade byte for byte (lto.o and lto-fat.o section by section)"
