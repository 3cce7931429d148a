#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source line the companions find for every offset of .flat, in each object of tests/real
# made with -g, is the one that binutils' decoded line table gives it: readelf's for ELF objects,
# objdump's for COFF ones (which read the objects' relocations of .debug_line themselves). An
# offset takes the last row at or below it of the first sequence that goes on past it, as
# linkers name the line of an address; a row of line 0 names none. The COFF object that
# peltrax-fold makes of each ELF one that folds carries its line table: the same lines, which
# objdump gives it too.
#   lines.sh LINE_ROWS FIXTURES FOLD
set -euo pipefail
rows=$1
fixtures=$2
fold=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The decoded rows, as "OFFSET FILE LINE" for every offset a sequence covers.
expected() {
    awk '
        function hex(text,   value, i) {
            text = tolower(text)
            sub(/^0x/, "", text)
            value = 0
            for (i = 1; i <= length(text); ++i) {
                value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
            }
            return value
        }
        # A row: file, line (or "-" at the end of a sequence) and address.
        NF >= 3 && ($2 ~ /^[0-9]+$/ || $2 == "-") && $3 ~ /^(0x[0-9a-f]+|0)$/ {
            address = hex($3)
            if (open) {
                for (at = start; at < address; ++at) {
                    if (!(at in taken)) {
                        taken[at] = 1
                        if (line != 0) {
                            printf "0x%x %s %d\n", at, file, line
                        }
                    }
                }
            }
            open = $2 != "-"
            start = address
            file = $1
            line = $2
        }' | sort
}
count=0
failed=0
for object in "$fixtures"/c/*-g.obj "$fixtures"/elf/*-g.o "$fixtures"/elf/lines-x86-64.o \
    "$fixtures"/amd64/*-g.o "$fixtures"/amd64/*-g.obj; do
    if [[ $object == *.o ]]; then
        readelf --debug-dump=decodedline -W "$object" | expected >"$work/want"
    else
        objdump --dwarf=decodedline "$object" | expected >"$work/want"
    fi
    "$rows" "$object" | sort >"$work/got"
    if [ ! -s "$work/want" ]; then
        echo "FAIL: $object: binutils decode no line of .flat"
        failed=1
    elif ! diff -u "$work/want" "$work/got" >"$work/diff"; then
        echo "FAIL: $object: the source lines differ from binutils' (-want +got):"
        head -30 "$work/diff"
        failed=1
    else
        echo "ok $object: $(wc -l <"$work/got") offsets, each with the line binutils give"
    fi
    count=$((count + 1))
done
folded=0
for object in "$fixtures"/elf/c-*-g.o "$fixtures"/elf/lines-x86-64.o "$fixtures"/amd64/c-*-g.o; do
    cp "$object" "$work/in.o"
    if ! (cd "$work" && "$fold" in.o folded.obj >/dev/null); then
        echo "FAIL: $object does not fold"
        failed=1
        continue
    fi
    "$rows" "$object" | sort >"$work/elf"
    "$rows" "$work/folded.obj" | sort >"$work/got"
    objdump --dwarf=decodedline "$work/folded.obj" | expected >"$work/want"
    if ! diff -u "$work/elf" "$work/got" >"$work/diff" || ! cmp -s "$work/want" "$work/got"; then
        echo "FAIL: $object: the folded object's lines differ from the ELF one's or objdump's:"
        head -30 "$work/diff"
        failed=1
    else
        echo "ok $object folded: the COFF object carries its $(wc -l <"$work/got") source lines"
    fi
    folded=$((folded + 1))
done
[ "$failed" -eq 0 ] || exit 1
[ "$folded" -ge 7 ] || { echo "only $folded ELF objects folded with line tables"; exit 1; }
[ "$count" -ge 15 ] || { echo "only $count objects with line tables"; exit 1; }
echo "$count objects: every offset of .flat has the source line binutils give it"
