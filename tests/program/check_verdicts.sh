#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On every object given (files, or every file below a folder), peltrax-check's verdict is what
# its converter does (peltrax64 for an AMD64 COFF object, peltrax for any other file): its first
# line quotes the converter's message and status, and its exit status is the converter's (for an object peltrax converts with status 0, 1 only with a field a placer refuses,
# a relocation that names an auxiliary record or constructors that nothing runs; 2 for an object
# of GCC's LTO bytecode, whatever peltrax makes of it).
#   verdicts.sh [--runner RUNNER] PELTRAX PELTRAX64 PELTRAX_CHECK INPUT...
set -euo pipefail
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
runner=()
if [ "$1" = --runner ]; then
    runner=("$(absolute "$2")")
    shift 2
fi
peltrax32=$(absolute "$1") peltrax64=$(absolute "$2") check=$(absolute "$3")
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
count=0
while IFS= read -r -d '' object; do
    cp "$object" "$work/in.obj"
    rm -f "$work/out.bin" "$work/out.rel"
    # IMAGE_FILE_MACHINE_AMD64, 0x8664, little-endian at the file's start.
    peltrax=$peltrax32
    if [ "$(head -c 2 "$object" | od -An -tx1 | tr -d ' \n')" = 6486 ]; then
        peltrax=$peltrax64
    fi
    set +e
    (cd "$work" && "${runner[@]}" "$peltrax" in.obj out.bin out.rel >converted 2>&1)
    converted=$?
    (cd "$work" && "${runner[@]}" "$check" in.obj >report 2>&1)
    checked=$?
    set -e
    message=$(cat "$work/converted")
    message=${message%$'\r'}
    case $converted in
        0) verdict="in.obj: converts" ;;
        1) verdict="in.obj: converts with the warning \"$message\" (status 1)" ;;
        *) verdict="in.obj: refused with \"$message\" (status 2)" ;;
    esac
    first=$(head -n 1 "$work/report")
    want=$converted
    # A notice (a field a placer refuses, a relocation that names an auxiliary record, or
    # constructors that nothing runs) makes a converted object's status 1; GCC's LTO bytecode
    # makes it 2, whatever peltrax makes of .flat.
    if [ "$converted" -lt 2 ] && grep -q "^in.obj: the object holds GCC's LTO bytecode" \
        "$work/report"; then
        want=2
    elif [ "$converted" -eq 0 ] && grep -q -e '^in.obj:(' -e '^in.obj: relocation ' \
        -e '^in.obj: the object has constructors' "$work/report"; then
        want=1
    fi
    if [ "$first" != "$verdict" ] || [ "$checked" -ne "$want" ]; then
        echo "FAIL: $object: peltrax gave status $converted, \"$message\";" \
            "peltrax-check status $checked, \"$first\""
        failed=1
    fi
    count=$((count + 1))
done < <(find "$@" -type f -print0 | sort -z)
[ "$failed" -eq 0 ] || exit 1
echo "$count objects: peltrax-check's verdict is its converter's status and message"
